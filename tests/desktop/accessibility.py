#!/usr/bin/python3
"""The program as a screen reader meets it: on Xvfb with openbox, an accessibility bus of its own, real
keys through XTEST, and everything read over AT-SPI alone (names, roles, states, text, extents, events).

    tests/desktop/accessibility.py BUILD_DIR

Needs Debian's python3 with python3-gi and gir1.2-atspi-2.0 (a venv's python does not see them). The
reader binds to one accessibility bus per process, so every program run here shares one display and one
bus, one after the other. Each scenario prints one line; a failure ends the run with a non-zero exit."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import real_display as rd  # noqa: E402  (its BUILD comes from the same argv)
from real_display import Failure, check, wait_for  # noqa: E402

# The roles a user acts on: each needs a name a screen reader can speak. (A scroll bar belongs to its
# text area, which is named; a filler or a frame is only layout.)
CONTROL_ROLES = {"push button", "toggle button", "check box", "radio button", "combo box", "text",
                 "spin button", "slider", "menu item", "page tab", "list item", "table cell", "link"}

# The main window's Tab order from the editor on, by accessible name: Ctrl+Tab leaves the editor, Tab
# goes round the window and back into it.
# The monitor and run control are one stop each, their arrow keys go within them.
TAB_ORDER = ["Шаг", "До курсора", "Медленно: нет", "шаг: 0", "Старт", "новый...",
             "открыть файл с программой", "открыть пример", "записать программу в файл", "распечатать программу",
             "временная диаграмма", "настройки", "справка", "открыть задание", "проверить программу",
             "проверить, загрузить и запустить", "загрузить программу в плату", "программа"]

PROGRAM = ["порт_1 = вкл", "порт_3 = выкл", "А = 7"]


class Bus:
    """A private session bus and the accessibility bus it launches, for the display's clients."""

    def __init__(self, display):
        env = display.env
        self.daemon = subprocess.Popen(
            ["dbus-daemon", "--config-file=/usr/share/dbus-1/session.conf",
             f"--address=unix:path={display.runtime}/bus", "--nofork", "--print-address=1"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=env)
        env["DBUS_SESSION_BUS_ADDRESS"] = self.daemon.stdout.readline().strip()
        self.launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=env,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def address():
            out = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                                  "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                                 env=env, capture_output=True, text=True).stdout
            return out.split('"')[1] if '"' in out else None
        self.address = wait_for(address, 10, "the accessibility bus")
        # The program finds the bus through the session bus; the reader is told it outright.
        os.environ.update(DISPLAY=env["DISPLAY"], DBUS_SESSION_BUS_ADDRESS=env["DBUS_SESSION_BUS_ADDRESS"],
                          AT_SPI_BUS_ADDRESS=self.address, ATSPI_NO_CACHE="1")

    def close(self):
        for process in (self.launcher, self.daemon):
            process.terminate()
            process.wait(5)


class Reader:
    """The screen reader's view: the program's application on the bus, and the events it sends."""

    def __init__(self):
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi, GLib
        self.Atspi, self.GLib = Atspi, GLib
        Atspi.set_timeout(3000, 15000)
        self.events = []
        self.listener = Atspi.EventListener.new(self._event)
        for kind in ("object:property-change:accessible-name", "object:state-changed:focused",
                     "object:state-changed:showing"):
            self.listener.register(kind)

    def _event(self, event):
        try:
            source = event.source
            self.events.append((event.type, source.get_role_name(), source.get_name(), event.detail1))
        except Exception:  # an object gone by the time it is read
            pass

    def pump(self, seconds=0.0):
        deadline = time.monotonic() + seconds
        context = self.GLib.MainContext.default()
        while True:
            while context.iteration(False):
                pass
            if time.monotonic() >= deadline:
                return
            time.sleep(0.02)

    def until(self, predicate, timeout, what):
        """Pumps the events until predicate holds; `what` may be a function saying what was seen."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.pump()
            value = predicate()
            if value:
                return value
            time.sleep(0.05)
        raise Failure(f"gave up after {timeout} s waiting for {what() if callable(what) else what}")

    def application(self):
        desktop = self.Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app and app.get_name() == rd.MAIN_TITLE:
                return app
        return None

    def windows(self):
        app = self.application()
        return [app.get_child_at_index(i) for i in range(app.get_child_count())] if app else []

    def window(self, title_start):
        """The window shown now with a title that starts so (a hidden one may stay on the bus)."""
        for w in self.windows():
            if w.get_name().startswith(title_start) and w.get_state_set().contains(self.Atspi.StateType.SHOWING):
                return w
        return None

    def walk(self, node, visit, showing_only=True):
        stack = [node]
        while stack:
            n = stack.pop()
            states = n.get_state_set()
            if showing_only and not states.contains(self.Atspi.StateType.SHOWING):
                continue
            visit(n)
            stack.extend(n.get_child_at_index(i) for i in reversed(range(n.get_child_count())))

    def find(self, node, role, name_start, exact=False):
        found = []
        self.walk(node, lambda n: found.append(n) if n.get_role_name() == role and (
            n.get_name() == name_start if exact else n.get_name().startswith(name_start)) else None)
        return found[0] if found else None

    def focused_names(self):
        return [name for kind, _, name, on in self.events if kind.endswith("focused") and on]

    def announcements(self):
        """What the program announced: its notifications as they appeared."""
        return [name for kind, role, name, on in self.events
                if kind.endswith("showing") and role == "notification" and on]


def unnamed_controls(reader, window):
    missing = []

    def visit(n):
        if n.get_role_name() in CONTROL_ROLES and not n.get_name().strip():
            missing.append(f"{n.get_role_name()} ({n.get_description() or 'no description'})")
    reader.walk(window, visit)
    return missing


def inner_frames(reader, window):
    found = []

    def visit(n):
        if n is not window and n.get_role_name() == "frame":
            found.append(f"{n.get_name()!r} in {n.get_parent().get_role_name()} {n.get_parent().get_name()!r}")
    reader.walk(window, visit, showing_only=False)
    return found


def cut_labels(reader, window, measured):
    """Labels whose text reaches beyond their own place, from the characters' extents."""
    Atspi = reader.Atspi
    cut = []

    def visit(n):
        if n.get_role_name() != "label":
            return
        text = n.get_text_iface() if hasattr(n, "get_text_iface") else None
        count = text.get_character_count() if text else 0
        if not count or not text.get_text(0, count).strip():
            return
        box = n.get_extents(Atspi.CoordType.SCREEN)
        ink = text.get_range_extents(0, count, Atspi.CoordType.SCREEN)
        if ink.width <= 0:
            return
        measured.append(n.get_name())
        if ink.x < box.x - 1 or ink.x + ink.width > box.x + box.width + 1 or \
                ink.y < box.y - 1 or ink.y + ink.height > box.y + box.height + 1:
            cut.append(f"{text.get_text(0, count)!r}: text {ink.x},{ink.y} {ink.width}x{ink.height} in a place "
                       f"{box.x},{box.y} {box.width}x{box.height}")
    reader.walk(window, visit)
    return cut


class Run:
    """The program on the shared display and bus, in a folder of its own."""

    def __init__(self, display, reader, extra_env=None, port="VIRTUAL"):
        self.folder = tempfile.mkdtemp(prefix="quorvel-a11y-")
        env = dict(display.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **(extra_env or {}))
        env.pop("AT_SPI_BUS_ADDRESS", None)  # with it, Qt's bridge never shows up on the bus
        shutil.copy(os.path.join(rd.BUILD, "quorvel"), self.folder)
        shutil.copytree(os.path.join(rd.BUILD, "Res"), os.path.join(self.folder, "Res"))
        shutil.copytree(os.path.join(rd.BUILD, "examples"), os.path.join(self.folder, "examples"))
        with open(os.path.join(self.folder, "Quorvel.ini"), "wb") as ini:
            ini.write(f"[LINK]\r\nPORT_NAME={port}\r\n".encode())
        self.process = subprocess.Popen([os.path.join(self.folder, "quorvel")], env=env, cwd=self.folder,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.reader = reader
        # The port is up once the status bar's port panel says so.
        def port_open():
            panel = self.main() and reader.find(self.main(), "label", "порт", exact=True)
            return panel and "ОК" in panel.get_description()
        reader.until(port_open, 30, "the program on the bus with its port open")
        # The keys are taken up a moment after the port (the first request goes out first).
        time.sleep(0.5)
        # A window manager that has just started may leave the first window without the focus; the user
        # would then Alt+Tab to it.
        active = lambda: display.run(["xdotool", "getactivewindow", "getwindowname"], check_=False).stdout
        if rd.MAIN_TITLE not in active():
            ids = display.run(["xdotool", "search", "--name", "^" + rd.MAIN_TITLE]).stdout.split()
            display.run(["xdotool", "windowactivate", "--sync", ids[0]], check_=False)
            wait_for(lambda: rd.MAIN_TITLE in active(), 5, "the main window active")

    def main(self):
        return self.reader.window(rd.MAIN_TITLE)

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(20)
            except subprocess.TimeoutExpired:
                self.process.kill()
        shutil.rmtree(self.folder, ignore_errors=True)


def tab_to(display, reader, name):
    """Out of the editor and on with Tab until the focus is on the control of that name."""
    reader.events.clear()
    display.key("ctrl+Tab")
    for _ in range(len(TAB_ORDER) + 2):
        reader.pump(0.3)
        focused = reader.focused_names()
        if focused and focused[-1] == name:
            return
        display.key("Tab")
    raise Failure(f"Tab never reached {name!r}: {reader.focused_names()}")


def cell(reader, run, caption):
    found = reader.find(run.main(), "label", caption + ":")
    return found.get_name() if found else None


def scenario_keys_only(display, reader):
    """Write, check, upload and run a program, use the console and read the board, by keys alone."""
    run = Run(display, reader)
    try:
        # Every control of the windows the keys open has a name.
        display.key("F1")
        reader.until(lambda: reader.window(rd.HELP_TITLE), 10, "the command help")
        display.key("ctrl+t")
        reader.until(lambda: reader.window(rd.TIMELINE_TITLE), 10, "the timeline")
        for window in reader.windows():
            missing = unnamed_controls(reader, window)
            check(not missing, f"{window.get_name()!r} has controls without a name: {missing}")
            # A screen reader knows a window by its frame; a frame inside one it takes for the window.
            check(window.get_role_name() == "frame",
                  f"{window.get_name()!r} is a {window.get_role_name()!r}, not a frame")
            inner = inner_frames(reader, window)
            check(not inner, f"{window.get_name()!r} holds frames a reader takes for windows: {inner}")
        timeline = reader.window(rd.TIMELINE_TITLE)
        check(reader.find(timeline, "static", "порт_1") or reader.find(timeline, "label", "порт_1"),
              "the timeline's rows are not readable")
        display.key("ctrl+t")
        display.key("F1")
        reader.until(lambda: not reader.window(rd.HELP_TITLE), 10, "the help closed again")

        # The Tab order, from the editor round the window and back.
        reader.events.clear()
        display.key("ctrl+Tab")
        for _ in TAB_ORDER[1:]:
            display.key("Tab")
        reader.until(lambda: len(reader.focused_names()) >= len(TAB_ORDER), 10,
                     lambda: f"the focus going round (so far {reader.focused_names()})")
        check(reader.focused_names()[:len(TAB_ORDER)] == TAB_ORDER,
              f"Tab went {reader.focused_names()}, not {TAB_ORDER}")
        # Within the monitor and run control the arrows go, without pressing a button.
        tab_to(display, reader, "шаг: 0")
        reader.events.clear()
        display.key("Down", "Down", "Tab", "Down", "Down", "Up", "Tab")
        went = ["порт_1: 0", "порт_1, линии 8…1: 00000000", "Старт", "Стоп", "в Исходное", "Стоп", "новый..."]
        reader.until(lambda: len(reader.focused_names()) >= len(went), 10,
                     lambda: f"the arrows (so far {reader.focused_names()})")
        check(reader.focused_names()[:len(went)] == went, f"the arrows went {reader.focused_names()}, not {went}")
        back = reader.find(run.main(), "push button", "в Исходное", exact=True)
        check(back.get_state_set().contains(reader.Atspi.StateType.CHECKED), "an arrow pressed a run-control button")
        tab_to(display, reader, "программа")

        # Write and check: the outcome is announced while the focus stays in the editor.
        reader.events.clear()
        for line in PROGRAM:
            display.type(line)
            display.key("Return")
        display.key("F5")
        said = reader.until(lambda: [a for a in reader.announcements() if a and "провер" not in a], 10,
                            "the check's announcement")
        check(not reader.focused_names(), f"the check moved the focus: {reader.focused_names()}")
        check("ошибок нет" in said[-1].lower() or "ок" in said[-1].lower(), f"the check said {said}")

        # Upload and run; the monitor says what the board does.
        reader.events.clear()
        display.key("F8")
        reader.until(lambda: "загрузка программы...ОК" in reader.announcements(), 20, "the upload's announcement")
        # A breakpoint by Ctrl+B on the first line: said, and listed in the editor's description; and off again.
        display.key("ctrl+Home", "ctrl+b")
        reader.until(lambda: "точка остановки: строка 1" in reader.announcements(), 10, "the breakpoint's announcement")
        editor = reader.find(run.main(), "text", "программа", exact=True)
        check("точки остановки: строки 1" in editor.get_description(),
              f"the editor's description does not list the breakpoint: {editor.get_description()!r}")
        display.key("ctrl+b")
        reader.until(lambda: "точка остановки снята: строка 1" in reader.announcements(), 10, "the breakpoint removed")
        # One line on F2, said as it happens; Старт goes on from there.
        display.key("F2")
        reader.until(lambda: any(a.startswith("порт_1 = вкл") for a in reader.announcements()), 10,
                     lambda: f"the step's announcement (announced {reader.announcements()})")
        display.key("F6")
        reader.until(lambda: cell(reader, run, "порт_1") == "порт_1: 255" and cell(reader, run, "А") == "А: 7", 10,
                     lambda: f"порт_1 and А in the monitor after the run ({cell(reader, run, 'порт_1')}, "
                     f"{cell(reader, run, 'А')}; announced {reader.announcements()})")
        check(reader.find(run.main(), "panel", "управление: программа"), "run control does not say the state")

        # The console: a command, its announcement, and the board's new state in the monitor.
        display.key("F10")
        reader.events.clear()
        display.type("порт_2 = вкл")
        display.key("Return")
        reader.until(lambda: "OK" in reader.announcements(), 10, "the console's announcement")
        reader.until(lambda: cell(reader, run, "порт_2") == "порт_2: 255", 10,
                     lambda: f"порт_2 in the monitor ({cell(reader, run, 'порт_2')})")
        board = reader.window(rd.BOARD_TITLE)
        check(board is not None, "the board's window is not on the bus")
        lamp = reader.find(board, "check box", "порт_2, линия 1")
        check(lamp and lamp.get_state_set().contains(reader.Atspi.StateType.CHECKED),
              "the board's lamp порт_2, линия 1 does not read as on")

        # Escape closes a side window and gives the keys back to the main window.
        display.key("F1")
        reader.until(lambda: reader.window(rd.CONSOLE_HELP_TITLE), 10, "the console help")
        ids = display.run(["xdotool", "search", "--name", rd.CONSOLE_HELP_TITLE]).stdout.split()
        display.run(["xdotool", "windowactivate", "--sync", ids[0]], check_=False)
        display.key("Escape")
        reader.until(lambda: not reader.window(rd.CONSOLE_HELP_TITLE), 10, "Escape to close the console help")
    finally:
        run.close()


def scenario_link(display, reader):
    """A board that stops answering and answers again: "НЕТ СВЯЗИ" once, "СВЯЗЬ-ОК" once."""
    folder = tempfile.mkdtemp(prefix="quorvel-a11y-board-")
    board = rd.Board(folder)
    run = None
    try:
        run = Run(display, reader, port=board.device)
        reader.events.clear()
        board.process.send_signal(signal.SIGSTOP)
        reader.until(lambda: "НЕТ СВЯЗИ" in reader.announcements(), 10, "the link's loss announced")
        reader.pump(3)  # the status bar's text blinks meanwhile: none of it is news
        board.process.send_signal(signal.SIGCONT)
        reader.until(lambda: "СВЯЗЬ-ОК" in reader.announcements(), 10, "the link's return announced")
        reader.pump(1)
        said = [a for a in reader.announcements() if a]
        check(said == ["НЕТ СВЯЗИ", "СВЯЗЬ-ОК"], f"announced {said}, not the loss and the return once each")
    finally:
        if run:
            run.close()
        board.process.send_signal(signal.SIGCONT)
        board.close()
        shutil.rmtree(folder, ignore_errors=True)


def scenario_zoom(display, reader):
    """Ctrl+plus twice makes the editor's text larger, kept for the next start; Ctrl+0 goes back."""
    run = Run(display, reader)
    try:
        # The size as a reader (and a magnifier) sees it: a character's width in the editor.
        display.type("пауза")
        editor = reader.find(run.main(), "text", "программа", exact=True)
        size = lambda: editor.get_text_iface().get_character_extents(0, reader.Atspi.CoordType.SCREEN).width
        reader.until(lambda: size() > 0, 5, "the typed text in the editor")
        before = size()
        display.key("ctrl+plus")
        display.key("ctrl+plus")
        ini = os.path.join(run.folder, "Quorvel.ini")
        wait_for(lambda: b"TXT_ZOOM=125" in open(ini, "rb").read(), 10, "TXT_ZOOM=125 in the settings file")
        check(abs(size() / before - 1.25) < 0.15, f"the editor's text went from {before} to {size()} px, not 125 %")
        display.key("ctrl+0")
        wait_for(lambda: b"TXT_ZOOM=100" in open(ini, "rb").read(), 10, "Ctrl+0 back to 100")
        check(size() == before, f"Ctrl+0 left the editor's characters {size()} px wide, not {before}")
    finally:
        run.close()


def scenario_scaled(display, reader, env, what):
    """No label's text wider or taller than its place, in every window the keys open."""
    run = Run(display, reader, env)
    try:
        display.key("F1")
        reader.until(lambda: reader.window(rd.HELP_TITLE), 10, "the command help")
        display.key("ctrl+t")
        reader.until(lambda: reader.window(rd.TIMELINE_TITLE), 10, "the timeline")
        problems, measured = [], []
        for window in reader.windows():
            problems += [f"{window.get_name()}: {c}" for c in cut_labels(reader, window, measured)]
        # The settings dialog, opened from the tool bar by keys: Ctrl+Tab out of the editor, Shift+Tab back.
        tab_to(display, reader, "настройки")
        display.key("space")
        settings = reader.until(lambda: reader.window(rd.SETTINGS_TITLE), 10, "the settings dialog")
        problems += [f"{rd.SETTINGS_TITLE}: {c}" for c in cut_labels(reader, settings, measured)]
        missing = unnamed_controls(reader, settings)
        check(not missing, f"the settings dialog has controls without a name: {missing}")
        display.key("Escape")
        reader.until(lambda: not reader.window(rd.SETTINGS_TITLE), 10, "Escape to close the settings")
        check(len(measured) > 40, f"only {len(measured)} labels measured")
        check(not problems, f"{what}: cut texts: {problems}")
    finally:
        run.close()


def scenario_fits(display, reader):
    """At 200 % the main window fits a 2560 x 1440 screen."""
    run = Run(display, reader, {"QT_SCALE_FACTOR": "2"})
    try:
        rd.on_screen(display)
    finally:
        run.close()


def main():
    for tool in ("Xvfb", "openbox", "xdotool", "dbus-daemon", "/usr/libexec/at-spi-bus-launcher"):
        if not shutil.which(tool):
            print(f"accessibility: {tool} is missing (scripts/packages.sh installs it)", file=sys.stderr)
            return 1
    display = rd.Display(2560, 1440)
    bus = Bus(display)
    reader = Reader()
    scenarios = [
        ("by keys alone: write, check, upload, run, console, the board's state", scenario_keys_only),
        ("the link lost and back, announced once each", scenario_link),
        ("Ctrl+plus and Ctrl+0 kept in the settings", scenario_zoom),
        ("no cut text at 150 %", lambda d, r: scenario_scaled(d, r, {"QT_SCALE_FACTOR": "1.5"}, "150 %")),
        ("no cut text with QT_FONT_DPI=144", lambda d, r: scenario_scaled(d, r, {"QT_FONT_DPI": "144"}, "144 dpi")),
        ("the main window fits 2560x1440 at 200 %", scenario_fits),
    ]
    only = os.environ.get("QUORVEL_DESKTOP_ONLY")
    if only:
        scenarios = [(name, run) for name, run in scenarios if only in name]
    failed = 0
    try:
        for name, scenario in scenarios:
            try:
                scenario(display, reader)
                print(f"accessibility: ok: {name}")
            except Failure as failure:
                failed += 1
                print(f"accessibility: FAILED: {name}: {failure}", file=sys.stderr)
    finally:
        bus.close()
        display.close()
    print(f"accessibility: {len(scenarios) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The program on a real X server, as a user meets it: Xvfb with the openbox window manager, real key
input through XTEST (xdotool without --window), and quorvel-board with its frame trace as the judge of
what a key did.

    tests/desktop/real_display.py BUILD_DIR

Each scenario runs on a display of its own and prints one line; the first failure ends the run with a
non-zero exit and says what was seen."""

import contextlib
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
MAIN_TITLE = "Quorvel VX5-20 v2.0"
HELP_TITLE = "Quorvel - Справка Команды"
CONSOLE_HELP_TITLE = "Справка Консоль"
BOARD_TITLE = "Виртуальная плата VX5-20"
TIMELINE_TITLE = "Quorvel - Временная диаграмма"
SETTINGS_TITLE = "Quorvel  Настройки"
# The middle of the settings button on the main window's tool bar (its place in the window's layout).
SETTINGS_BUTTON = (331 + 26, 4 + 27)

# The parts that no other window of the program may cover while the screen has room (docs/user-guide.md,
# "Where the windows stand"), in the client coordinates of their window.
MAIN_KEPT = {
    "the tool bar": (0, 0, 712, 64),
    "the monitor panel": (528, 64, 170, 355),
    "the run control": (528, 419, 170, 166),
    "the message field": (18, 556, 483, 27),
    "the step bar": (19, 490, 483, 63),
}
# Where the console stands while it replaces the editor: as kept as the message field.
MAIN_CONSOLE = (18, 69, 488, 486)
BOARD_KEPT = {
    "the board's А/В/шаг row": (0, 392, 300, 60),
    "the board's buttons": (0, 452, 300, 155),
}
# The main window's editor, which gives way after the board's lamps.
MAIN_EDITOR = (8, 64, 505, 492)
CYRILLIC = [chr(c) for c in range(0x430, 0x450)] + ["ё"]


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    raise Failure(f"gave up after {timeout} s waiting for {what}")


class Display:
    """Xvfb and openbox on a free display number, with a runtime folder of their own."""

    def __init__(self, width, height):
        self.size = (width, height)
        self.number = next(n for n in range(90, 200)
                           if not os.path.exists(f"/tmp/.X{n}-lock") and not os.path.exists(f"/tmp/.X11-unix/X{n}"))
        self.runtime = tempfile.mkdtemp(prefix="quorvel-xdg-")
        os.chmod(self.runtime, 0o700)
        self.env = dict(os.environ, DISPLAY=f":{self.number}", XDG_RUNTIME_DIR=self.runtime,
                        QT_QPA_PLATFORM="xcb")
        self.env.pop("WAYLAND_DISPLAY", None)
        # -noreset: the server keeps the keymap set below when its last client leaves.
        self.xvfb = subprocess.Popen(["Xvfb", f":{self.number}", "-screen", "0", f"{width}x{height}x24",
                                      "-nolisten", "tcp", "-noreset"], stderr=subprocess.DEVNULL)
        wait_for(lambda: self.run(["xdpyinfo"], check_=False).returncode == 0, 10, "Xvfb")
        self.wm = subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: "_NET_SUPPORTING_WM_CHECK" in self.run(["xprop", "-root"]).stdout, 10, "openbox")
        # Every Cyrillic letter gets a key of its own, so xdotool types it with a plain key press.
        mapping = []
        for i, letter in enumerate(CYRILLIC):
            mapping += ["-e", f"keycode {200 + i} = U{ord(letter):04X} U{ord(letter.upper()):04X}"]
        self.run(["xmodmap"] + mapping)

    def run(self, argv, check_=True):
        result = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=30)
        if check_ and result.returncode != 0:
            raise Failure(f"{' '.join(argv)}: {result.stderr.strip()}")
        return result

    def key(self, *names):
        self.run(["xdotool", "key", "--delay", "60"] + list(names))

    def hold(self, name, seconds):
        self.run(["xdotool", "keydown", name])
        time.sleep(seconds)
        self.run(["xdotool", "keyup", name])

    def type(self, text):
        self.run(["xdotool", "type", "--delay", "40", text])

    def windows(self):
        """The program's mapped windows: title and frame rectangle (x, y, width, height)."""
        return [(name, frame) for name, frame, _ in self.framed_windows()]

    def framed_windows(self):
        """The program's mapped windows: title, frame and client rectangles (x, y, width, height)."""
        found = self.run(["xdotool", "search", "--onlyvisible", "--classname", "quorvel"], check_=False)
        result = []
        for wid in found.stdout.split():
            # A window may go between the search and this look at it (a dialog closing): it is not there.
            looked = self.run(["xwininfo", "-id", wid], check_=False)
            if looked.returncode != 0:
                continue
            info = dict(line.strip().split(":", 1) for line in
                        looked.stdout.splitlines() if ":" in line and "Window id" not in line)
            name = self.run(["xdotool", "getwindowname", wid], check_=False).stdout.rstrip("\n")
            extents = self.run(["xprop", "-id", wid, "_NET_FRAME_EXTENTS"], check_=False).stdout
            left = right = top = bottom = 0
            if "=" in extents:
                left, right, top, bottom = (int(v) for v in extents.split("=", 1)[1].split(","))
            x, y = int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"])
            w, h = int(info["Width"]), int(info["Height"])
            result.append((name, (x - left, y - top, w + left + right, h + top + bottom), (x, y, w, h)))
        return result

    def stacking(self):
        """The program's windows' titles from the bottom of the stack to its top."""
        listed = self.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"]).stdout.split("#", 1)[-1]
        titles = [self.run(["xdotool", "getwindowname", str(int(wid, 16))], check_=False).stdout.rstrip("\n")
                  for wid in listed.replace(",", " ").split()]
        return [MAIN_TITLE if t.startswith(MAIN_TITLE + " — ") else t for t in titles]

    def click(self, x, y):
        self.run(["xdotool", "mousemove", str(x), str(y), "click", "1"])

    def titles(self):
        """The windows' titles; the main window's as MAIN_TITLE (its file's name follows it)."""
        return sorted(MAIN_TITLE if name.startswith(MAIN_TITLE + " — ") else name for name, _ in self.windows())

    def shot(self, path):
        self.run(["import", "-window", "root", path], check_=False)

    def close(self):
        for process in (self.wm, self.xvfb):
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
        shutil.rmtree(self.runtime, ignore_errors=True)


class Board:
    """quorvel-board on a pseudo-terminal with its trace."""

    def __init__(self, folder):
        self.trace = os.path.join(folder, "trace")
        self.out = os.path.join(folder, "board.out")
        self.process = subprocess.Popen([os.path.join(BUILD, "tools", "quorvel-board"), "--trace", self.trace],
                                        stdout=open(self.out, "w"), stdin=subprocess.PIPE)
        self.device = wait_for(lambda: open(self.out).readline().strip(), 10, "quorvel-board's device")

    def frames(self):
        """(ms, received, code, bytes) for every frame so far."""
        result = []
        if not os.path.exists(self.trace):
            return result
        for line in open(self.trace):
            parts = line.split()
            if len(parts) < 6:
                continue
            data = [int(b, 16) for b in parts[2:]]
            result.append((int(parts[0]), parts[1] == "RX", data[3], data))
        return result

    def requests(self, since=0):
        return [f for f in self.frames() if f[1] and f[0] >= since]

    def now(self):
        frames = self.frames()
        return frames[-1][0] if frames else 0

    def close(self):
        self.process.terminate()
        self.process.wait(10)


class Program:
    """The program in a folder of its own (its own Quorvel.ini), on the display."""

    def __init__(self, display, folder, port):
        self.folder = folder
        shutil.copy(os.path.join(BUILD, "quorvel"), folder)
        shutil.copytree(os.path.join(BUILD, "Res"), os.path.join(folder, "Res"))
        # A portable copy: the examples beside Res/, as the build folder has them.
        shutil.copytree(os.path.join(BUILD, "examples"), os.path.join(folder, "examples"))
        with open(os.path.join(folder, "Quorvel.ini"), "wb") as ini:
            ini.write(f"[LINK]\r\nPORT_NAME={port}\r\n".encode())
        self.log = open(os.path.join(folder, "program.log"), "w")
        self.process = subprocess.Popen([os.path.join(folder, "quorvel")], env=display.env, cwd=folder,
                                        stdout=self.log, stderr=subprocess.STDOUT)
        wait_for(lambda: MAIN_TITLE in display.titles(), 15, "the main window")

    def close(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                raise Failure("the program did not close on SIGTERM")


@contextlib.contextmanager
def session(folder, width=1280, height=800, virtual=False, env=None):
    """A display, quorvel-board on a pseudo-terminal (or the program's virtual board) and the program,
    closed again in the reverse order whatever happens."""
    display = Display(width, height)
    display.env.update(env or {})
    board = program = None
    try:
        if not virtual:
            board = Board(folder)
        program = Program(display, folder, "VIRTUAL" if virtual else board.device)
        yield display, board, program
    finally:
        if program:
            program.close()
        if board:
            board.close()
        display.close()


def on_screen(display):
    width, height = display.size
    for name, (x, y, w, h) in display.windows():
        check(x >= 0 and y >= 0 and x + w <= width and y + h <= height,
              f"{name!r} at {x},{y} {w}x{h} is not wholly on the {width}x{height} screen")


def codes(frames):
    return [f[2] for f in frames]


def scenario_keys(folder):
    """Held keys, focus after the help windows, titles: against quorvel-board on a 1280x800 screen."""
    with session(folder) as (display, board, program):
        wait_for(lambda: board.requests(), 15, "the first request")
        check(board.requests()[0][2] == 3, f"the first request is {board.requests()[0][2]}, not 3 (back)")
        wait_for(lambda: len(board.requests()) > 5, 10, "status polls")

        display.type("порт_1 = вкл")
        display.key("F5")
        time.sleep(1.6)
        # F8 held down after a passed check: one query, one upload, and no dialog left open.
        since = board.now() + 1
        display.hold("F8", 1.3)
        wait_for(lambda: codes(board.requests(since)).count(36) >= 1, 10, "the upload")
        time.sleep(2.5)
        sent = [c for c in codes(board.requests(since)) if c != 16]
        check(sent == [18, 36], f"a held F8 sent {sent}, not one query and one upload")
        check(display.titles() == [MAIN_TITLE], f"windows after the upload: {display.titles()}")

        # F5 held down: once released, the polls run at their full rate again within 1.5 s.
        display.hold("F5", 1.5)
        released = board.now()
        time.sleep(2.6)
        polls = [f for f in board.requests(released + 1500) if f[2] == 16 and f[0] <= released + 2500]
        check(len(polls) >= 15, f"{len(polls)} polls in the second from 1.5 s after F5 was released")

        # After F1 the keyboard stays with the editor: a typed line is in the next upload.
        display.key("F1")
        wait_for(lambda: HELP_TITLE in display.titles(), 5, "the command help")
        display.key("End")
        display.key("Return")
        display.type("пауза")
        display.key("F5")
        time.sleep(1.6)
        since = board.now() + 1
        display.key("F8")
        upload = wait_for(lambda: [f for f in board.requests(since) if f[2] == 36], 10, "the second upload")[0]
        check(upload[3][8:12] == [0xFF, 0x21, 0x01, 0x42],
              f"the upload after F1 and typing holds {upload[3][8:-2]}, not порт_1 = вкл, пауза")
        time.sleep(1.5)

        # After F1 and F10 the keyboard is the console's.
        display.key("F10")
        wait_for(lambda: CONSOLE_HELP_TITLE in display.titles(), 5, "the console help")
        since = board.now() + 1
        display.type("порт_2 = вкл")
        display.key("Return")
        direct = wait_for(lambda: [f for f in board.requests(since) if f[2] == 37], 10, "the console's command")[0]
        check(direct[3][8:12] == [0x01, 0xFF, 0x22, 0x00], f"the console sent {direct[3][8:-2]}")

        check(sorted(display.titles()) == sorted([MAIN_TITLE, CONSOLE_HELP_TITLE]),
              f"window titles: {display.titles()}")
        on_screen(display)
        display.shot(os.path.join(folder, "keys.png"))


def scenario_teaching(folder):
    """Run control and the timeline on their keys, held or pressed; the console's history on Up."""
    with session(folder) as (display, board, program):
        wait_for(lambda: len(board.requests()) > 5, 15, "status polls")
        time.sleep(0.5)  # the run-control panel shows with the link
        display.type("пауза")
        display.key("Return")
        display.type("порт_1 = вклпривет")
        display.key("F5")
        time.sleep(1.6)
        display.key("F8")
        wait_for(lambda: 36 in codes(board.requests()), 10, "the upload")
        time.sleep(2.5)
        display.shot(os.path.join(folder, "editor.png"))

        since = board.now() + 1
        display.hold("F6", 1.3)
        time.sleep(0.5)
        display.key("F7")
        time.sleep(0.5)
        display.key("F9")
        time.sleep(0.5)
        sent = [c for c in codes(board.requests(since)) if c != 16]
        check(sent == [2, 1, 3], f"a held F6, then F7 and F9 sent {sent}, not start, stop, back")

        display.key("ctrl+t")
        wait_for(lambda: TIMELINE_TITLE in display.titles(), 5, "the timeline")
        display.shot(os.path.join(folder, "teaching.png"))
        display.key("ctrl+t")
        wait_for(lambda: TIMELINE_TITLE not in display.titles(), 5, "the timeline to close")

        display.key("F10")
        time.sleep(0.5)
        display.type("порт_3 = вкл")
        display.key("Return")
        time.sleep(1.0)
        since = board.now() + 1
        display.key("Up")
        display.key("Return")
        direct = wait_for(lambda: [f for f in board.requests(since) if f[2] == 37], 10, "the recalled command")[0]
        check(direct[3][8:12] == [0x01, 0xFF, 0x23, 0x00], f"the recalled command sent {direct[3][8:-2]}")
        on_screen(display)


def intersection(a, b):
    x, y = max(a[0], b[0]), max(a[1], b[1])
    right, bottom = min(a[0] + a[2], b[0] + b[2]), min(a[1] + a[3], b[1] + b[3])
    return (x, y, right - x, bottom - y) if right > x and bottom > y else None


def placed(display):
    """Each window's frame by title, and what the other windows cover of the main and the board window:
    the kept parts by name, the main window's editor, the board's lamps."""
    frames, clients = {}, {}
    for name, frame, client in display.framed_windows():
        name = MAIN_TITLE if name.startswith(MAIN_TITLE + " — ") else name
        frames[name], clients[name] = frame, client
    covered = set()
    for owner, kept, rest in ((MAIN_TITLE, dict(MAIN_KEPT, **{"the main window's editor": MAIN_EDITOR}), None),
                              (BOARD_TITLE, BOARD_KEPT, "the board's lamps")):
        if owner not in frames:
            continue
        cx, cy = clients[owner][:2]
        for other, frame in frames.items():
            if other == owner:
                continue
            hits = [part for part, (x, y, w, h) in kept.items() if intersection(frame, (cx + x, cy + y, w, h))]
            covered.update(f"{other} over {part}" for part in hits)
            if rest and intersection(frame, frames[owner]) and not hits:
                covered.add(f"{other} over {rest}")
    return frames, covered


def scenario_placement(folder, width, height, expected):
    """The help (F1), the board's window and the timeline (Ctrl+T) on one screen: none of them over the
    parts a user works with, and what gives way is what the user's guide says gives way first."""
    with session(folder, width, height, virtual=True) as (display, board, program):
        wait_for(lambda: BOARD_TITLE in display.titles(), 15, "the virtual board's window")
        display.key("F1")
        wait_for(lambda: HELP_TITLE in display.titles(), 5, "the command help")
        display.key("ctrl+t")
        wait_for(lambda: TIMELINE_TITLE in display.titles(), 5, "the timeline")
        time.sleep(2.5)  # a docking round or two
        display.shot(os.path.join(folder, f"placement-{width}x{height}.png"))
        on_screen(display)
        frames, covered = placed(display)
        check(covered == expected, f"at {width}x{height}: {sorted(covered) or 'nothing covered'}, not "
                                   f"{sorted(expected) or 'nothing covered'}; windows {frames}")
        # A click on Старт raises the main window, one on кн_1 the board's: what stands over them stays.
        main = next(client for name, _, client in display.framed_windows() if name.startswith(MAIN_TITLE))
        board_window = next(client for name, _, client in display.framed_windows() if name == BOARD_TITLE)
        for clicked, (x, y) in ((MAIN_TITLE, (main[0] + 612, main[1] + 451)),
                                (BOARD_TITLE, (board_window[0] + 48, board_window[1] + 560))):
            display.click(x, y)
            time.sleep(1)
            order = display.stacking()
            for side in (HELP_TITLE, TIMELINE_TITLE):
                if intersection(frames[side], frames[clicked]):
                    check(order.index(side) > order.index(clicked),
                          f"after a click on {clicked!r} the stack is {order}: {side!r} went under it")


def scenario_console_in_view(folder):
    """The timeline open, then F10 on a 1024x768 screen: the console the user types in stands under no
    other window."""
    with session(folder, 1024, 768, virtual=True) as (display, board, program):
        wait_for(lambda: BOARD_TITLE in display.titles(), 15, "the virtual board's window")
        display.key("ctrl+t")
        wait_for(lambda: TIMELINE_TITLE in display.titles(), 5, "the timeline")
        display.key("F10")
        time.sleep(2.5)  # a docking round or two
        display.shot(os.path.join(folder, "console-1024x768.png"))
        frames, clients = {}, {}
        for name, frame, client in display.framed_windows():
            name = MAIN_TITLE if name.startswith(MAIN_TITLE + " — ") else name
            frames[name], clients[name] = frame, client
        cx, cy = clients[MAIN_TITLE][:2]
        x, y, w, h = MAIN_CONSOLE
        over = [name for name, frame in frames.items()
                if name != MAIN_TITLE and intersection(frame, (cx + x, cy + y, w, h))]
        check(not over, f"the console stands under {over}; windows {frames}")
        on_screen(display)


def scenario_too_small(folder):
    """A scale the screen cannot hold (150 % of 1280x800): every window's title bar on the screen, so it
    can be moved, and the program says once what to do."""
    with session(folder, 1280, 800, virtual=True, env={"QT_SCALE_FACTOR": "1.5"}) as (display, board, program):
        wait_for(lambda: len(display.titles()) >= 3, 15, "the main window, the board's and the message")
        time.sleep(1)
        display.shot(os.path.join(folder, "too-small.png"))
        titled = [(name, frame) for name, frame, _ in display.framed_windows()]
        for name, (x, y, w, h) in titled:
            check(0 <= x < 1280 - 40 and 0 <= y < 800 - 30, f"{name!r}'s title bar is off the screen at {x},{y}")
        boxes = [name for name, _ in titled if not name.startswith(MAIN_TITLE + " — ") and name != BOARD_TITLE]
        check(len(boxes) == 1, f"not one message about the screen: {boxes}")
        display.key("Return")
        wait_for(lambda: len(display.titles()) == 2, 5, "the message to close")
        display.key("F1")
        wait_for(lambda: HELP_TITLE in display.titles(), 5, "the command help")
        time.sleep(1.5)
        check(len(display.titles()) == 3, f"said again: {display.titles()}")


def scenario_console_f1(folder):
    """F1 in the console mode (after F10) opens and closes the console help, as the help button does,
    also after the timeline was opened and closed by its key."""
    with session(folder, virtual=True) as (display, board, program):
        wait_for(lambda: BOARD_TITLE in display.titles(), 15, "the virtual board's window")
        time.sleep(1)
        display.key("ctrl+t")
        wait_for(lambda: TIMELINE_TITLE in display.titles(), 5, "the timeline")
        # The user goes to the timeline (a click, Alt+Tab) and closes it by its key from there.
        ids = display.run(["xdotool", "search", "--name", TIMELINE_TITLE]).stdout.split()
        display.run(["xdotool", "windowactivate", "--sync", ids[0]], check_=False)
        display.key("ctrl+t")
        wait_for(lambda: TIMELINE_TITLE not in display.titles(), 5, "the timeline to close")
        display.key("F10")
        time.sleep(0.5)
        display.key("F1")
        wait_for(lambda: CONSOLE_HELP_TITLE in display.titles(), 5, "the console help on F1 in the console")
        display.key("F1")
        wait_for(lambda: CONSOLE_HELP_TITLE not in display.titles(), 5, "the console help to close on F1")
        check(HELP_TITLE not in display.titles(), f"F1 in the console opened the command help: {display.titles()}")


def choose_port(display, port):
    """The settings dialog by its button, the port typed into its port box, saved with Enter."""
    main = next(client for name, _, client in display.framed_windows() if name.startswith(MAIN_TITLE))
    display.click(main[0] + SETTINGS_BUTTON[0], main[1] + SETTINGS_BUTTON[1])
    wait_for(lambda: SETTINGS_TITLE in display.titles(), 5, "the settings dialog")
    # Keys typed before the window manager gave the dialog the focus would go to the main window (a
    # loaded machine maps the dialog well before it activates it).
    active = lambda: display.run(["xdotool", "getactivewindow", "getwindowname"], check_=False).stdout.strip()
    wait_for(lambda: active() == SETTINGS_TITLE, 5, "the settings dialog to take the keys")
    time.sleep(0.5)
    # By the keyboard, as the dialog's order has it: the background, the text colour, the highlighting, the port.
    display.key("Tab", "Tab", "Tab")
    display.key("ctrl+a")
    display.type(port)
    display.key("Return")
    wait_for(lambda: SETTINGS_TITLE not in display.titles(), 5, "the settings dialog to close")


def scenario_port_back(folder):
    """A port that does not open, F5 and F8 there, then the working port again: the polls come back
    within a few seconds, and F6 sends a start."""
    with session(folder) as (display, board, program):
        wait_for(lambda: len(board.requests()) > 5, 15, "status polls")
        display.type("порт_1 = вкл")
        choose_port(display, "/dev/ttyUSB7")
        time.sleep(3)  # the opening's own waits
        # An error box for the port, if one is shown, is answered as a user does.
        for _ in range(3):
            if len(display.titles()) > 1:
                display.key("Return")
                time.sleep(1)
        display.key("F5")
        time.sleep(1.6)
        display.key("F8")
        # The upload stops at its link test, and says so in a box that the user answers.
        wait_for(lambda: len(display.titles()) > 1, 10, "the upload's box for a board that does not answer")
        time.sleep(0.5)
        display.shot(os.path.join(folder, "after-f8.png"))
        display.key("Return")
        wait_for(lambda: display.titles() == [MAIN_TITLE], 10, "the main window alone after the box")
        back = board.now() + 1
        choose_port(display, board.device)
        wait_for(lambda: len([f for f in board.requests(back) if f[2] == 16]) >= 10, 8,
                 "status polls on the working port again")
        time.sleep(1)
        since = board.now() + 1
        display.key("F6")
        wait_for(lambda: 2 in codes(board.requests(since)), 5, "the start request on F6")


def main():
    for tool in ("Xvfb", "openbox", "xdotool", "xprop", "xmodmap", "xdpyinfo"):
        if not shutil.which(tool):
            print(f"real display: {tool} is missing (scripts/packages.sh installs it)", file=sys.stderr)
            return 1
    scenarios = [
        ("held F8 and F5, focus after F1 and F10, titles (1280x800)", lambda f: scenario_keys(f)),
        ("run control, timeline and console history on their keys (1280x800)", lambda f: scenario_teaching(f)),
        ("help, board and timeline: what gives way on a 1280x800 screen",
         lambda f: scenario_placement(f, 1280, 800, set())),
        ("help, board and timeline: what gives way on a 1024x768 screen",
         lambda f: scenario_placement(f, 1024, 768, {f"{HELP_TITLE} over the board's lamps"})),
        ("the console under no other window with the timeline open (1024x768)",
         lambda f: scenario_console_in_view(f)),
        ("a scale the screen cannot hold: title bars on the screen, said once (150 % of 1280x800)",
         lambda f: scenario_too_small(f)),
        ("F1 in the console toggles the console help (1280x800)", lambda f: scenario_console_f1(f)),
        ("the link back on the working port after a port that does not open (1280x800)",
         lambda f: scenario_port_back(f)),
    ]
    # QUORVEL_DESKTOP_ONLY=WORDS runs only the scenarios whose names hold them.
    only = os.environ.get("QUORVEL_DESKTOP_ONLY")
    if only:
        scenarios = [(name, run) for name, run in scenarios if only in name]
    keep = os.environ.get("QUORVEL_DESKTOP_KEEP")
    failed = 0
    for name, run in scenarios:
        folder = tempfile.mkdtemp(prefix="quorvel-desktop-")
        try:
            run(folder)
            print(f"real display: ok: {name}")
        except Failure as failure:
            failed += 1
            print(f"real display: FAILED: {name}: {failure} (files in {folder})", file=sys.stderr)
            keep = True
        finally:
            if not keep:
                shutil.rmtree(folder, ignore_errors=True)
    print(f"desktop: {len(scenarios) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

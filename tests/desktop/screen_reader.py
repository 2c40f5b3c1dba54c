#!/usr/bin/python3
"""What a blind pupil hears: Debian's own screen reader, Orca, on the program's display and accessibility
bus, the program driven by real keys alone, and what Orca says read from its debug output (every
utterance is written there before it goes to a speech server, so no sound device is needed).

    tests/desktop/screen_reader.py BUILD_DIR

Needs Debian's python3 with python3-gi and gir1.2-atspi-2.0, and the orca package. Each scenario prints
one line; a failure ends the run with a non-zero exit and says what Orca said."""

import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import accessibility as a11y  # noqa: E402
import real_display as rd  # noqa: E402  (its BUILD comes from the same argv)
from real_display import Failure, check  # noqa: E402

# Orca's debug file is written through a buffer: each utterance is flushed as it is said, so a test
# can wait for it.
LAUNCHER = """
import runpy, sys
from orca import debug
println = debug.println
def flushing(level, text="", timestamp=False):
    println(level, text, timestamp)
    if debug.debugFile and "SPEECH OUTPUT" in text:
        debug.debugFile.flush()
debug.println = flushing
sys.argv = ["/usr/bin/orca"] + sys.argv[1:]
runpy.run_path("/usr/bin/orca", run_name="__main__")
"""

# "SPEECH OUTPUT: 'text'" and then the voice it is said in.
UTTERANCE = re.compile(r"SPEECH OUTPUT: '(.*?)' ?[\[{]")

# A pupil's reader as it comes, but for the keys' echo (every typed letter said back) and the braille
# and sound outputs nobody has here; no speech server, so nothing waits on an audio device.
PREFERENCES = {
    "enableKeyEcho": False,
    "enableEchoByCharacter": False,
    "enableEchoByWord": False,
    "enableBraille": False,
    "enableSound": False,
    "speechServerFactory": "none",
    "speechFactoryModules": [],
}


class Orca:
    """Orca on the display's session and accessibility buses, with a home and preferences of its own."""

    def __init__(self, display):
        self.home = tempfile.mkdtemp(prefix="quorvel-orca-")
        prefs = os.path.join(self.home, "prefs")
        os.makedirs(prefs)
        with open(os.path.join(prefs, "user-settings.conf"), "w") as f:
            json.dump({"general": PREFERENCES, "profiles": {"default": {"profile": ["Default", "default"]}},
                       "pronunciations": {}, "keybindings": {}}, f)
        self.log = os.path.join(self.home, "orca.log")
        env = dict(display.env, HOME=self.home, DBUS_SESSION_BUS_ADDRESS=os.environ["DBUS_SESSION_BUS_ADDRESS"])
        env.pop("AT_SPI_BUS_ADDRESS", None)  # Orca finds the accessibility bus as the program does
        self.process = subprocess.Popen(["/usr/bin/python3", "-c", LAUNCHER, "--replace", "--debug-file",
                                         self.log, "-u", prefs], env=env, cwd=self.home,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.until(lambda s: any("Screen reader on" in u for u in s), 30, "Orca to start")

    def said(self):
        """Every utterance so far, in order."""
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8", errors="replace") as f:
            return [m.group(1) for m in map(UTTERANCE.search, f) if m]

    def mark(self):
        return len(self.said())

    def until(self, predicate, timeout, what, since=0):
        """The utterances since `since` once predicate holds of them; fails with what was said."""
        deadline = time.monotonic() + timeout
        while True:
            said = self.said()[since:]
            if predicate(said):
                return said
            if time.monotonic() > deadline:
                raise Failure(f"gave up after {timeout} s waiting for {what}; Orca said {said}")
            if self.process.poll() is not None:
                raise Failure(f"Orca ended while waiting for {what}; it said {said}")
            time.sleep(0.1)

    def hears(self, words, timeout, what, since):
        """Waits until an utterance since `since` contains `words`; returns that utterance."""
        said = self.until(lambda s: any(words in u for u in s), timeout, what, since)
        return next(u for u in said if words in u)

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
        shutil.rmtree(self.home, ignore_errors=True)


def type_program(display, lines):
    for i, line in enumerate(lines):
        if i:
            display.key("Return")
        display.type(line)


def scenario_program(display, reader, orca):
    """Write, move, check, upload, step and use the console by keys: each outcome is said."""
    run = a11y.Run(display, reader)
    try:
        type_program(display, ["порт_1 = вкл", "пауза", "А = 7"])
        # The caret's line is said as the caret moves to it.
        mark = orca.mark()
        display.key("ctrl+Home")
        display.key("Down")
        orca.hears("пауза", 10, "the editor's second line after Down", mark)

        mark = orca.mark()
        display.key("F5")
        orca.hears("без ошибок", 10, "the check's outcome after F5", mark)

        mark = orca.mark()
        display.key("F8")
        orca.hears("загрузка программы...ОК", 20, "the upload's outcome after F8", mark)

        mark = orca.mark()
        display.key("F2")
        orca.hears("порт_1 = вкл: все линии порта 1 включены", 10, "what the step did after F2", mark)

        mark = orca.mark()
        display.key("F10")
        display.type("порт_2 = вкл")
        display.key("Return")
        said = orca.until(lambda s: any(u.endswith(" OK.") for u in s), 10,
                          "the console command's outcome", mark)
        check(not any("ОШИБКА" in u for u in said), f"the console command failed: {said}")
    finally:
        run.close()


def scenario_advice(display, reader, orca):
    """A failed check says what the learner most likely meant; F3 says the advice of the caret's line."""
    run = a11y.Run(display, reader)
    try:
        type_program(display, ["порт_1 = вкл", "порт_8 = вкл"])
        mark = orca.mark()
        display.key("F5")
        said = orca.hears("ОШИБКА", 10, "the check's outcome after F5", mark)
        check("порт_1" in said and "порт_7" in said, f"the check's outcome came without its advice: {said!r}")
        mark = orca.mark()
        display.key("ctrl+Home")
        display.key("F3")
        orca.hears("замечаний нет", 10, "F3 on a sound line", mark)
        mark = orca.mark()
        display.key("Down")
        display.key("F3")
        said = orca.hears("строка 2", 10, "F3 on the failed line", mark)
        check("порт_7" in said, f"F3 said {said!r}, not the line's advice")
    finally:
        run.close()


def scenario_monitor(display, reader, orca):
    """Into the monitor by Tab, then along it by the arrows: one cell said at a time."""
    run = a11y.Run(display, reader)
    try:
        mark = orca.mark()
        a11y.tab_to(display, reader, "шаг: 0")
        orca.hears("шаг: 0", 10, "the monitor's first cell", mark)
        display.key("Down")
        said = orca.until(lambda s: any("порт_1: 0" in u for u in s), 10, "the next cell", mark)
        crowded = [u for u in said if u.count("порт_") > 1]
        check(not crowded, f"more than one cell said at once: {crowded}")
    finally:
        run.close()


def scenario_link(display, reader, orca):
    """A board that stops answering and answers again: the loss and the return are said."""
    folder = tempfile.mkdtemp(prefix="quorvel-orca-board-")
    board = rd.Board(folder)
    run = None
    try:
        run = a11y.Run(display, reader, port=board.device)
        mark = orca.mark()
        board.process.send_signal(signal.SIGSTOP)
        orca.hears("НЕТ СВЯЗИ", 10, "the link's loss", mark)
        mark = orca.mark()
        board.process.send_signal(signal.SIGCONT)
        orca.hears("СВЯЗЬ-ОК", 10, "the link's return", mark)
    finally:
        if run:
            run.close()
        board.process.send_signal(signal.SIGCONT)
        board.close()
        shutil.rmtree(folder, ignore_errors=True)


def scenario_task(display, reader, orca):
    """A lesson task opened and checked by keys alone: the task and the verdict said."""
    run = a11y.Run(display, reader)
    try:
        type_program(display, ["порт_3 = вкл"])
        mark = orca.mark()
        display.key("ctrl+d")
        # The file dialog takes the keys with its name field, as the reader says: the task by its path.
        orca.hears("Имя файла", 15, "the task's file dialog", mark)
        display.type(os.path.join(run.folder, "examples", "tasks", "05_knopki.task"))
        display.key("Return")
        orca.hears("задание: Кнопка и звук", 15, "the task opened", mark)
        mark = orca.mark()
        display.key("ctrl+k")
        said = orca.hears("не пройдена проверка 1", 10, "the task's verdict after Ctrl+K", mark)
        check("пройдено 3 из 7" in said, f"the verdict said {said!r}")
    finally:
        run.close()


def scenario_run_key(display, reader, orca):
    """Ctrl+Enter in the editor: the check and the start said, as the keys of their steps say them."""
    run = a11y.Run(display, reader)
    try:
        type_program(display, ["порт_1 = вкл", "пауза"])
        mark = orca.mark()
        display.key("ctrl+Return")
        orca.hears("без ошибок", 10, "the run's check", mark)
        orca.hears("запуск программы...ОК", 25, "the run's start after Ctrl+Enter", mark)
    finally:
        run.close()


def main():
    for tool in ("Xvfb", "openbox", "xdotool", "dbus-daemon", "/usr/libexec/at-spi-bus-launcher", "/usr/bin/orca"):
        if not shutil.which(tool):
            print(f"screen reader: {tool} is missing (scripts/packages.sh installs it)", file=sys.stderr)
            return 1
    display = rd.Display(1280, 800)
    bus = a11y.Bus(display)
    reader = a11y.Reader()
    orca = None
    scenarios = [
        ("by keys: the editor's line, the check, the upload, a step and the console said", scenario_program),
        ("the failed line's advice said with the check, and on F3", scenario_advice),
        ("the monitor said one cell at a time", scenario_monitor),
        ("the link lost and back said", scenario_link),
        ("a lesson task opened and checked by keys, its verdict said", scenario_task),
        ("the run key's check, upload and start said", scenario_run_key),
    ]
    only = os.environ.get("QUORVEL_DESKTOP_ONLY")
    if only:
        scenarios = [(name, run) for name, run in scenarios if only in name]
    failed = 0
    try:
        orca = Orca(display)
        for name, scenario in scenarios:
            try:
                scenario(display, reader, orca)
                print(f"screen reader: ok: {name}")
            except Failure as failure:
                failed += 1
                print(f"screen reader: FAILED: {name}: {failure}", file=sys.stderr)
    finally:
        if orca:
            orca.close()
        bus.close()
        display.close()
    print(f"screen reader: {len(scenarios) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

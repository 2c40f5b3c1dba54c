#!/usr/bin/env python3
"""The program on a real X server, as a user meets it: Xvfb with the openbox window manager, real key
input through XTEST (xdotool without --window), and quorvel-board with its frame trace as the judge of
what a key did.

    tests/desktop/real_display.py BUILD_DIR

Each scenario runs on a display of its own and prints one line; the first failure ends the run with a
non-zero exit and says what was seen."""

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
        found = self.run(["xdotool", "search", "--onlyvisible", "--classname", "quorvel"], check_=False)
        result = []
        for wid in found.stdout.split():
            info = dict(line.strip().split(":", 1) for line in
                        self.run(["xwininfo", "-id", wid]).stdout.splitlines() if ":" in line and "Window id" not in line)
            name = self.run(["xdotool", "getwindowname", wid], check_=False).stdout.rstrip("\n")
            extents = self.run(["xprop", "-id", wid, "_NET_FRAME_EXTENTS"], check_=False).stdout
            left = right = top = bottom = 0
            if "=" in extents:
                left, right, top, bottom = (int(v) for v in extents.split("=", 1)[1].split(","))
            x, y = int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"])
            w, h = int(info["Width"]), int(info["Height"])
            result.append((name, (x - left, y - top, w + left + right, h + top + bottom)))
        return result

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


def on_screen(display):
    width, height = display.size
    for name, (x, y, w, h) in display.windows():
        check(x >= 0 and y >= 0 and x + w <= width and y + h <= height,
              f"{name!r} at {x},{y} {w}x{h} is not wholly on the {width}x{height} screen")


def codes(frames):
    return [f[2] for f in frames]


def scenario_keys(folder):
    """Held keys, focus after the help windows, titles: against quorvel-board on a 1280x800 screen."""
    display = Display(1280, 800)
    board = Board(folder)
    program = None
    try:
        program = Program(display, folder, board.device)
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
    finally:
        if program:
            program.close()
        board.close()
        display.close()


def scenario_teaching(folder):
    """Run control and the timeline on their keys, held or pressed; the console's history on Up."""
    display = Display(1280, 800)
    board = Board(folder)
    program = None
    try:
        program = Program(display, folder, board.device)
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
    finally:
        if program:
            program.close()
        board.close()
        display.close()


def scenario_screen(folder, width, height):
    """The virtual board's window at the left and the help window at the right, on a small screen."""
    display = Display(width, height)
    program = None
    try:
        program = Program(display, folder, "VIRTUAL")
        wait_for(lambda: BOARD_TITLE in display.titles(), 15, "the virtual board's window")
        display.key("F1")
        wait_for(lambda: HELP_TITLE in display.titles(), 5, "the command help")
        time.sleep(2.5)  # a docking round or two
        on_screen(display)
        display.shot(os.path.join(folder, f"screen-{width}x{height}.png"))
    finally:
        if program:
            program.close()
        display.close()


def main():
    for tool in ("Xvfb", "openbox", "xdotool", "xprop", "xmodmap", "xdpyinfo"):
        if not shutil.which(tool):
            print(f"real display: {tool} is missing (scripts/packages.sh installs it)", file=sys.stderr)
            return 1
    scenarios = [
        ("held F8 and F5, focus after F1 and F10, titles (1280x800)", lambda f: scenario_keys(f)),
        ("run control, timeline and console history on their keys (1280x800)", lambda f: scenario_teaching(f)),
        ("windows on a 1280x800 screen", lambda f: scenario_screen(f, 1280, 800)),
        ("windows on a 1024x768 screen", lambda f: scenario_screen(f, 1024, 768)),
    ]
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

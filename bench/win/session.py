"""The Wine session the bench measures in: a virtual display, a copy of the prepared Wine prefix,
a wineserver that stays up and a keeper program, and the few things every measurement does in it
(start a program, wait for its bar, stop it, move the pointer).
"""
import os
import pathlib
import signal
import subprocess
import sys
import time

from bench.shared import x11
from bench.shared.skin import AWAY, BAR_H, BAR_W, BAR_X, SAMPLE_POINTS, background_colours
from tests.support import winenv

# The default skin and settings.ini, as the bar uses them (the top is the Windows bench's own).
BAR_Y = 0

# The 64-bit loader itself, as the `wine` wrapper runs it when it is the only one installed. With
# Debian's wine32 installed as well, the wrapper starts the 32-bit loader, which runs a 64-bit
# program in a second process: the process the bench started would not be the one it measures.
WINE64 = "/usr/lib/wine/wine64"
WINE = WINE64 if os.access(WINE64, os.X_OK) else "wine"


def windows_path(path):
    return "Z:" + str(pathlib.Path(path).resolve()).replace("/", "\\")


def twin_roles(count, k):
    """The roles of `count` twin sessions in round k: brivel and the floor in turn, and nothing
    ("background") in the last. Each round shifts them one session on, so that over `count`
    rounds every session takes every role equally often."""
    order = ["brivel", "floor"] * ((count - 1) // 2) + ["background"]
    return [order[(j - k) % count] for j in range(count)]


class Program:
    """A program measured. `look`, for a bar whose skin is not the default one: the points of its
    background (bar coordinates) and their colours, which show that it is on the screen."""

    def __init__(self, name, exe, args, window_class, look=None):
        self.name, self.exe, self.args, self.window_class = name, pathlib.Path(exe), list(args), window_class
        self.look = look

    def at(self, x, y):
        """The same floor with its window's top-left corner at x, y (its last two arguments)."""
        return Program(self.name, self.exe, self.args[:-2] + [str(x), str(y)], self.window_class,
                       self.look)


class Session:
    """One Wine session on a virtual display of its own. Use as a context manager."""

    def __init__(self, base, build, log, bar_size=(BAR_W, BAR_H)):
        """bar_size: the size of the window the programs show (the skin's at scale 1)."""
        self.base, self.build, self.log = base, build, log
        self.bar_size = bar_size
        self.wine = None
        self.server = self.keeper = self.watch = self.x = None

    def __enter__(self):
        self.wine = winenv.Session(self.base).__enter__()
        try:
            self._start()
        except BaseException:
            self.__exit__(*sys.exc_info())
            raise
        return self

    def _start(self):
        env = self.wine.env
        if WINE == WINE64:
            env["WINELOADER"] = WINE64
        self.server = subprocess.Popen(["wineserver", "-f", "-p"], env=env)
        deadline = time.monotonic() + 30
        while True:
            try:
                if "socket" in os.listdir(os.readlink(f"/proc/{self.server.pid}/cwd")):
                    break
            except OSError:
                pass
            if time.monotonic() > deadline or self.server.poll() is not None:
                raise RuntimeError("the persistent wineserver did not start")
            time.sleep(0.01)
        # The keeper: a small Windows program that stays running, and the memory probe.
        self.keeper = subprocess.Popen([WINE, str(self.build / "bench" / "probe.exe")], env=env,
                                       stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                       stderr=subprocess.DEVNULL, text=True, bufsize=1)
        answer = self.ask("mem brivelNoSuchWindow")
        if answer != "none":
            raise RuntimeError(f"the probe does not answer ({answer!r}, exit {self.keeper.poll()})")
        if self.server.poll() is not None:
            raise RuntimeError("a second wineserver took over")
        self.watch = x11.Watcher(self.wine.display)
        self.x = x11.Display(self.wine.display)
        self.x.move_verified(*AWAY)
        self.expected = background_colours(self.build / "skins" / "default" / "bg.bmp")
        self.screen_points = [(BAR_X + x, BAR_Y + y) for x, y in SAMPLE_POINTS]

    def __exit__(self, *exc):
        if self.keeper:
            try:
                self.ask("quit")
                self.keeper.wait(timeout=30)
            except Exception:
                self.keeper.kill()
                self.keeper.wait()
        for connection in (self.watch, self.x):
            if connection:
                connection.close()
        self.wine.__exit__(*exc)
        if self.server:
            self.server.wait(timeout=60)
        return False

    @property
    def display(self):
        return self.wine.display

    @property
    def prefix(self):
        return self.wine.prefix

    @property
    def dir(self):
        return self.wine.dir

    @property
    def env(self):
        return self.wine.env

    @property
    def server_pid(self):
        return self.server.pid

    @property
    def xvfb_pid(self):
        return self.wine.xvfb.pid

    def ask(self, line):
        self.keeper.stdin.write(line + "\n")
        self.keeper.stdin.flush()
        return self.keeper.stdout.readline().strip()

    def spawn(self, program, debug=None, stderr=None):
        env = dict(self.env)
        if debug:
            env["WINEDEBUG"] = debug
        self.watch.pump()
        t0 = time.monotonic()
        proc = subprocess.Popen([WINE, str(program.exe)] + program.args, cwd=str(program.exe.parent),
                                env=env, stdout=subprocess.DEVNULL, stderr=stderr or subprocess.DEVNULL)
        return proc, t0

    @staticmethod
    def check_runs(proc, program):
        """Fails unless the process started is the program itself, the process whose figures the
        bench reads (Wine shows the Windows command line as the process's)."""
        try:
            command = pathlib.Path(f"/proc/{proc.pid}/cmdline").read_bytes().decode(errors="replace")
        except OSError:
            command = ""
        if program.exe.name.lower() not in command.lower():
            raise RuntimeError(f"{program.name} does not run in the process started for it "
                               f"({command.split(chr(0))[0]!r}): its figures would be another's")

    def bar_window(self, left=None):
        """A mapped window of the bar's size (with its left edge at `left`, if given)."""
        found = [w for w in self.watch.mapped_with_size(*self.bar_size)
                 if left is None or self.watch.geometry[w][0] == left]
        return found[0] if found else None

    def wait_mapped(self, proc, timeout=60, left=None):
        deadline = time.monotonic() + timeout
        while self.bar_window(left) is None:
            if proc.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("the program did not show its window")
            self.watch.pump(0.01)

    def bar_visible(self, program=None):
        """Whether a bar's window is mapped and the background's pixels are on the screen (those of
        the program's own look, if it has one; else the default skin's)."""
        if program is not None and program.look:
            points, expected = program.look
            points = [(BAR_X + x, BAR_Y + y) for x, y in points]
        else:
            points, expected = self.screen_points, self.expected
        return self.bar_window() is not None and self.x.pixels(BAR_X, BAR_Y, points) == expected

    def wait_visible(self, proc, timeout=60, program=None):
        """Time the bar is on the screen: its window mapped and its background's pixels there."""
        deadline = time.monotonic() + timeout
        while True:
            self.watch.pump(0.0005)
            if self.bar_visible(program):
                return time.monotonic()
            if proc.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("the program did not show its bar")

    def bar_top(self, left=None):
        w = self.bar_window(left)
        return self.watch.geometry[w][1] if w is not None else None

    def wait_top(self, top, timeout, left=None):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.watch.pump(0.01)
            if self.bar_top(left) == top:
                return True
        return False

    def idle(self, seconds):
        """Waits, keeping up with the window events."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.watch.pump(min(0.05, max(0.0, deadline - time.monotonic())))

    def stop(self, *procs, linger=0.2):
        for proc in procs:
            if proc.poll() is None:
                os.kill(proc.pid, signal.SIGKILL)
        for proc in procs:
            proc.wait()
        deadline = time.monotonic() + 30
        while self.bar_window() is not None and time.monotonic() < deadline:
            self.watch.pump(0.01)
        time.sleep(linger)  # the server finishes with the process



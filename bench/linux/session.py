"""The session a Linux bench run happens in: its own Xvfb and the private session bus it was started
under."""
import os
import pathlib
import select
import shutil
import signal
import subprocess
import tempfile
import time

from bench.shared import x11
from bench.shared.posix import bus_daemon_pid, isolated

SCREEN = "1024x768x24"


# ---- the session --------------------------------------------------------------------------------

class Session:
    """One Xvfb display for the whole run, on the private session bus the harness runs under."""

    def __init__(self):
        if os.environ.get("BRIVEL_BENCH_BUS") != "1":
            raise RuntimeError("run the harness under dbus-run-session (bench.py does so itself)")
        self.work = pathlib.Path(tempfile.mkdtemp(prefix="brivel-bench-"))
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", SCREEN, "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            ready, _, _ = select.select([pipe], [], [], 30)
            number = pipe.readline().strip() if ready else ""
        if not number:
            self.close()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.pop("XAUTHORITY", None)
        # Every place a bar looks for settings and skins is the run's own: the machine's installed
        # brivel and the user's settings are never measured. A program names its settings folder.
        self.env.update(isolated(self.work))
        self.bus_pid = bus_daemon_pid()
        self.watch = x11.Watcher(self.display)
        self.x = x11.Display(self.display)

    def close(self):
        for name in ("watch", "x"):
            if getattr(self, name, None):
                getattr(self, name).close()
        if self.xvfb.poll() is None:
            self.xvfb.terminate()
            self.xvfb.wait(timeout=30)
        shutil.rmtree(self.work, ignore_errors=True)

    def spawn(self, program, stdout=subprocess.DEVNULL):
        env = dict(self.env, **program.env)
        self.watch.pump()
        t0 = time.monotonic()
        proc = subprocess.Popen(program.argv, env=env, stdout=stdout, stderr=subprocess.DEVNULL)
        return proc, t0

    def window(self, size):
        found = self.watch.mapped_with_size(*size)
        return found[0] if found else None

    def wait_mapped(self, proc, size, timeout=30):
        """The time (monotonic) the watcher read the MapNotify of the program's window."""
        deadline = time.monotonic() + timeout
        while True:
            for t, kind, w, geometry in self.watch.pump(0.05):
                if kind == x11.MAP_NOTIFY and geometry[2:] == tuple(size):
                    return t
            if self.window(size) is not None:
                return time.monotonic()
            if proc.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError(f"{proc.args[0]} did not map its window")

    def wait_pixels(self, proc, points, expected, timeout=30):
        """The time the screen shows the expected colours at the points (polled every 0.5 ms)."""
        deadline = time.monotonic() + timeout
        while True:
            if self.x.pixels(min(x for x, _ in points), min(y for _, y in points), points) == expected:
                return time.monotonic()
            if proc.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError(f"{proc.args[0]} did not show its picture")
            self.watch.pump(0.0005)

    def top(self, size):
        w = self.window(size)
        return self.watch.geometry[w][1] if w is not None else None

    def wait_top(self, size, top, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.watch.pump(0.01)
            if self.top(size) == top:
                return True
        return False

    def idle(self, seconds):
        """Waits, keeping up with the window events."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.watch.pump(min(0.05, max(0.0, deadline - time.monotonic())))

    def stop(self, proc, size):
        if proc.poll() is None:
            os.kill(proc.pid, signal.SIGKILL)
        proc.wait()
        deadline = time.monotonic() + 10
        while self.window(size) is not None and time.monotonic() < deadline:
            self.watch.pump(0.01)
        time.sleep(0.1)  # the server finishes with the client

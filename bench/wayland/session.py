"""The session a Wayland bench run happens in: one headless sway for the whole run, started by the
tests' own harness (tests/wayland/wayland_desk.py), the private session bus the bench was started
under, the screencopy probe that sees the screen and the tests' virtual pointer."""
import json
import os
import pathlib
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from bench.shared.posix import bus_daemon_pid, isolated
from bench.shared.repo import ROOT

sys.path.insert(0, str(ROOT / "tests" / "wayland"))
import wayland_desk  # noqa: E402

SCREEN = (1024, 768)
# The headless output's refresh. sway draws a frame at most once a refresh period after the last, so
# at the default 60 Hz a surface would wait up to 17 ms for the frame that shows it, and the probe's
# own captures (each waits for a frame) would hold the next frame back as much: the launch figure
# would be the frame clock's, not the program's. At 1000 Hz a frame follows a commit within 1 ms.
REFRESH_HZ = 1000
# The headless output's frame timer ticks at its refresh whether anything changed or not (wlroots
# 0.15), so for the CPU figures it runs at the usual 60 Hz: at 1000 Hz sway alone makes a thousand
# context switches a second, noise that would bury a program's share of sway's work.
IDLE_REFRESH_HZ = 60
# What the run must not inherit of the developer's session: a compositor, a display, places.
FOREIGN = ("XDG_", "LC_", "LANG", "WAYLAND_", "DISPLAY", "SWAYSOCK", "WLR_", "BRIVEL_")


def colour(text):
    """(r, g, b) of the probe's RRGGBB."""
    return int(text[0:2], 16), int(text[2:4], 16), int(text[4:6], 16)


class Probe:
    """The screencopy probe (bench/wayland/probe.cpp): one connection to sway for the whole run,
    asked one line at a time."""

    def __init__(self, path, env):
        self.proc = subprocess.Popen([str(path)], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     text=True)
        if self._line(30) != "ready":
            self.close()
            raise RuntimeError(f"{path} did not start")

    def _line(self, timeout):
        ready, _, _ = select.select([self.proc.stdout], [], [], timeout)
        if not ready:
            raise RuntimeError("the probe did not answer")
        return self.proc.stdout.readline().strip()

    def ask(self, line, timeout):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        return self._line(timeout)

    def shown(self, points, colours, timeout=30):
        """Captures until every point shows its colour: (the time of the frame that did, as
        time.monotonic; the number of captures), or None once `timeout` s have passed."""
        wanted = " ".join(f"{x} {y} {r:02X}{g:02X}{b:02X}" for (x, y), (r, g, b) in zip(points, colours))
        answer = self.ask(f"shown {int(timeout * 1000)} {wanted}", timeout + 10).split()
        if answer[0] == "timeout":
            return None
        if answer[0] != "ok":
            raise RuntimeError(f"the probe answered {' '.join(answer)}")
        frame, seen = int(answer[1]) / 1e9, int(answer[2]) / 1e9
        # The frame's time is the compositor's presentation clock: CLOCK_MONOTONIC on wlroots, as
        # time.monotonic is. A frame "seen" before it was made, or long after, would say otherwise.
        if not 0 <= seen - frame < 1.0:
            raise RuntimeError(f"the frame's time {frame:.6f} is not on CLOCK_MONOTONIC (seen {seen:.6f})")
        return frame, int(answer[3])

    def track(self, seconds, x, y0, y1, start):
        """The column x, rows y0..y1, frame after frame for `seconds`, calling start() once the probe
        is at it: start()'s result, and (time of the frame, its colours) for the first frame and
        each that differed from the one before."""
        self.proc.stdin.write(f"track {int(seconds * 1000)} {x} {y0} {y1}\n")
        self.proc.stdin.flush()
        started = start()
        answer = self._line(seconds + 30).split("; ")
        if not answer[0].startswith("track "):
            raise RuntimeError(f"the probe answered {answer[0]}")
        frames = []
        for frame in answer[1:]:
            words = frame.split()
            frames.append((int(words[0]) / 1e9, [colour(c) for c in words[1:]]))
        return started, frames

    def read(self, points):
        answer = self.ask("read " + " ".join(f"{x} {y}" for x, y in points), 30).split()
        if answer[0] != "colours":
            raise RuntimeError(f"the probe answered {' '.join(answer)}")
        return [colour(c) for c in answer[1:]]

    def close(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.kill(self.proc.pid, signal.SIGKILL)
                self.proc.wait()
        self.proc.stdout.close()


class Session:
    """One headless sway for the whole run, on the private session bus the harness runs under."""

    def __init__(self, probe, pointer, scale=1):
        if os.environ.get("BRIVEL_BENCH_BUS") != "1":
            raise RuntimeError("run the harness under dbus-run-session (bench.py does so itself)")
        self.sway = self.probe = self.pointer = None
        self.work = pathlib.Path(tempfile.mkdtemp(prefix="brivel-bench-wayland-"))
        # The output's scale: its mode is SCREEN times it, its logical size SCREEN, which the places
        # the pointer is moved to and the probe's points are counted in.
        self.scale = scale
        try:
            self.sway = wayland_desk.Sway(SCREEN)
            self.sway_pid = self.sway.process.pid  # setpriv execs sway: the process is sway itself
            self.env = {k: v for k, v in os.environ.items() if not k.startswith(FOREIGN)}
            self.env.update(self.sway.env)
            self.env.update(isolated(self.work))
            self.set_refresh(REFRESH_HZ)
            self.probe = Probe(probe, self.env)
            os.environ["BRIVEL_WL_POINTER"] = str(pointer)  # where the tests' harness finds it
            self.pointer = wayland_desk.Pointer(self.env)
            self.pointer.send(f"extent {SCREEN[0]} {SCREEN[1]}")
            self.bus_pid = bus_daemon_pid()
        except BaseException:
            self.close()
            raise

    def set_refresh(self, hz):
        sockets = list(pathlib.Path(self.sway.env["XDG_RUNTIME_DIR"]).glob("sway-ipc.*.sock"))
        if len(sockets) != 1:
            raise RuntimeError(f"sway's IPC socket: {sockets}")
        swaymsg = ["swaymsg", "-s", str(sockets[0])]
        w, h = SCREEN[0] * self.scale, SCREEN[1] * self.scale
        subprocess.run(swaymsg + ["--", "output", "HEADLESS-1", "mode", "--custom", f"{w}x{h}@{hz}Hz",
                                  "scale", str(self.scale)], capture_output=True, check=True, timeout=30)
        deadline = time.monotonic() + 10
        while True:
            outputs = json.loads(subprocess.run(swaymsg + ["-r", "-t", "get_outputs"], capture_output=True,
                                                check=True, timeout=30).stdout)
            modes = [dict(o.get("current_mode", {}), scale=o.get("scale")) for o in outputs]
            if modes == [{"width": w, "height": h, "refresh": hz * 1000, "scale": self.scale}]:
                self.refresh = hz
                return
            if time.monotonic() > deadline:
                raise RuntimeError(f"sway's output did not take {w}x{h} at {hz} Hz: {modes}")
            time.sleep(0.05)

    def close(self):
        for part in (self.pointer, self.probe, self.sway):
            if part is not None:
                try:
                    part.close()
                except Exception as e:  # the rest is still closed
                    print(f"closing the session: {e}", file=sys.stderr)
        shutil.rmtree(self.work, ignore_errors=True)

    # ---- the pointer -----------------------------------------------------------------------------

    def move(self, x, y):
        self.pointer.send(f"move {x} {y}")

    def button(self, press):
        self.pointer.send(("down" if press else "up") + " 1")

    def release_now(self):
        """Sends the release of button 1 without waiting for its answer (answered(), later): the
        time before it was sent."""
        t0 = time.monotonic()
        self.pointer.process.stdin.write("up 1\n")
        self.pointer.process.stdin.flush()
        return t0

    def answered(self):
        answer = self.pointer.process.stdout.readline().strip()
        if answer != "ok":
            raise RuntimeError(f"the virtual pointer answered {answer!r}")

    # ---- programs --------------------------------------------------------------------------------

    def spawn(self, program):
        env = dict(self.env, **program.env)
        t0 = time.monotonic()
        proc = subprocess.Popen(program.argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        return proc, t0

    def idle(self, seconds):
        if seconds > 0:
            time.sleep(seconds)

    def stop(self, proc, points, colours, timeout=10):
        """Kills the program and waits for the screen to show the desktop at the points again."""
        if proc.poll() is None:
            os.kill(proc.pid, signal.SIGKILL)
        proc.wait()
        proc.stderr.close()
        if self.probe.shown(points, colours, timeout) is None:
            raise RuntimeError(f"{proc.args[0]}'s surface stayed on the screen")

#!/usr/bin/env python3
"""brivel against the floors, under Wine on a virtual display of its own.

Every figure is measured on brivel and on its floor in alternating runs, in one Wine session with
a persistent wineserver and a keeper program, so Wine's own start-up lands on neither side. The
table goes to stdout and to bench/results.md (or --out).
"""
import argparse
import collections
import datetime
import os
import pathlib
import platform
import re
import signal
import statistics
import subprocess
import sys
import threading
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "support"))
sys.path.insert(0, str(ROOT / "bench"))
import winenv  # noqa: E402
import xlib  # noqa: E402

# The default skin and settings.ini, as the bar uses them.
BAR_X, BAR_Y, BAR_W, BAR_H = 400, 0, 200, 28
HANDLE, PADDING = 4, 8
HIDDEN_TOP = HANDLE - BAR_H  # -24
# Points of the background that no button covers (bar coordinates).
SAMPLE_POINTS = [(10, 1), (100, 25), (190, 13), (5, 25)]
ON_BAR = (BAR_X + 190, 14)          # on the background, right of the buttons
ON_STRIP = (BAR_X + 190, 2)         # over the strip a hidden bar leaves
ON_PREV = (BAR_X + 23 + 13, 2 + 10)  # the middle of the first button's frame
AWAY = (700, 500)
# The moving pointer stays near the bar but out of its margin and off every window, so neither
# program gets mouse messages: x 350..650, y 30..70.
MOVE_BOX = (350, 30, 650, 70)

SWP_NOMOVE = 0x2
ALLOCATION = re.compile(r"alloc|free|^new|^delete|^_?Znw|^_?Zdl", re.I)
LOOP_CALLS = {"GetMessageA", "GetMessageW", "TranslateMessage", "DispatchMessageA", "DispatchMessageW"}


def read_bmp(path):
    """(width, height, rows) of an uncompressed 24-bit BMP; rows[y][x] = (r, g, b), y = 0 on top."""
    data = pathlib.Path(path).read_bytes()
    offset = int.from_bytes(data[10:14], "little")
    width = int.from_bytes(data[18:22], "little", signed=True)
    height = int.from_bytes(data[22:26], "little", signed=True)
    bpp = int.from_bytes(data[28:30], "little")
    if bpp != 24:
        raise ValueError(f"{path}: {bpp} bits per pixel, expected 24")
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        row = y if height < 0 else abs(height) - 1 - y
        base = offset + row * stride
        rows.append([(data[base + 3 * x + 2], data[base + 3 * x + 1], data[base + 3 * x]) for x in range(width)])
    return width, abs(height), rows


def windows_path(path):
    return "Z:" + str(pathlib.Path(path).resolve()).replace("/", "\\")


def median_min_max(values):
    if not values:
        return None
    return statistics.median(values), min(values), max(values)


class Program:
    def __init__(self, name, exe, args, window_class):
        self.name, self.exe, self.args, self.window_class = name, pathlib.Path(exe), list(args), window_class


# ---- process figures from /proc -----------------------------------------------------------------

def rss_anon_kib(pid):
    for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("RssAnon:"):
            return int(line.split()[1])
    return None


def task_counters(pid):
    """{tid: (cpu ns, context switches)} for the threads of a process."""
    out = {}
    try:
        tids = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return out
    for tid in tids:
        try:
            cpu = int(pathlib.Path(f"/proc/{pid}/task/{tid}/schedstat").read_text().split()[0])
            switches = 0
            for line in pathlib.Path(f"/proc/{pid}/task/{tid}/status").read_text().splitlines():
                if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
                    switches += int(line.split()[1])
            out[(pid, tid)] = (cpu, switches)
        except OSError:
            pass
    return out


def session_wine_pids(prefix):
    """Every process of this Wine prefix (services, explorer, the keeper, the program)."""
    wanted = b"WINEPREFIX=" + str(prefix).encode() + b"\0"
    pids = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if wanted in pathlib.Path(f"/proc/{entry}/environ").read_bytes():
                    pids.append(int(entry))
            except OSError:
                pass
    return pids


# ---- relay traces -------------------------------------------------------------------------------

TRACE_LINE = re.compile(r"^(\d+\.\d+):([0-9a-f]+):(Call|Ret ) (.*)$")
WINDOW_PROC = re.compile(r"window proc ([0-9A-Fa-f]+) \(hwnd=([0-9A-Fa-f]+),msg=([^,]+),wp=([0-9a-fA-F]+),")
API_CALL = re.compile(r"^([\w.\-]+)\.(\w+)\((.*)\) ret=([0-9a-fA-F]+)$")
LOADED = re.compile(r'Loaded L"(.*?)" at ([0-9A-Fa-f]+): native')


def int32(text):
    value = int(text, 16) & 0xFFFFFFFF
    return value - (1 << 32) if value & 0x80000000 else value


class Trace:
    """A relay trace of one program: its calls into system DLLs (return address inside the exe)
    and the window messages it handled, with their times (ms resolution)."""

    def __init__(self, path, exe_name, image_size):
        self.ticks = []     # completed WM_TIMER frames at the top level: dict t, wp, hwnd, calls, nested
        self.top = []       # everything else at the top level, in order: ("call", t, fn, args) / ("msg", t, msg)
        base = None
        stack = []
        with open(path, errors="replace") as f:
            for line in f:
                if base is None:
                    m = LOADED.search(line)
                    if m and m.group(1).lower().endswith(exe_name.lower()):
                        base = int(m.group(2), 16)
                    continue
                m = TRACE_LINE.match(line)
                if not m:
                    continue
                t, _, kind, rest = float(m.group(1)), m.group(2), m.group(3), m.group(4)
                if rest.startswith("window proc") or rest.startswith(" window proc"):
                    w = WINDOW_PROC.search(rest)
                    if not w:
                        continue
                    if kind == "Call":
                        stack.append({"t": t, "msg": w.group(3), "wp": int(w.group(4), 16),
                                      "hwnd": int(w.group(2), 16), "calls": [], "nested": []})
                    elif stack:
                        frame = stack.pop()
                        frame["end"] = t
                        if stack:
                            stack[0]["nested"].append(frame["msg"])
                            stack[0]["calls"].extend(frame["calls"])
                        elif frame["msg"] == "WM_TIMER":
                            self.ticks.append(frame)
                        else:
                            self.top.append(("msg", frame["t"], frame["msg"], frame))
                    continue
                if kind != "Call":
                    continue
                a = API_CALL.match(rest)
                if not a:
                    continue
                ret = int(a.group(4), 16)
                if not (base <= ret < base + image_size):
                    continue
                call = (t, a.group(1).split(".")[-1].lower(), a.group(2), a.group(3))
                if stack:
                    stack[-1]["calls"].append(call)
                else:
                    self.top.append(("call",) + call)
        self.loaded = base is not None

    def poll_ticks(self):
        """The ticks that read the pointer: the poll timer's."""
        ids = collections.Counter(k["wp"] for k in self.ticks if any(c[2] == "GetCursorPos" for c in k["calls"]))
        if not ids:
            return []
        poll_id = ids.most_common(1)[0][0]
        return [k for k in self.ticks if k["wp"] == poll_id]

    def rate(self, window_s):
        """Poll ticks per second: GetCursorPos calls in the last window_s seconds of the trace."""
        ticks = self.poll_ticks()
        if not ticks:
            return 0.0
        end = ticks[-1]["t"]
        count = sum(1 for k in ticks if k["t"] > end - window_s + 1e-9)
        return count / window_s

    def period(self, skip_s=1.0):
        ticks = self.poll_ticks()
        ticks = [k for k in ticks if k["t"] >= ticks[0]["t"] + skip_s] if ticks else []
        if len(ticks) < 10:
            return None
        return (ticks[-1]["t"] - ticks[0]["t"]) / (len(ticks) - 1)

    def steady(self, count):
        """What the program did over its last `count` poll ticks (before the trace was cut)."""
        ticks = self.poll_ticks()[:-1][-count:]  # the very last may have been cut short
        if len(ticks) < count:
            return None
        start, end = ticks[0]["t"], ticks[-1]["end"]
        handler = collections.Counter()
        signatures = collections.Counter()
        for k in ticks:
            names = tuple(c[2] for c in k["calls"])
            signatures[names] += 1
            handler.update(names)
            for nested in k["nested"]:
                handler["(message " + nested + ")"] += 1
        others = collections.Counter()
        loop = collections.Counter()
        for item in self.top:
            if not (start <= item[1] <= end):
                continue
            if item[0] == "msg":
                others["(message " + item[2] + ")"] += 1
                others.update(c[2] for c in item[3]["calls"])
            elif item[3] in LOOP_CALLS:
                loop[item[3]] += 1
            else:
                others[item[3]] += 1
        for k in self.ticks:  # other timers firing in the window
            if start <= k["t"] <= end and k not in ticks:
                others[f"(WM_TIMER {k['wp']})"] += 1
                others.update(c[2] for c in k["calls"])
        all_calls = list(handler) + list(others)
        return {
            "ticks": len(ticks),
            "handler": handler,
            "signatures": signatures,
            "others": others,
            "loop": loop,
            "gdi": sorted({c[2] for k in ticks for c in k["calls"] if c[1].startswith("gdi32")}),
            "alloc": sorted({n for n in all_calls if ALLOCATION.search(n)}),
        }

    def moves(self, hwnd=None):
        """SetWindowPos calls that move the bar: (time, y, the timer id of the tick)."""
        out = []
        for k in self.ticks:
            for c in k["calls"]:
                if c[2] != "SetWindowPos":
                    continue
                args = c[3].split(",")
                if len(args) < 7 or int(args[6], 16) & SWP_NOMOVE:
                    continue
                if hwnd is not None and int(args[0], 16) != hwnd:
                    continue
                out.append((c[0], int32(args[3]), k["wp"]))
        return out

    def timer_starts(self):
        """SetTimer calls made in ticks: (time, timer id)."""
        out = []
        for k in self.ticks:
            for c in k["calls"]:
                if c[2] == "SetTimer":
                    args = c[3].split(",")
                    out.append((c[0], int(args[1], 16) if len(args) > 1 else None))
        return out


# ---- the session --------------------------------------------------------------------------------

class Bench:
    def __init__(self, session, build, log):
        self.s = session
        self.build = build
        self.log = log
        self.server = subprocess.Popen(["wineserver", "-f", "-p"], env=session.env)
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
        self.keeper = subprocess.Popen(["wine", str(build / "bench" / "probe.exe")], env=session.env,
                                       stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                       text=True, bufsize=1)
        if self.ask("mem brivelNoSuchWindow") != "none":
            raise RuntimeError("the probe does not answer")
        if self.server.poll() is not None:
            raise RuntimeError("a second wineserver took over")
        self.watch = xlib.Watcher(session.display)
        self.x = xlib.Display(session.display)
        self.x.move_verified(*AWAY)
        width, height, rows = read_bmp(build / "skins" / "default" / "bg.bmp")
        if (width, height) != (BAR_W, BAR_H):
            raise RuntimeError(f"the default skin is {width}x{height}, the bench expects {BAR_W}x{BAR_H}")
        self.expected = [rows[y][x] for x, y in SAMPLE_POINTS]
        self.screen_points = [(BAR_X + x, BAR_Y + y) for x, y in SAMPLE_POINTS]
        # Programs that settle down before the first measurement.
        self.server_pid = self.server.pid
        self.xvfb_pid = session.xvfb.pid

    def ask(self, line):
        self.keeper.stdin.write(line + "\n")
        self.keeper.stdin.flush()
        return self.keeper.stdout.readline().strip()

    def close(self):
        try:
            self.ask("quit")
            self.keeper.wait(timeout=30)
        except Exception:
            self.keeper.kill()
        self.watch.close()
        self.x.close()

    def spawn(self, program, debug=None, stderr=None):
        env = dict(self.s.env)
        if debug:
            env["WINEDEBUG"] = debug
        self.watch.pump()
        t0 = time.monotonic()
        proc = subprocess.Popen(["wine", str(program.exe)] + program.args, cwd=str(program.exe.parent), env=env,
                                stdout=subprocess.DEVNULL, stderr=stderr or subprocess.DEVNULL)
        return proc, t0

    def bar_window(self):
        found = self.watch.mapped_with_size(BAR_W, BAR_H)
        return found[0] if found else None

    def wait_mapped(self, proc, timeout=60):
        deadline = time.monotonic() + timeout
        while self.bar_window() is None:
            if proc.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("the program did not show its window")
            self.watch.pump(0.01)

    def wait_visible(self, proc, timeout=60):
        """Time the bar is on the screen: its window mapped and its background's pixels there."""
        deadline = time.monotonic() + timeout
        while True:
            self.watch.pump(0.0005)
            if self.bar_window() is not None and self.x.pixels(BAR_X, BAR_Y, self.screen_points) == self.expected:
                return time.monotonic()
            if proc.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("the program did not show its bar")

    def bar_top(self):
        w = self.bar_window()
        return self.watch.geometry[w][1] if w is not None else None

    def wait_top(self, top, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.watch.pump(0.01)
            if self.bar_top() == top:
                return True
        return False

    def idle(self, seconds):
        """Waits, keeping up with the window events."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.watch.pump(min(0.05, max(0.0, deadline - time.monotonic())))

    def stop(self, proc):
        if proc.poll() is None:
            os.kill(proc.pid, signal.SIGKILL)
        proc.wait()
        deadline = time.monotonic() + 30
        while self.bar_window() is not None and time.monotonic() < deadline:
            self.watch.pump(0.01)
        time.sleep(0.2)  # the server finishes with the process

    # ---- figures ------------------------------------------------------------------------------

    def launch(self, programs, pairs, warmup):
        """Start-up to visible, and memory 2 s after start."""
        self.x.move_verified(*ON_BAR)
        out = {p.name: {"start": [], "rss": [], "pagefile": []} for p in programs}
        for i in range(warmup + pairs):
            for program in programs:
                proc, t0 = self.spawn(program)
                visible = self.wait_visible(proc)
                self.idle(t0 + 2.0 - time.monotonic())
                rss = rss_anon_kib(proc.pid)
                answer = self.ask("mem " + program.window_class).split()
                self.stop(proc)
                if i < warmup:
                    continue
                out[program.name]["start"].append((visible - t0) * 1000)
                out[program.name]["rss"].append(rss)
                if answer and answer[0] == "pid":
                    out[program.name]["pagefile"].append(int(answer[answer.index("pagefile") + 1]) / 1024)
            self.log(f"  launch pair {i + 1 - warmup if i >= warmup else 'warm-up'} done")
        return out

    def sample(self, pids, seconds):
        """Per-second CPU (ms) and context switches summed over `pids`."""
        cpu, switches = [], []
        previous = {}
        for pid in pids:
            previous.update(task_counters(pid))
        next_at = time.monotonic()
        for _ in range(seconds):
            next_at += 1.0
            time.sleep(max(0.0, next_at - time.monotonic()))
            now = {}
            for pid in pids:
                now.update(task_counters(pid))
            d_cpu = d_sw = 0
            for key, (c, s) in now.items():
                pc, ps = previous.get(key, (0, 0))
                d_cpu += c - pc
                d_sw += s - ps
            cpu.append(d_cpu / 1e6)
            switches.append(d_sw)
            previous = now
        return cpu, switches

    def cpu(self, brivel, floor, seconds, block=5):
        """CPU and context switches per second, still and moving pointer, background removed.
        Measured in blocks of a few seconds, background, brivel, floor, background, brivel, floor,
        ..., so that a change in the machine's load over the run falls on both sides."""
        blocks = max(1, round(seconds / block))
        per = max(1, seconds // blocks)
        out = {}
        for scenario in ("still", "moving"):
            runs = {}
            for _ in range(blocks):
                for program in (None, brivel, floor):
                    name = program.name if program else "background"
                    run = runs.setdefault(name, {"cpu": [], "switches": [], "split": collections.Counter(),
                                                 "seconds": 0, "states": collections.Counter(), "moves": 0.0})
                    self.x.move_verified(*AWAY)
                    proc = None
                    if program:
                        proc, _ = self.spawn(program)
                        self.wait_mapped(proc)
                        if program is brivel:
                            run["states"]["hidden" if self.wait_top(HIDDEN_TOP, 10) else f"top {self.bar_top()}"] += 1
                    mover = Mover(self.s.display) if scenario == "moving" else None
                    self.idle(1.0)
                    parts = {"program": [proc.pid] if proc else [], "wineserver": [self.server_pid],
                             "X server": [self.xvfb_pid]}
                    counted = sum(parts.values(), [])
                    parts["other Wine processes (not counted)"] = [
                        p for p in session_wine_pids(self.s.prefix) if p not in counted]
                    before = {key: sum_counters(ps) for key, ps in parts.items()}
                    cpu, switches = self.sample(counted, per)
                    after = {key: sum_counters(ps) for key, ps in parts.items()}
                    if mover:
                        mover.stop()
                        run["moves"] = mover.moves / max(mover.elapsed, 1e-9)
                    if proc:
                        self.stop(proc)
                    run["cpu"] += cpu
                    run["switches"] += switches
                    run["seconds"] += per
                    for key in parts:
                        run["split"][key] += (after[key][0] - before[key][0]) / 1e6
            for name, run in runs.items():
                run["split"] = {key: v / run["seconds"] for key, v in run["split"].items()}
                run["state"] = ", ".join(f"{k} ×{v}" for k, v in run["states"].items())
                self.log(f"  cpu {scenario} {name}: {statistics.mean(run['cpu']):.1f} ms/s, "
                         f"{statistics.mean(run['switches']):.0f} switches/s {run['state']}")
            out[scenario] = runs
        return out

    def traced(self, program, pointer, settle, window, path):
        """A relay trace of `program` in a steady state, the pointer at `pointer`."""
        self.x.move_verified(*pointer)
        with open(path, "w") as err:
            proc, _ = self.spawn(program, debug="+timestamp,+loaddll,+relay", stderr=err)
            self.wait_mapped(proc)
            self.idle(settle + window + 0.3)
            top = self.bar_top()
            self.stop(proc)
        return top

    def traces(self, brivel, floor, pairs, steady_ticks, workdir):
        out = {p.name: {"shown": [], "hidden": [], "rate": [], "tops": {}} for p in (brivel, floor)}
        window = steady_ticks * 0.010 + 1.0
        for i in range(pairs):
            for program in (brivel, floor):
                for state, pointer in (("shown", ON_BAR), ("hidden", AWAY)):
                    path = workdir / f"trace-{program.exe.stem}-{state}-{i}.txt"
                    top = self.traced(program, pointer, 1.5, window, path)
                    trace = Trace(path, program.exe.name, image_size(program.exe))
                    steady = trace.steady(steady_ticks)
                    out[program.name][state].append(steady)
                    out[program.name]["rate"].append(trace.rate(3.0))
                    out[program.name]["tops"].setdefault(state, []).append(top)
                    if steady:
                        path.unlink()  # kept when it could not be read, to see why
                    self.log(f"  trace {program.name} {state}: {trace.rate(3.0):.1f} ticks/s, bar top {top}")
        return out

    def slides(self, brivel, runs, workdir):
        """One slide up and one down per run, from a relay trace of the timer calls, and from the
        window's moves as the X server saw them."""
        results = []
        for i in range(runs):
            path = workdir / f"trace-slide-{i}.txt"
            self.x.move_verified(*ON_BAR)
            with open(path, "w") as err:
                proc, _ = self.spawn(brivel, debug="+timestamp,+loaddll,+relay", stderr=err)
                self.wait_mapped(proc)
                self.idle(2.5)
                x_moves = []
                window = self.bar_window()
                for target in (AWAY, ON_STRIP):
                    self.watch.pump()
                    self.x.move_verified(*target)
                    deadline = time.monotonic() + 1.5
                    while time.monotonic() < deadline:
                        for ev in self.watch.pump(0.005):
                            if ev[1] == xlib.CONFIGURE_NOTIFY and ev[2] == window:
                                x_moves.append((ev[0], ev[3][1]))
                self.stop(proc)
            trace = Trace(path, brivel.exe.name, image_size(brivel.exe))
            path.unlink()
            results.append(analyse_slides(trace, x_moves))
            self.log(f"  slide run {i + 1}: {results[-1]}")
        return results

    def clicks(self, brivel, floor, player_exe, pairs, count, workdir):
        """Release of a button to the player's receipt of the command."""
        log = workdir / "player.log"
        log.write_text("")
        player = subprocess.Popen(["wine", str(player_exe), windows_path(log)], env=self.s.env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 60
        while "ready" not in log.read_text():
            if player.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("the stand-in player did not start")
            time.sleep(0.05)
        watch = xlib.FileWatch(log)
        out = {brivel.name: [], floor.name: []}
        commands = {brivel.name: collections.Counter(), floor.name: collections.Counter()}
        try:
            for i in range(pairs):
                for program in (brivel, floor):
                    self.x.move_verified(*ON_PREV)
                    proc, _ = self.spawn(program)
                    self.wait_visible(proc)
                    self.idle(0.5)
                    for _ in range(count):
                        lines_before = len(log.read_text().splitlines())
                        self.x.button(True)
                        time.sleep(0.08)
                        watch.drain()
                        t0 = time.monotonic()
                        self.x.button(False)
                        t1 = None
                        while True:
                            got = watch.wait(5.0)
                            if got is None:
                                break
                            lines = log.read_text().splitlines()
                            if len(lines) > lines_before:
                                t1 = got
                                commands[program.name][lines[-1]] += 1
                                break
                        if t1 is None:
                            raise RuntimeError(f"{program.name}: no command reached the player")
                        out[program.name].append((t1 - t0) * 1000)
                        time.sleep(0.3)
                    self.stop(proc)
                    self.log(f"  clicks {program.name}: median {statistics.median(out[program.name]):.2f} ms")
        finally:
            watch.close()
            os.kill(player.pid, signal.SIGKILL)
            player.wait()
        return out, commands


def sum_counters(pids):
    cpu = switches = 0
    for pid in pids:
        for c, s in task_counters(pid).values():
            cpu += c
            switches += s
    return cpu, switches


class Mover:
    """Moves the pointer around a box near the bar, 100 moves a second, from a thread."""

    def __init__(self, display):
        self.x = xlib.Display(display)
        self.moves = 0
        self.elapsed = 0.0
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _run(self):
        left, top, right, bottom = MOVE_BOX
        path = ([(x, top) for x in range(left, right, 3)] + [(right, y) for y in range(top, bottom, 3)] +
                [(x, bottom) for x in range(right, left, -3)] + [(left, y) for y in range(bottom, top, -3)])
        start = time.monotonic()
        next_at = start
        i = 0
        while not self._stop.is_set():
            self.x.move(*path[i % len(path)])
            self.moves += 1
            i += 1
            next_at += 0.010
            delay = next_at - time.monotonic()
            if delay > 0:
                time.sleep(delay)
        self.elapsed = time.monotonic() - start

    def stop(self):
        self._stop.set()
        self._thread.join()
        self.x.close()


def image_size(exe):
    out = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", str(exe)], capture_output=True, text=True,
                         check=True).stdout
    return int(re.search(r"SizeOfImage\s+([0-9a-fA-F]+)", out).group(1), 16)


def imports(exe):
    out = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", str(exe)], capture_output=True, text=True,
                         check=True).stdout
    return re.findall(r"DLL Name: (\S+)", out)


def analyse_slides(trace, x_moves):
    """Splits the bar's moves into slides. A slide's duration runs from the tick that started it
    (the one that enabled its timer) to the tick that put the bar in its final place."""
    period = trace.period()
    ticks = trace.poll_ticks()
    if not ticks or period is None:
        return {"error": "no poll ticks in the trace"}
    hwnd = ticks[0]["hwnd"]
    moves = trace.moves(hwnd)
    starts = trace.timer_starts()
    slides = []
    top = 0  # the bar starts shown
    for t, y, wp in moves:
        direction = "up" if y < top else "down"
        last = slides[-1] if slides else None
        if last is None or last["direction"] != direction or t - last["moves"][-1][0] > 3 * period:
            slides.append({"moves": [], "direction": direction, "wp": wp})
        slides[-1]["moves"].append((t, y))
        top = y
    out = {"period_ms": period * 1000, "slides": []}
    for s in slides:
        first, last = s["moves"][0][0], s["moves"][-1][0]
        enabled = [t for t, wp in starts if wp == s["wp"] and first - 3 * period <= t <= first]
        start = enabled[-1] if enabled else None
        # The slide timer's ticks, the closing one that finds the bar in place included.
        slide_ticks = [k for k in trace.ticks
                       if k["wp"] == s["wp"] and (start or first - period / 2) < k["t"] <= last + 3 * period]
        steps = len(s["moves"])
        entry = {"direction": s["direction"], "steps": steps, "path": [y for _, y in s["moves"]],
                 "timer_ticks": len(slide_ticks)}
        if start is not None:
            entry["duration_ms"] = (last - start) * 1000
            entry["ratio"] = (last - start) / (steps * period)
        out["slides"].append(entry)
    # The X server's view of the same run: the tops the window took, in order.
    out["x_path"] = [y for _, y in x_moves]
    return out


# ---- the report -------------------------------------------------------------------------------

def fmt(value, digits=1):
    if value is None:
        return "n/a"
    return f"{value:.{digits}f}"


def triple(values, digits=1):
    t = median_min_max(values)
    if t is None:
        return "n/a"
    return f"{t[0]:.{digits}f} ({t[1]:.{digits}f}–{t[2]:.{digits}f})"


def ratio(a, b):
    if a is None or b is None or b == 0:
        return None
    return a / b


def machine():
    model = "unknown"
    for line in pathlib.Path("/proc/cpuinfo").read_text().splitlines():
        if line.startswith("model name"):
            model = line.split(":", 1)[1].strip()
            break
    wine = subprocess.run(["wine", "--version"], capture_output=True, text=True).stdout.strip()
    return f"{os.cpu_count()} CPUs (nproc {len(os.sched_getaffinity(0))}), {model}; Linux {platform.release()}; {wine}"


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", default=str(ROOT / "build" / "win64"))
    parser.add_argument("--pairs", type=int, default=20, help="launch pairs (at least 10 for the table)")
    parser.add_argument("--cpu-seconds", type=int, default=60, help="length of each CPU measurement")
    parser.add_argument("--trace-pairs", type=int, default=2)
    parser.add_argument("--click-pairs", type=int, default=5)
    parser.add_argument("--clicks", type=int, default=10, help="clicks per click run")
    parser.add_argument("--slides", type=int, default=3, help="slide runs")
    parser.add_argument("--steady-ticks", type=int, default=200)
    parser.add_argument("--out", default=str(ROOT / "bench" / "results.md"))
    args = parser.parse_args()

    build = pathlib.Path(args.build).resolve()
    bg = windows_path(build / "skins" / "default" / "bg.bmp")
    at = [str(BAR_X), str(BAR_Y)]
    brivel = Program("brivel", build / "brivel.exe", [], "brivelForm")
    floor_a = Program("floor (a) window", build / "bench" / "floor_window.exe", [bg] + at, "brivelFloor")
    floor_b = Program("floor (b) poll", build / "bench" / "floor_poll.exe", [bg] + at, "brivelFloor")
    floor_c = Program("floor (c) click", build / "bench" / "floor_click.exe", [bg] + at, "brivelFloor")
    player = build / "tests" / "player" / "stand_in_player.exe"

    def log(text):
        print(text, flush=True)

    started = time.monotonic()
    base = winenv.prepare_base(build / "wine" / "base")
    R = {}
    with winenv.Session(base) as session:
        bench = Bench(session, build, log)
        work = session.dir
        try:
            log("launch and memory")
            R["launch"] = bench.launch([brivel, floor_a], args.pairs, warmup=2)
            log("relay traces: ticks and calls")
            R["traces"] = bench.traces(brivel, floor_b, args.trace_pairs, args.steady_ticks, work)
            log("slides")
            R["slides"] = bench.slides(brivel, args.slides, work)
            log("release to command")
            R["clicks"], R["commands"] = bench.clicks(brivel, floor_c, player, args.click_pairs, args.clicks, work)
            log("CPU")
            R["cpu"] = bench.cpu(brivel, floor_b, args.cpu_seconds)
        finally:
            bench.close()
    R["elapsed"] = time.monotonic() - started
    report = write_report(R, args, brivel, [floor_a, floor_b, floor_c])
    print(report)
    pathlib.Path(args.out).write_text(report)
    log(f"written to {args.out}")


def write_report(R, args, brivel, floors):
    floor_a, floor_b, floor_c = floors
    rows = []
    goals = []

    def row(figure, values_b, values_f, floor_name, goal=None, check=None, digits=1, unit=""):
        mb = median_min_max(values_b)
        mf = median_min_max(values_f)
        r = ratio(mb[0] if mb else None, mf[0] if mf else None)
        verdict = ""
        if check is not None:
            ok = check(r, mb, mf)
            verdict = "PASS" if ok else "MISS"
            goals.append((figure, goal, verdict))
        rows.append(f"| {figure} | {triple(values_b, digits)}{unit} | {floor_name} | "
                    f"{fmt(mf[0] if mf else None, digits)}{unit} | {fmt(r, 2)} | {goal or ''} | {verdict} |")
        return r

    L = R["launch"]
    row("launch → visible (ms)", L[brivel.name]["start"], L[floor_a.name]["start"], "(a)", "≤ 1.3",
        lambda r, b, f: r is not None and r <= 1.3)
    row("private memory at 2 s, RssAnon (KiB)", L[brivel.name]["rss"], L[floor_a.name]["rss"], "(a)", "≤ 1.2",
        lambda r, b, f: r is not None and r <= 1.2, digits=0)
    diff = [b - f for b, f in zip(L[brivel.name]["rss"], L[floor_a.name]["rss"])]
    rows.append(f"| private memory difference, RssAnon (KiB) | {triple(diff, 0)} | (a) | 0 | | | |")
    row("private memory at 2 s, PagefileUsage (KiB)", L[brivel.name]["pagefile"], L[floor_a.name]["pagefile"],
        "(a)", "≤ 1.2", lambda r, b, f: r is not None and r <= 1.2, digits=0)
    diff = [b - f for b, f in zip(L[brivel.name]["pagefile"], L[floor_a.name]["pagefile"])]
    rows.append(f"| private memory difference, PagefileUsage (KiB) | {triple(diff, 0)} | (a) | 0 | | | |")

    C = R["cpu"]
    for scenario, label in (("still", "bar hidden, pointer still"), ("moving", "pointer moving near the bar")):
        bg = C[scenario]["background"]
        bg_cpu = statistics.mean(bg["cpu"])
        bg_sw = statistics.mean(bg["switches"])
        b = [v - bg_cpu for v in C[scenario][brivel.name]["cpu"]]
        f = [v - bg_cpu for v in C[scenario][floor_b.name]["cpu"]]
        row(f"CPU, {label} (ms/s)", b, f, "(b)", "≤ 1.1", lambda r, b, f: r is not None and r <= 1.1, digits=2)
        b = [v - bg_sw for v in C[scenario][brivel.name]["switches"]]
        f = [v - bg_sw for v in C[scenario][floor_b.name]["switches"]]
        row(f"context switches, {label} (/s)", b, f, "(b)", "≤ 1.1", lambda r, b, f: r is not None and r <= 1.1)

    T = R["traces"]
    row("poll ticks per second", T[brivel.name]["rate"], T[floor_b.name]["rate"], "(b)", "≥ 0.95",
        lambda r, b, f: r is not None and r >= 0.95)

    slide_rows = collections.defaultdict(lambda: {"steps": [], "ratio": [], "duration": [], "ticks": []})
    for run in R["slides"]:
        for s in run.get("slides", []):
            d = slide_rows[s["direction"]]
            d["steps"].append(s["steps"])
            d["ticks"].append(s["timer_ticks"])
            if "ratio" in s:
                d["ratio"].append(s["ratio"])
                d["duration"].append(s["duration_ms"])
    for direction in ("up", "down"):
        d = slide_rows.get(direction, {"steps": [], "ratio": [], "duration": [], "ticks": []})
        rows.append(f"| slide {direction}: steps | {triple(d['steps'], 0)} | | | | | |")
        ok = bool(d["ratio"]) and all(abs(v - 1.0) <= 0.05 for v in d["ratio"])
        verdict = "PASS" if ok else "MISS"
        goals.append((f"slide {direction}: duration / (steps × tick)", "1.0 ± 0.05", verdict))
        rows.append(f"| slide {direction}: duration / (steps × tick) | {triple(d['ratio'], 2)} | | | | "
                    f"1.0 ± 0.05 | {verdict} |")

    row("release → command (ms)", R["clicks"][brivel.name], R["clicks"][floor_c.name], "(c)", "≤ 1.1",
        lambda r, b, f: r is not None and r <= 1.1, digits=2)

    size_b = brivel.exe.stat().st_size
    size_f = floor_a.exe.stat().st_size
    dlls = imports(brivel.exe)
    non_system = [d for d in dlls if not is_system_dll(d)]
    ok = size_b <= 256 * 1024 and not non_system
    goals.append(("exe size and imports", "≤ 256 KiB, system DLLs only", "PASS" if ok else "MISS"))
    rows.append(f"| exe size (bytes) | {size_b} | (a) | {size_f} | {size_b / size_f:.1f} | ≤ 262144, "
                f"system DLLs only | {'PASS' if ok else 'MISS'} |")
    rows.append(f"| imported DLLs | {', '.join(dlls)} | (a) | {', '.join(imports(floor_a.exe))} | | | |")

    call_notes = []
    for state, label in (("shown", "bar shown, pointer resting on it"), ("hidden", "bar hidden, pointer away")):
        b_runs = [s for s in T[brivel.name][state] if s]
        f_runs = [s for s in T[floor_b.name][state] if s]
        per_tick_b = [sum(s["handler"].values()) / s["ticks"] + sum(s["others"].values()) / s["ticks"] for s in b_runs]
        per_tick_f = [sum(s["handler"].values()) / s["ticks"] + sum(s["others"].values()) / s["ticks"] for s in f_runs]
        ok = bool(b_runs) and all(
            set(s["signatures"]) == {("GetCursorPos",)} and not s["others"] and not s["gdi"] and not s["alloc"]
            for s in b_runs)
        goals.append((f"API calls per steady tick, {label}", "exactly GetCursorPos", "PASS" if ok else "MISS"))
        rows.append(f"| API calls per steady tick, {label} (besides the message loop) | {triple(per_tick_b, 2)} | (b) | "
                    f"{fmt(median_min_max(per_tick_f)[0] if per_tick_f else None, 2)} | "
                    f"{fmt(ratio(median_min_max(per_tick_b)[0] if per_tick_b else None, median_min_max(per_tick_f)[0] if per_tick_f else None), 2)} | "
                    f"1 (GetCursorPos) | {'PASS' if ok else 'MISS'} |")
        for name, runs in ((brivel.name, b_runs), (floor_b.name, f_runs)):
            if not runs:
                call_notes.append(f"- {name}, {label}: no steady ticks found in the trace.")
                continue
            s = runs[0]
            n = s["ticks"]
            handler = ", ".join(f"{k} ×{v / n:.2f}" for k, v in s["handler"].most_common()) or "nothing"
            others = ", ".join(f"{k} ×{v / n:.2f}" for k, v in s["others"].most_common()) or "nothing"
            loop = ", ".join(f"{k} ×{v / n:.2f}" for k, v in s["loop"].most_common()) or "nothing"
            tops = T[name]["tops"].get(state, [])
            call_notes.append(f"- {name}, {label} (over {n} poll ticks; window top as X saw it: {tops}): "
                              f"in the tick: {handler}; outside the ticks, besides the message loop: {others}; "
                              f"the message loop per tick: {loop}.")

    now = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    out = []
    out.append("# brivel against its floors")
    out.append("")
    out.append(f"Measured {now} on {machine()}, by `./bench.sh` (launch pairs {args.pairs}, "
               f"CPU windows {args.cpu_seconds} s, trace pairs {args.trace_pairs}, click pairs "
               f"{args.click_pairs} × {args.clicks} clicks, {args.slides} slide runs; "
               f"{R['elapsed'] / 60:.1f} min in all).")
    out.append("")
    out.append("Ratios are brivel's median over the floor's median, from the same run.")
    out.append("")
    out.append("| Figure | brivel median (min–max) | floor | floor median | ratio | goal | result |")
    out.append("|---|---|---|---|---|---|---|")
    out.extend(rows)
    out.append("")
    out.append("## Goals")
    out.append("")
    for figure, goal, verdict in goals:
        out.append(f"- {verdict} — {figure} ({goal})")
    out.append("")
    out.append("## Calls per steady tick")
    out.append("")
    out.extend(call_notes)
    out.append("")
    out.append("## Ticks and slides")
    out.append("")
    periods = [run["period_ms"] for run in R["slides"] if "period_ms" in run]
    rates = T[brivel.name]["rate"] + T[floor_b.name]["rate"]
    if periods and rates:
        out.append(f"Both programs ask for a 2 ms timer; under Wine they tick {min(rates):.1f}–{max(rates):.1f} "
                   f"times a second (a period of {statistics.median(periods):.2f} ms in the slide runs): Wine, "
                   "like Windows, raises any timer interval below 10 ms to 10 ms. The trace's times have 1 ms "
                   "resolution, so a slide ratio is good to about ±0.02.")
        out.append("")
    for i, run in enumerate(R["slides"]):
        out.append(f"- run {i + 1}: {describe_slides(run)}")
    out.append("")
    out.append("## CPU by process (ms of CPU per second, before the background is removed)")
    out.append("")
    for scenario in ("still", "moving"):
        for name, run in R["cpu"][scenario].items():
            split = ", ".join(f"{k} {v:.2f}" for k, v in run["split"].items() if k != "program" or v)
            extra = f"; {run['state']}" if run["state"] else ""
            moves = f"; {run['moves']:.0f} pointer moves/s" if run["moves"] else ""
            out.append(f"- {scenario}, {name}: {split}{extra}{moves}")
    out.append("")
    out.append("## Release → command")
    out.append("")
    for name, counter in R["commands"].items():
        out.append(f"- {name}: the player logged {dict(counter)}")
    out.append("")
    out.append(METHOD)
    return "\n".join(out) + "\n"


def describe_slides(run):
    if "error" in run:
        return run["error"]
    parts = [f"tick {run['period_ms']:.2f} ms"]
    for s in run["slides"]:
        text = f"{s['direction']}: {s['steps']} steps {s['path']}, {s['timer_ticks']} slide-timer ticks"
        if "duration_ms" in s:
            text += f", {s['duration_ms']:.0f} ms from the tick that started it, ratio {s['ratio']:.3f}"
        else:
            text += ", no timer start seen"
        parts.append(text)
    if not run["slides"]:
        parts.append("the bar did not move")
    parts.append(f"tops the X server saw: {run['x_path']}")
    return "; ".join(parts)


SYSTEM_DLLS = None


def is_system_dll(name):
    """A DLL Windows itself provides: one Wine installs into system32 (the toolchain's runtime
    DLLs, libstdc++-6.dll and the like, are not there)."""
    global SYSTEM_DLLS
    if SYSTEM_DLLS is None:
        base = ROOT / "build" / "win64" / "wine" / "base" / "drive_c" / "windows" / "system32"
        SYSTEM_DLLS = {p.name.lower() for p in base.iterdir()} if base.is_dir() else set()
    return name.lower() in SYSTEM_DLLS


METHOD = """## How each figure is measured

- **Session.** One Xvfb display (1024×768×24) and one copy of the prepared Wine prefix for the
  whole run; `wineserver -f -p` stays up, and the probe (`bench/probe.exe`, a small Windows
  program) runs from first to last as the keeper, so Wine's services are up before any measured
  start. brivel and its floor run one after the other, A B A B.
- **Launch → visible.** From just before `wine program.exe` is started to the moment its
  200×28 window is mapped and four background pixels of `bg.bmp` (none under a button) read back
  from the screen with their exact colours (polled every 0.5 ms). Two warm-up pairs are dropped.
  The pointer rests on the bar, so brivel stays shown.
- **Private memory.** 2 s after the start: `RssAnon` from `/proc/PID/status`, and `PagefileUsage`
  as `K32GetProcessMemoryInfo` reports it inside Wine (the probe). Wine computes `PagefileUsage`
  from the same `RssAnon` (plus swap), so the two agree; `PrivateUsage` reads 0 under Wine and is
  not shown. brivel trims its working set at start-up (`SetProcessWorkingSetSize(-1, -1)`); Wine
  does nothing for that call, so its effect cannot be measured here and no figure is given for it.
- **CPU and context switches.** Per-second samples over the whole window, summed over every
  thread of the program, the wineserver and the X server: CPU time from
  `/proc/PID/task/TID/schedstat`, context switches from `voluntary_ctxt_switches +
  nonvoluntary_ctxt_switches`. The same sum measured with no program running (the session's
  background) is subtracted, its mean from each sample; the table shows the median and range of
  those samples. Wine's other processes of the session (services, explorer, the device drivers'
  host, the keeper) are listed below but not counted: one of the winedevice.exe processes polls on
  its own all the time, and none of them does work for the bar. "Still": pointer at (700, 500),
  brivel hidden. "Moving": the pointer goes round a box x 350–650, y 30–70 (near the bar, outside
  its margin and off both windows) 100 times a second, injected with XTest from a harness thread;
  the background run moves it the same way.
- **Poll ticks per second.** A relay trace (`WINEDEBUG=+timestamp,+loaddll,+relay`) of the
  program, 1.5 s after its window shows, in two states (pointer resting on the bar; pointer away).
  The ticks are the WM_TIMER dispatches whose handler calls `GetCursorPos`; the figure is their
  number over the last 3.000 s of the trace divided by 3 (trace times have 1 ms resolution). The
  trace adds a few microseconds per call, against a tick period of milliseconds; both programs are
  traced alike.
- **API calls per steady tick.** From the same traces: every call the program makes into a system
  DLL (a relay line whose return address is inside the exe's image) over its last 200 complete
  poll ticks, split into calls made inside the tick's handler, calls of the message loop
  (`GetMessageA`, `TranslateMessage`, `DispatchMessageA`), and anything else (other messages
  dispatched, other timers). The goal counts the handler's calls and anything else; the loop's
  calls are listed separately (the floor's loop makes the same ones).
- **Slide.** A relay trace of brivel while the pointer leaves the bar (to (700, 500)) and then
  comes over its strip (to (590, 2)). The bar's moves are its `SetWindowPos` calls that move it; a
  slide's duration runs from the `SetTimer` call of the tick that started the slide to the call
  that puts the bar in its final place, and is divided by (steps × the poll tick period measured in
  the same trace). The window's tops as the X server reported them are listed as a cross-check.
- **Release → command.** The stand-in player (`tests/player/stand_in_player.exe`) runs throughout.
  The harness presses button 1 with XTest over the first button (436, 12), waits 80 ms, takes the
  time and releases; the figure runs to the moment inotify reports the write of the player's new
  log line.
- **Exe.** The file's size, and the DLLs `x86_64-w64-mingw32-objdump -p` lists; a DLL counts as a
  system DLL when Wine's system32 has it.
"""


if __name__ == "__main__":
    main()

"""Each figure of the Linux bench, measured on the bar and on its floor in alternating runs."""
import collections
import time

from bench.shared import procfs, x11
from bench.shared.clicks import ClickBench
from bench.shared.posix import cpu_run, cpu_summary, sample_block
from bench.shared.logwatch import FileWatch
from bench.shared.pointer import Mover
from bench.shared.skin import (AWAY, BAR_H, BAR_W, BAR_X, HIDDEN_TOP, ON_BAR, ON_PREV, ON_STRIP,
                               SAMPLE_POINTS)

SIZE = (BAR_W, BAR_H)


class Bench(ClickBench):
    """`scale`: the bar and the floors drawn at a whole scale, each skin pixel a block, with the
    bar's left edge where it is at scale 1 (settings.ini's x divided by the scale)."""

    def __init__(self, s, expected_colours, log, scale=1):
        self.s = s
        self.log = log
        self.expected = expected_colours
        self.scale = scale
        self.size = (BAR_W * scale, BAR_H * scale)
        self.hidden_top = HIDDEN_TOP * scale
        self.points = [self.at(x, y) for x, y in SAMPLE_POINTS]

    def at(self, x, y):
        """The screen pixel of the bar's pixel (x, y), in the middle of its block."""
        return BAR_X + x * self.scale + self.scale // 2, y * self.scale + self.scale // 2

    def on(self, point):
        """A pointer position of skin.py's (screen pixels of the bar at scale 1) on the bar at the scale."""
        return self.at(point[0] - BAR_X, point[1])

    def look(self, program):
        """The screen points and colours that show the program's background: its own look's, or
        the default skin's."""
        if program.look:
            points, colours = program.look
            return [self.at(x, y) for x, y in points], list(colours)
        return self.points, self.expected

    # The steps of a click run, on X.
    def to_prev(self):
        self.s.x.move_verified(*self.on(ON_PREV))

    def start_shown(self, program):
        proc, _ = self.s.spawn(program)
        self.s.wait_mapped(proc, self.size)
        points, colours = self.look(program)
        self.s.wait_pixels(proc, points[:1], colours[:1])
        return proc

    def stop(self, proc):
        self.s.stop(proc, self.size)

    def press(self):
        self.s.x.button(True)

    def release(self):
        t0 = time.monotonic()
        self.s.x.button(False)
        return t0

    def launch(self, programs, rounds, warmup):
        """Launch to the window mapped and to its background on screen; memory 2 s after start."""
        s = self.s
        s.x.move_verified(*self.on(ON_BAR))
        out = {p.name: collections.defaultdict(list) for p in programs}
        for i in range(warmup + rounds):
            for program in programs:
                proc, t0 = s.spawn(program)
                mapped = s.wait_mapped(proc, self.size)
                shown = s.wait_pixels(proc, *self.look(program))
                s.idle(t0 + 2.0 - time.monotonic())
                figures = {"mapped": (mapped - t0) * 1000, "shown": (shown - t0) * 1000,
                           "rss_anon": procfs.status_kib(proc.pid, "RssAnon"),
                           "private": procfs.private_kib(proc.pid),
                           "rss": procfs.status_kib(proc.pid, "VmRSS")}
                s.stop(proc, self.size)
                if i >= warmup:
                    for key, value in figures.items():
                        out[program.name][key].append(value)
            self.log(f"  launch round {i + 1 - warmup if i >= warmup else 'warm-up'} done")
        return out

    def cpu(self, bar, floor, seconds, block=5):
        """CPU and context switches per second, pointer still and moving, of the program and of the
        X server and the bus daemon beside it. Measured in blocks of a few seconds, background, bar,
        floor, background, bar, floor, ..., so that a change in the machine's load over the run
        falls on both sides."""
        s = self.s
        blocks = max(1, round(seconds / block))
        per = max(1, seconds // blocks)
        out = {}
        for scenario in ("still", "moving"):
            runs = {}
            for _ in range(blocks):
                for program in (None, bar, floor):
                    name = program.name if program else "background"
                    run = runs.setdefault(name, cpu_run(moves=0.0))
                    s.x.move_verified(*AWAY)
                    proc = None
                    if program:
                        proc, _ = s.spawn(program)
                        s.wait_mapped(proc, self.size)
                        if program is bar:
                            hidden = s.wait_top(self.size, self.hidden_top, 10)
                            run["states"]["hidden" if hidden else f"top {s.top(self.size)}"] += 1
                    mover = Mover(s.display) if scenario == "moving" else None
                    s.idle(1.0)
                    parts = {"program": [proc.pid] if proc else [], "X server": [s.xvfb.pid],
                             "bus daemon": [s.bus_pid] if s.bus_pid else []}
                    sample_block(run, parts, per)
                    if mover:
                        mover.stop()
                        run["moves"] = mover.moves / max(mover.elapsed, 1e-9)
                    if proc:
                        if program is bar:
                            top = s.top(self.size)
                            if top != self.hidden_top:
                                run["states"][f"ended at top {top}"] += 1
                        s.stop(proc, self.size)
            cpu_summary(runs, scenario, "X and bus", self.log, 2)
            out[scenario] = runs
        return out

    def first_calls(self, bar, player, hung, runs, timeout=5.0):
        """With `hung` on the bus (a player that holds its name and answers nothing) beside
        `player` (playing): the time from the first release of a freshly started bar to the call
        reaching `player`, one per bar, None for a bar whose call did not come within `timeout` s;
        and the calls `player` logged."""
        s = self.s
        out, calls = [], collections.Counter()
        watch = FileWatch(player.log)
        try:
            for i in range(runs):
                for who in (hung, player):
                    if who.proc.poll() is not None:
                        raise RuntimeError(f"{who.argv[0]} has ended")
                s.x.move_verified(*ON_PREV)
                proc, _ = s.spawn(bar)
                try:
                    s.wait_mapped(proc, SIZE)
                    s.wait_pixels(proc, [self.points[0]], [self.expected[0]])
                    s.idle(0.5)
                    ms, line = self.click(player.log, watch, timeout)
                finally:
                    s.stop(proc, SIZE)
                out.append(ms)
                if line is not None:
                    calls[line] += 1
                self.log(f"  first call with a hung player, bar {i + 1}/{runs}: "
                         + (f"{ms:.1f} ms" if ms is not None else f"no call within {timeout:g} s"))
        finally:
            watch.close()
        return out, calls

    def slides(self, bar, runs):
        """One slide up and one down per run, from the window's moves as the X server reported them."""
        s = self.s
        results = []
        for _ in range(runs):
            s.x.move_verified(*ON_BAR)
            proc, _ = s.spawn(bar)
            s.wait_mapped(proc, SIZE)
            s.idle(1.0)
            window = s.window(SIZE)
            run = {}
            for direction, target in (("up", AWAY), ("down", ON_STRIP)):
                s.watch.pump()
                t0 = time.monotonic()
                s.x.move_verified(*target)
                moves = []
                deadline = time.monotonic() + 1.5
                while time.monotonic() < deadline:
                    for t, kind, w, geometry in s.watch.pump(0.005):
                        if kind == x11.CONFIGURE_NOTIFY and w == window:
                            moves.append((t, geometry[1]))
                run[direction] = {"moves": moves, "start": t0}
            s.stop(proc, SIZE)
            results.append(run)
        return results



"""Each figure of the Wayland bench, measured on the bar and on its floor in alternating runs, seen
from outside: the screen through the screencopy probe, the player's log, the kernel's counters."""
import collections
import time

from bench.shared import procfs
from bench.shared.clicks import ClickBench
from bench.shared.posix import cpu_run, cpu_summary, sample_block
from bench.shared.skin import AWAY, BAR_H, BAR_X, HANDLE, ON_BAR, ON_PREV, ON_STRIP, SAMPLE_POINTS

# Points of the strip a hidden bar leaves (bar coordinates of the screen's rows 0..HANDLE-1), under
# no button; on the screen they show the background's last rows.
STRIP_POINTS = [(10, 1), (100, 2), (190, 0), (60, 3)]
HIDDEN_TOP = HANDLE - BAR_H
# The column of the screen the slides are followed in (a bar column right of the buttons), over the
# rows a bar shown or hidden can cover.
SLIDE_X = 190


class Looks:
    """What the screen shows at the sample points: the shown bar, the strip of the hidden bar, and
    the desktop with neither."""

    def __init__(self, s, bg_rows):
        self.shown = ([(BAR_X + x, y) for x, y in SAMPLE_POINTS], [bg_rows[y][x] for x, y in SAMPLE_POINTS])
        self.hidden = ([(BAR_X + x, y) for x, y in STRIP_POINTS],
                       [bg_rows[y - HIDDEN_TOP][x] for x, y in STRIP_POINTS])
        shown_there = [bg_rows[y][x] for x, y in STRIP_POINTS]
        if shown_there == self.hidden[1]:
            raise RuntimeError("the strip's points look the same on the shown bar: they cannot tell it "
                               "hidden")
        every = self.shown[0] + self.hidden[0]
        self.desktop = (every, s.probe.read(every))
        if any(c in self.shown[1] + self.hidden[1] for c in self.desktop[1]):
            raise RuntimeError(f"the desktop has the background's colours: {self.desktop[1]}")
        # The slide column as each top of the bar shows it, the desktop below the bar.
        desktop = s.probe.read([(BAR_X + SLIDE_X, y) for y in range(BAR_H)])
        self.columns = {top: [bg_rows[y - top][SLIDE_X] if y - top < BAR_H else desktop[y]
                              for y in range(BAR_H)] for top in range(HIDDEN_TOP, 1)}
        if len({tuple(c) for c in self.columns.values()}) != len(self.columns):
            raise RuntimeError(f"column {SLIDE_X} of the background cannot tell the bar's tops apart")

    def top(self, column):
        """The bar's top that the slide column shows, None if it shows none."""
        return next((top for top, c in self.columns.items() if c == column), None)


class Bench(ClickBench):
    def __init__(self, s, looks, log):
        self.s = s
        self.looks = looks
        self.log = log

    def shown(self, proc, look, timeout=30):
        got = self.s.probe.shown(*look, timeout)
        if got is None:
            raise RuntimeError(f"{proc.args[0]} did not show {look[1]} at {look[0]}" + ended(proc))
        return got[0]

    def stop(self, proc):
        self.s.stop(proc, *self.looks.desktop)

    # The steps of a click run, on the compositor through the virtual pointer.
    def to_prev(self):
        self.s.move(*ON_PREV)

    def start_shown(self, program):
        proc, _ = self.s.spawn(program)
        self.shown(proc, self.looks.shown)
        return proc

    def press(self):
        self.s.button(True)

    def release(self):
        """Just before the release is written to the virtual pointer."""
        return self.s.release_now()

    def answered(self):
        self.s.answered()

    def ended(self, proc):
        return ended(proc)

    def launch(self, programs, rounds, warmup):
        """Launch to the background on screen; memory 2 s after start."""
        s = self.s
        s.move(*ON_BAR)
        out = {p.name: collections.defaultdict(list) for p in programs}
        for i in range(warmup + rounds):
            for program in programs:
                proc, t0 = s.spawn(program)
                shown = self.shown(proc, self.looks.shown)
                s.idle(t0 + 2.0 - time.monotonic())
                figures = {"shown": (shown - t0) * 1000,
                           "rss_anon": procfs.status_kib(proc.pid, "RssAnon"),
                           "private": procfs.private_kib(proc.pid),
                           "rss": procfs.status_kib(proc.pid, "VmRSS")}
                self.stop(proc)
                if i >= warmup:
                    for key, value in figures.items():
                        out[program.name][key].append(value)
            self.log(f"  launch round {i + 1 - warmup if i >= warmup else 'warm-up'} done")
        return out

    def cpu(self, bar, floor, seconds, block=5):
        """CPU and context switches per second with the pointer still, of the program and of sway
        and the bus daemon beside it: the bar hidden (the pointer away), then shown (the pointer on
        it). In blocks of a few seconds, background, bar, floor, background, ..., so that a change
        in the machine's load over the run falls on both sides."""
        s = self.s
        blocks = max(1, round(seconds / block))
        per = max(1, seconds // blocks)
        out = {}
        for scenario, place in (("hidden", AWAY), ("shown", ON_BAR)):
            runs = {}
            bar_look = self.looks.hidden if scenario == "hidden" else self.looks.shown
            for _ in range(blocks):
                for program in (None, bar, floor):
                    name = program.name if program else "background"
                    run = runs.setdefault(name, cpu_run())
                    s.move(*place)
                    proc = None
                    if program:
                        proc, _ = s.spawn(program)
                        look = bar_look if program is bar else self.looks.shown
                        self.shown(proc, look)
                    s.idle(1.0)
                    parts = {"program": [proc.pid] if proc else [], "sway": [s.sway_pid],
                             "bus daemon": [s.bus_pid] if s.bus_pid else []}
                    sample_block(run, parts, per)
                    if proc:
                        if program is bar:
                            # Still as it was once the samples are taken: one capture, after them.
                            still = s.probe.shown(*bar_look, 0.5) is not None
                            run["states"][scenario if still else f"not {scenario} at the end"] += 1
                        self.stop(proc)
            cpu_summary(runs, scenario, "sway and bus", self.log, 3)
            out[scenario] = runs
        return out

    def slides(self, bar, runs, seconds=1.5):
        """One slide up and one down per run: the bar's tops as the screen showed them, frame by
        frame, after the pointer left the shown bar and then came over its strip."""
        s = self.s
        results = []
        for _ in range(runs):
            s.move(*ON_BAR)
            proc, _ = s.spawn(bar)
            self.shown(proc, self.looks.shown)
            s.idle(1.0)
            run = {}
            for direction, target in (("up", AWAY), ("down", ON_STRIP)):
                def start():
                    t0 = time.monotonic()
                    s.move(*target)
                    return t0
                t0, frames = s.probe.track(seconds, BAR_X + SLIDE_X, 0, BAR_H - 1, start)
                tops = [(t, self.looks.top(column)) for t, column in frames]
                # A frame that shows no top of the bar (none is expected) is counted, not followed.
                unknown = sum(1 for _, top in tops if top is None)
                tops = [(t, top) for t, top in tops if top is not None]
                moves = [(t, top) for (t, top), (_, before) in zip(tops[1:], tops) if top != before]
                run[direction] = {"moves": moves, "start": t0, "unknown": unknown}
            self.stop(proc)
            results.append(run)
        return results


def ended(proc):
    """What a program that has ended said, for an error."""
    if proc.poll() is None:
        return ""
    return f" (it ended with {proc.returncode}: {proc.stderr.read().strip()[-500:]!r})"

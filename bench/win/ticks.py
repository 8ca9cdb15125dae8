"""Relay traces of the programs in a steady state (poll rate, calls per tick), and of brivel's
slides."""
import time

from bench.shared import x11
from bench.shared.skin import AWAY, ON_BAR, ON_STRIP
from bench.win.exe import image_size
from bench.win.relay import Trace, analyse_slides

RELAY = "+timestamp,+loaddll,+relay"


def traced(session, program, pointer, settle, window, path):
    """A relay trace of `program` in a steady state, the pointer at `pointer`."""
    session.x.move_verified(*pointer)
    with open(path, "w") as err:
        proc, _ = session.spawn(program, debug=RELAY, stderr=err)
        session.wait_mapped(proc)
        session.idle(settle + window + 0.3)
        top = session.bar_top()
        session.stop(proc)
    return top


def steady(session, brivel, floor, pairs, steady_ticks, workdir, log):
    out = {p.name: {"shown": [], "hidden": [], "rate": [], "tops": {}} for p in (brivel, floor)}
    window = steady_ticks * 0.010 + 1.0
    for i in range(pairs):
        for program in (brivel, floor):
            for state, pointer in (("shown", ON_BAR), ("hidden", AWAY)):
                path = workdir / f"trace-{program.exe.stem}-{state}-{i}.txt"
                top = traced(session, program, pointer, 1.5, window, path)
                trace = Trace(path, program.exe.name, image_size(program.exe))
                found = trace.steady(steady_ticks)
                out[program.name][state].append(found)
                out[program.name]["rate"].append(trace.rate(3.0))
                out[program.name]["tops"].setdefault(state, []).append(top)
                if found:
                    path.unlink()  # kept when it could not be read, to see why
                log(f"  trace {program.name} {state}: {trace.rate(3.0):.1f} ticks/s, bar top {top}")
    return out


def slides(session, brivel, runs, workdir, log):
    """One slide up and one down per run, from a relay trace of the timer calls, and from the
    window's moves as the X server saw them."""
    results = []
    for i in range(runs):
        path = workdir / f"trace-slide-{i}.txt"
        session.x.move_verified(*ON_BAR)
        with open(path, "w") as err:
            proc, _ = session.spawn(brivel, debug=RELAY, stderr=err)
            session.wait_mapped(proc)
            session.idle(2.5)
            x_moves = []
            window = session.bar_window()
            for target in (AWAY, ON_STRIP):
                session.watch.pump()
                session.x.move_verified(*target)
                deadline = time.monotonic() + 1.5
                while time.monotonic() < deadline:
                    for ev in session.watch.pump(0.005):
                        if ev[1] == x11.CONFIGURE_NOTIFY and ev[2] == window:
                            x_moves.append((ev[0], ev[3][1]))
            session.stop(proc)
        trace = Trace(path, brivel.exe.name, image_size(brivel.exe))
        path.unlink()
        results.append(analyse_slides(trace, x_moves))
        log(f"  slide run {i + 1}: {results[-1]}")
    return results

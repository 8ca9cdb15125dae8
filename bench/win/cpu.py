"""Idle CPU and context switches, measured so that the machine's changing load falls on brivel and
its floor alike.

On a shared machine the CPU a program's poll ticks cost moves by a tenth or more from one window of
a few seconds to the next, and its wineserver and X server move with it; two programs measured one
after the other differ by that much whatever they do. So the two are measured at the same time,
in rounds:

- Twin sessions: identical sessions, each with its own display, wineserver and Wine services. In
  a round brivel runs in some of them, its floor in as many others, and one runs nothing (the
  background); all are counted over the same window. Each brivel session is paired with a floor
  session, and the pair's figure is (brivel - background) / (floor - background), summed over the
  program, its session's wineserver and its X server. The sessions take turns at each role.
- Shared sessions: both programs in one session at the same time, each one's own process.
"""
import os
import signal
import time

from bench.shared import procfs
from bench.shared.pointer import Mover
from bench.shared.skin import AWAY, BAR_X, HIDDEN_TOP
from bench.win.session import twin_roles

# Where the floor's window goes in a shared session: beside brivel's, clear of it and of the
# moving pointer's box.
SHARED_FLOOR_AT = (100, 0)
NOT_COUNTED = "other Wine processes (not counted)"


def _twin_parts(session, proc):
    parts = {"program": [proc.pid] if proc else [], "wineserver": [session.server_pid],
             "X server": [session.xvfb_pid]}
    counted = sum(parts.values(), [])
    parts[NOT_COUNTED] = [p for p in procfs.pids_with_environ("WINEPREFIX", session.prefix)
                          if p not in counted]
    return parts


def _read_twin(parts):
    return time.monotonic(), {name: procfs.counters(pids) for name, pids in parts.items()}


def _read_shared(session, procs):
    now = time.monotonic()
    out = {role: (procfs.cpu_ns(p.pid), procfs.switches(p.pid), procfs.stat_cpu_ms(p.pid))
           for role, p in procs.items()}
    out["wineserver"] = procfs.counters([session.server_pid]) + (None,)
    out["X server"] = procfs.counters([session.xvfb_pid]) + (None,)
    return now, out


def _twin_figures(role, before, after):
    (t0, b), (t1, a) = before, after
    dt = t1 - t0
    split = {name: (a[name][0] - b[name][0]) / 1e6 / dt for name in a}
    switches = {name: (a[name][1] - b[name][1]) / dt for name in a}
    return {"role": role, "split": split,
            "cpu": sum(v for name, v in split.items() if name != NOT_COUNTED),
            "switches": sum(v for name, v in switches.items() if name != NOT_COUNTED)}


def _shared_figures(before, after, first):
    (t0, b), (t1, a) = before, after
    dt = t1 - t0
    out = {name: {"cpu": (a[name][0] - b[name][0]) / 1e6 / dt, "switches": (a[name][1] - b[name][1]) / dt,
                  "stat_ms": None if a[name][2] is None else a[name][2] - b[name][2], "seconds": dt}
           for name in a}
    out["first"] = first
    return out


def one_round(twins, shared, k, programs, moving, window, settle):
    """One window: the twins in their roles of round k, both programs in each shared session.
    `programs` maps "brivel" and "floor" to the programs."""
    assigned = twin_roles(len(twins), k)
    floor_beside = programs["floor"].at(*SHARED_FLOOR_AT)
    running = []  # (session, role, program, proc)
    for session, role in zip(twins, assigned):
        program = programs.get(role)
        running.append((session, role, program, session.spawn(program)[0] if program else None))
    firsts = []
    for i, session in enumerate(shared):
        first = ("brivel", "floor") if (k + i) % 2 == 0 else ("floor", "brivel")
        firsts.append(first[0])
        for role in first:
            program = programs["brivel"] if role == "brivel" else floor_beside
            running.append((session, role, program, session.spawn(program)[0]))
    states = []
    movers = []
    try:
        for session, role, program, proc in running:
            if not proc:
                continue
            left = SHARED_FLOOR_AT[0] if program is floor_beside else BAR_X
            session.wait_mapped(proc, left=left)
            session.check_runs(proc, program)
            if role == "brivel":
                hidden = session.wait_top(HIDDEN_TOP, 10, left=BAR_X)
                states.append("hidden" if hidden else f"top {session.bar_top(BAR_X)}")
        if moving:
            movers = [Mover(s.display) for s in twins + shared]
        started = time.monotonic()
        parts = [_twin_parts(session, proc) for session, _, _, proc in running[:len(twins)]]
        shared_procs = [{role: proc for s, role, _, proc in running[len(twins):] if s is session}
                        for session in shared]
        time.sleep(max(0.0, started + settle - time.monotonic()))
        before = [_read_twin(p) for p in parts] + [_read_shared(s, p) for s, p in zip(shared, shared_procs)]
        time.sleep(window)
        after = [_read_twin(p) for p in parts] + [_read_shared(s, p) for s, p in zip(shared, shared_procs)]
    finally:
        for mover in movers:
            mover.stop()
        for _, _, _, proc in running:
            if proc and proc.poll() is None:
                os.kill(proc.pid, signal.SIGKILL)
        for session in twins + shared:
            session.stop(*[proc for s, _, _, proc in running if s is session and proc], linger=0)
        time.sleep(0.2)  # the servers finish with the processes
    n = len(twins)
    rates = [m.rate() for m in movers]
    return {
        "twins": [_twin_figures(role, b, a) for role, b, a in zip(assigned, before[:n], after[:n])],
        "shared": [_shared_figures(b, a, first) for b, a, first in zip(before[n:], after[n:], firsts)],
        "states": states,
        "moves": min(rates) if rates else 0.0,
    }


def pairs_of(record):
    """The round's (brivel, floor, background) twin figures: brivel's and the floor's sessions
    paired in order."""
    background = next(s for s in record["twins"] if s["role"] == "background")
    b = [s for s in record["twins"] if s["role"] == "brivel"]
    f = [s for s in record["twins"] if s["role"] == "floor"]
    return [(x, y, background) for x, y in zip(b, f)]


def measure(twins, shared, brivel, floor, rounds, window, settle, log):
    """`rounds` rounds with the pointer still, then as many with it moving. `twins` holds an odd
    number of sessions (pairs and the background), `shared` any number."""
    if len(twins) % 2 != 1:
        raise ValueError(f"{len(twins)} twin sessions: brivel/floor pairs and one more are needed")
    programs = {"brivel": brivel, "floor": floor}
    out = {}
    for scenario in ("still", "moving"):
        records = []
        for k in range(rounds):
            for session in twins + shared:
                session.x.move_verified(*AWAY)
            record = one_round(twins, shared, k, programs, scenario == "moving", window, settle)
            records.append(record)
            pairs = " ".join(f"{(b['cpu'] - g['cpu']) / (f['cpu'] - g['cpu']):.3f}"
                             for b, f, g in pairs_of(record))
            together = " ".join(f"{s['brivel']['cpu'] / s['floor']['cpu']:.3f}" for s in record["shared"])
            odd = [x for x in record["states"] if x != "hidden"]
            log(f"  cpu {scenario} round {k + 1}/{rounds}: CPU ratio of the twin pairs {pairs}; "
                f"shared {together}" + (f"; brivel not hidden: {', '.join(odd)}" if odd else ""))
        out[scenario] = records
    return out

"""Start-up to visible, and private memory 2 s after the start: brivel and its floor started at
the same moment in twin sessions, pair by pair."""
import os
import select
import signal
import time

from bench.shared import procfs
from bench.shared.skin import ON_BAR
from bench.win.session import twin_roles


def one_round(twins, k, programs):
    """{session index: (role, figures)} for the sessions that ran a program in round k."""
    roles = twin_roles(len(twins), k)
    for session in twins:
        session.x.move_verified(*ON_BAR)
        session.watch.pump()
    started = {}
    for j, (session, role) in enumerate(zip(twins, roles)):
        if role in programs:
            started[j] = session.spawn(programs[role])
    visible = {}
    try:
        deadline = time.monotonic() + 60
        while len(visible) < len(started):
            for j, (proc, _) in started.items():
                if j in visible:
                    continue
                twins[j].watch.pump()
                if twins[j].bar_visible(programs[roles[j]]):
                    visible[j] = time.monotonic()
                elif proc.poll() is not None or time.monotonic() > deadline:
                    raise RuntimeError(f"{programs[roles[j]].name} did not show its bar")
            waiting = [twins[j].watch.fd for j in started if j not in visible]
            if waiting:
                select.select(waiting, [], [], 0.0005)
        figures = {}
        for j, (proc, t0) in sorted(started.items(), key=lambda item: item[1][1]):
            session, program = twins[j], programs[roles[j]]
            session.check_runs(proc, program)
            session.idle(t0 + 2.0 - time.monotonic())
            answer = session.ask("mem " + program.window_class).split()
            figures[j] = (roles[j], {
                "start": (visible[j] - t0) * 1000,
                "rss": procfs.status_kib(proc.pid, "RssAnon"),
                "pagefile": (int(answer[answer.index("pagefile") + 1]) / 1024
                             if answer and answer[0] == "pid" else None),
            })
    finally:
        for proc, _ in started.values():
            if proc.poll() is None:
                os.kill(proc.pid, signal.SIGKILL)
        for j, (proc, _) in started.items():
            twins[j].stop(proc, linger=0)
        time.sleep(0.2)  # the servers finish with the processes
    return figures


def measure(twins, brivel, floor, rounds, warmup, log):
    """A list of rounds, each a list of (brivel's figures, the floor's) for its pairs."""
    programs = {"brivel": brivel, "floor": floor}
    out = []
    for k in range(warmup + rounds):
        figures = one_round(twins, k, programs)
        b = [f for _, (role, f) in sorted(figures.items()) if role == "brivel"]
        f = [f for _, (role, f) in sorted(figures.items()) if role == "floor"]
        pairs = list(zip(b, f))
        if k >= warmup:
            out.append(pairs)
        text = " ".join(f"{x['start']:.0f}/{y['start']:.0f}" for x, y in pairs)
        log(f"  launch round {k + 1 - warmup if k >= warmup else 'warm-up'}: ms brivel/floor {text}")
    return out

"""Start-up to visible, and private memory 2 s after the start."""
import time

import procfs
from session import ON_BAR


def measure(session, programs, pairs, warmup, log):
    session.x.move_verified(*ON_BAR)
    out = {p.name: {"start": [], "rss": [], "pagefile": []} for p in programs}
    for i in range(warmup + pairs):
        for program in programs:
            proc, t0 = session.spawn(program)
            visible = session.wait_visible(proc)
            session.check_runs(proc, program)
            session.idle(t0 + 2.0 - time.monotonic())
            rss = procfs.rss_anon_kib(proc.pid)
            answer = session.ask("mem " + program.window_class).split()
            session.stop(proc)
            if i < warmup:
                continue
            out[program.name]["start"].append((visible - t0) * 1000)
            out[program.name]["rss"].append(rss)
            if answer and answer[0] == "pid":
                out[program.name]["pagefile"].append(int(answer[answer.index("pagefile") + 1]) / 1024)
        log(f"  launch pair {i + 1 - warmup if i >= warmup else 'warm-up'} done")
    return out

"""Release of a button to the player's receipt of the command."""
import collections
import os
import signal
import statistics
import subprocess
import time

import xlib
from session import ON_PREV, WINE, windows_path


def measure(session, brivel, floor, player_exe, pairs, count, workdir, log):
    player_log = workdir / "player.log"
    player_log.write_text("")
    player = subprocess.Popen([WINE, str(player_exe), windows_path(player_log)], env=session.env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 60
    while "ready" not in player_log.read_text():
        if player.poll() is not None or time.monotonic() > deadline:
            raise RuntimeError("the stand-in player did not start")
        time.sleep(0.05)
    watch = xlib.FileWatch(player_log)
    out = {brivel.name: [], floor.name: []}
    commands = {brivel.name: collections.Counter(), floor.name: collections.Counter()}
    try:
        for _ in range(pairs):
            for program in (brivel, floor):
                session.x.move_verified(*ON_PREV)
                proc, _ = session.spawn(program)
                session.wait_visible(proc)
                session.idle(0.5)
                for _ in range(count):
                    lines_before = len(player_log.read_text().splitlines())
                    session.x.button(True)
                    time.sleep(0.08)
                    watch.drain()
                    t0 = time.monotonic()
                    session.x.button(False)
                    t1 = None
                    while True:
                        got = watch.wait(5.0)
                        if got is None:
                            break
                        lines = player_log.read_text().splitlines()
                        if len(lines) > lines_before:
                            t1 = got
                            commands[program.name][lines[-1]] += 1
                            break
                    if t1 is None:
                        raise RuntimeError(f"{program.name}: no command reached the player")
                    out[program.name].append((t1 - t0) * 1000)
                    time.sleep(0.3)
                session.stop(proc)
                log(f"  clicks {program.name}: median {statistics.median(out[program.name]):.2f} ms")
    finally:
        watch.close()
        os.kill(player.pid, signal.SIGKILL)
        player.wait()
    return out, commands

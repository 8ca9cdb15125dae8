"""Release of a button to the player's receipt of the command: brivel and its floor clicked at the
same moment in twin sessions, each session with a stand-in player of its own."""
import collections
import os
import select
import signal
import subprocess
import time

from bench.shared.logwatch import FileWatch
from bench.shared.skin import ON_PREV
from bench.win.session import WINE, twin_roles, windows_path


class Player:
    """The stand-in player in one session, and the inotify watch on its log."""

    def __init__(self, session, exe, log_path):
        self.log = log_path
        self.log.write_text("")
        self.proc = subprocess.Popen([WINE, str(exe), windows_path(self.log)], env=session.env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 60
        while "ready" not in self.log.read_text():
            if self.proc.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("the stand-in player did not start")
            time.sleep(0.05)
        self.watch = FileWatch(self.log)

    def lines(self):
        return self.log.read_text().splitlines()

    def close(self):
        self.watch.close()
        os.kill(self.proc.pid, signal.SIGKILL)
        self.proc.wait()


def click_all(sessions, players, timeout=5.0):
    """Presses button 1 in every session, waits 80 ms, and releases it in each in turn; returns
    each session's time from its release to its player's new log line, and that line."""
    before = {j: len(players[j].lines()) for j in sessions}
    for session in sessions.values():
        session.x.button(True)
    time.sleep(0.08)
    for j in sessions:
        players[j].watch.drain()
    released = {}
    for j, session in sessions.items():
        released[j] = time.monotonic()
        session.x.button(False)
    out = {}
    deadline = time.monotonic() + timeout
    while len(out) < len(sessions):
        pending = {players[j].watch.fd: j for j in sessions if j not in out}
        ready, _, _ = select.select(list(pending), [], [], max(0.0, deadline - time.monotonic()))
        now = time.monotonic()
        if not ready:
            raise RuntimeError("no command reached the player")
        for fd in ready:
            j = pending[fd]
            players[j].watch.drain()
            lines = players[j].lines()
            if len(lines) > before[j]:
                out[j] = ((now - released[j]) * 1000, lines[-1])
    return out


def measure(twins, brivel, floor, player_exe, rounds, count, log):
    """A list of rounds, each a list of clicks, each a list of (brivel's ms, the floor's) for the
    round's pairs; and the commands each player logged."""
    programs = {"brivel": brivel, "floor": floor}
    commands = {brivel.name: collections.Counter(), floor.name: collections.Counter()}
    players = {}
    out = []
    try:
        for j, session in enumerate(twins):
            players[j] = Player(session, player_exe, session.dir / "player.log")
        for k in range(rounds):
            roles = twin_roles(len(twins), k)
            active = {j: twins[j] for j, role in enumerate(roles) if role in programs}
            procs = {}
            try:
                for j, session in active.items():
                    session.x.move_verified(*ON_PREV)
                    procs[j] = session.spawn(programs[roles[j]])[0]
                for j, session in active.items():
                    session.wait_visible(procs[j], program=programs[roles[j]])
                    session.check_runs(procs[j], programs[roles[j]])
                time.sleep(0.5)
                b = [j for j in active if roles[j] == "brivel"]
                f = [j for j in active if roles[j] == "floor"]
                clicks = []
                for _ in range(count):
                    got = click_all(active, players)
                    for j, (_, line) in got.items():
                        commands[programs[roles[j]].name][line] += 1
                    clicks.append([(got[x][0], got[y][0]) for x, y in zip(b, f)])
                    time.sleep(0.3)
                out.append(clicks)
            finally:
                for proc in procs.values():
                    if proc.poll() is None:
                        os.kill(proc.pid, signal.SIGKILL)
                for j, proc in procs.items():
                    twins[j].stop(proc, linger=0)
                time.sleep(0.2)
            ratios = sorted(x / y for click in clicks for x, y in click)
            log(f"  clicks round {k + 1}/{rounds}: median ratio {ratios[len(ratios) // 2]:.3f}")
    finally:
        for player in players.values():
            player.close()
    return out, commands

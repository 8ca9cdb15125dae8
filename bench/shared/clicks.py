"""Release → call, as both Linux benches measure it: the bar and its floor in turns, each started
anew with the pointer on Previous and clicked over and over, the time taken from the release to the
player's new line in its log. A bench gives the steps its display does its own way."""
import collections
import statistics
import time

from bench.shared import procfs
from bench.shared.logwatch import FileWatch


class ClickBench:
    """What a bench gives: `s` (its session), `log`, and the steps below."""

    def to_prev(self):
        """The pointer onto the Previous button's place."""
        raise NotImplementedError

    def start_shown(self, program):
        """The program started, once its background is on the screen: its process."""
        raise NotImplementedError

    def stop(self, proc):
        raise NotImplementedError

    def press(self):
        """Button 1 down where the pointer is."""
        raise NotImplementedError

    def release(self):
        """Button 1 up: time.monotonic() of the release."""
        raise NotImplementedError

    def answered(self):
        """A click's answer came, or will not."""

    def ended(self, proc):
        """What a program that has ended said, for an error ("" while it runs)."""
        return ""

    def clicks(self, bar, floor, player, pairs, count):
        """Release of a button to the moment the player logs the call it got; and each program's
        memory and mapped libraries once its clicks are done (the bar takes the bus only at its
        first press)."""
        log = player.log
        out = {bar.name: [], floor.name: []}
        calls = {bar.name: collections.Counter(), floor.name: collections.Counter()}
        memory = {name: collections.defaultdict(list) for name in out}
        libraries = {}
        watch = FileWatch(log)
        try:
            for _ in range(pairs):
                for program in (bar, floor):
                    self.to_prev()
                    proc = self.start_shown(program)
                    self.s.idle(0.5)
                    for _ in range(count):
                        ms, line = self.click(log, watch)
                        if ms is None:
                            raise RuntimeError(f"{program.name}: no call reached the player" + self.ended(proc))
                        calls[program.name][line] += 1
                        out[program.name].append(ms)
                        time.sleep(0.3)
                    memory[program.name]["rss_anon"].append(procfs.status_kib(proc.pid, "RssAnon"))
                    memory[program.name]["private"].append(procfs.private_kib(proc.pid))
                    libraries[program.name] = procfs.mapped_libraries(proc.pid)
                    self.stop(proc)
                    median = statistics.median(out[program.name])
                    self.log(f"  clicks {program.name}: median {median:.2f} ms")
        finally:
            watch.close()
        return out, calls, memory, libraries

    def click(self, log, watch, timeout=5.0):
        """Presses button 1 where the pointer is, waits 80 ms and releases it: the ms from the
        release to the player's new line in `log` and that line, or (None, None) if no line came
        within `timeout` s."""
        lines_before = len(log.read_text().splitlines())
        self.press()
        time.sleep(0.08)
        watch.drain()
        t0 = self.release()
        deadline = t0 + timeout
        try:
            while True:
                got = watch.wait(max(0.0, deadline - time.monotonic()))
                if got is None:
                    return None, None
                lines = log.read_text().splitlines()
                if len(lines) > lines_before:
                    return (got - t0) * 1000, lines[-1]
        finally:
            self.answered()

"""The pointer mover: the benches' "moving" scenario."""
import threading
import time

from bench.shared import x11
from bench.shared.skin import MOVE_BOX


class Mover:
    """Moves the pointer around MOVE_BOX, 100 moves a second, from a thread."""

    def __init__(self, display):
        self.x = x11.Display(display)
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

    def rate(self):
        return self.moves / max(self.elapsed, 1e-9)

    def stop(self):
        self._stop.set()
        self._thread.join()
        self.x.close()

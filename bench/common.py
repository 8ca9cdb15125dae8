"""What both benches share, the Windows bar's under Wine and the Linux bar's: the place and look of
the default skin as the bench's settings put it, its background read back, a pointer mover, and a
watch on a player's log. Nothing here knows Wine or the Linux bar."""
import ctypes
import ctypes.util
import os
import pathlib
import select
import threading
import time

import x11

# The default skin and the bench's settings.ini, as the bar uses them.
BAR_X, BAR_W, BAR_H = 400, 200, 28
HANDLE, PADDING = 4, 8
HIDDEN_TOP = HANDLE - BAR_H  # -24
# Points of the background that no button covers (bar coordinates).
SAMPLE_POINTS = [(10, 1), (100, 25), (190, 13), (5, 25)]
ON_BAR = (BAR_X + 190, 14)          # on the background, right of the buttons
ON_STRIP = (BAR_X + 190, 2)         # over the strip a hidden bar leaves
ON_PREV = (BAR_X + 23 + 13, 2 + 10)  # the middle of the first button's frame
AWAY = (700, 500)
# The moving pointer stays near the bar but out of its margin and off every window, so neither
# program gets mouse events: x 350..650, y 30..70.
MOVE_BOX = (350, 30, 650, 70)


def read_bmp(path):
    """(width, height, rows) of an uncompressed 24-bit BMP; rows[y][x] = (r, g, b), y = 0 on top."""
    data = pathlib.Path(path).read_bytes()
    offset = int.from_bytes(data[10:14], "little")
    width = int.from_bytes(data[18:22], "little", signed=True)
    height = int.from_bytes(data[22:26], "little", signed=True)
    bpp = int.from_bytes(data[28:30], "little")
    if bpp != 24:
        raise ValueError(f"{path}: {bpp} bits per pixel, expected 24")
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        row = y if height < 0 else abs(height) - 1 - y
        base = offset + row * stride
        rows.append([(data[base + 3 * x + 2], data[base + 3 * x + 1], data[base + 3 * x])
                     for x in range(width)])
    return width, abs(height), rows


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


class FileWatch:
    """Wakes when a file is written (inotify, which Python's library does not wrap), so a log
    line's arrival is timed to the write."""

    IN_MODIFY = 0x2

    def __init__(self, path):
        libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
        self.fd = libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        if self.fd < 0:
            raise OSError(ctypes.get_errno(), "inotify_init1")
        if libc.inotify_add_watch(self.fd, str(path).encode(), self.IN_MODIFY) < 0:
            raise OSError(ctypes.get_errno(), "inotify_add_watch")

    def drain(self):
        try:
            while os.read(self.fd, 4096):
                pass
        except BlockingIOError:
            pass

    def wait(self, timeout):
        """Time (time.monotonic) of the next write, or None."""
        ready, _, _ = select.select([self.fd], [], [], timeout)
        now = time.monotonic()
        if not ready:
            return None
        self.drain()
        return now

    def close(self):
        os.close(self.fd)

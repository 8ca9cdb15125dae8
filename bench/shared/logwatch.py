"""A watch on a player's log, so a call's arrival is timed to the write of its line."""
import ctypes
import ctypes.util
import os
import select
import time


class FileWatch:
    """Wakes when a file is written (inotify, which Python's library does not wrap)."""

    IN_MODIFY = 0x2

    def __init__(self, path):
        libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
        self.fd = libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        if self.fd < 0:
            raise OSError(ctypes.get_errno(), "inotify_init1")
        if libc.inotify_add_watch(self.fd, str(path).encode(), self.IN_MODIFY) < 0:
            os.close(self.fd)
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

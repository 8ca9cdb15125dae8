"""The X calls the bench needs, through python-xlib: a watcher of the top-level windows, XTest
pointer moves and clicks, the screen's pixels and the pointer's place.

Events are read on a connection of their own; input is injected with XTest from inside the
harness, so a click or a pointer move costs no process start.
"""
import select
import time

from Xlib import X, display, error
from Xlib.ext import xtest

CREATE_NOTIFY, DESTROY_NOTIFY = X.CreateNotify, X.DestroyNotify
UNMAP_NOTIFY, MAP_NOTIFY, CONFIGURE_NOTIFY = X.UnmapNotify, X.MapNotify, X.ConfigureNotify


class Display:
    """One X connection."""

    def __init__(self, name):
        try:
            self.d = display.Display(name)
        except error.DisplayError as e:
            raise RuntimeError(f"cannot open X display {name}: {e}") from e
        self.root = self.d.screen().root
        depth = self.d.screen().root_depth
        formats = [f for f in self.d.display.info.pixmap_formats if f.depth == depth]
        # pixels() reads 32-bit little-endian pixels, red in bits 16..23, as Xvfb's 24-bit screens are.
        if (depth != 24 or not formats or formats[0].bits_per_pixel != 32
                or self.d.display.info.image_byte_order != X.LSBFirst):
            raise RuntimeError(f"display {name}: depth {depth}, not a 32-bit little-endian pixel")

    def close(self):
        if self.d:
            self.d.close()
            self.d = None

    def flush(self):
        self.d.flush()

    def sync(self):
        self.d.sync()

    # ---- input ----------------------------------------------------------------------------

    def move(self, x, y, flush=True):
        xtest.fake_input(self.d, X.MotionNotify, x=int(x), y=int(y))
        if flush:
            self.flush()

    def button(self, press, number=1):
        xtest.fake_input(self.d, X.ButtonPress if press else X.ButtonRelease, number)
        self.flush()

    def pointer(self):
        reply = self.root.query_pointer()
        return reply.root_x, reply.root_y

    def move_verified(self, x, y, attempts=50):
        """Moves the pointer and checks it got there (the first move on a new server can be lost)."""
        for _ in range(attempts):
            self.move(x, y)
            self.sync()
            if self.pointer() == (x, y):
                return
            time.sleep(0.05)
        raise RuntimeError(f"the pointer does not go to {x},{y}")

    # ---- screen contents ------------------------------------------------------------------

    def pixels(self, left, top, points):
        """The screen's colours (r, g, b) at the given (x, y) points, read in one image of the
        rectangle from (left, top) that holds them all."""
        width = max(x for x, _ in points) - left + 1
        height = max(y for _, y in points) - top + 1
        try:
            data = self.root.get_image(left, top, width, height, X.ZPixmap, 0xFFFFFFFF).data
        except error.XError:
            return None
        out = []
        for x, y in points:
            at = ((y - top) * width + (x - left)) * 4  # 32-bit rows need no padding
            out.append((data[at + 2], data[at + 1], data[at]))
        return out


class Watcher(Display):
    """Follows the top-level windows: creation, geometry, mapping, destruction, with the time
    (time.monotonic) each event was read."""

    def __init__(self, name):
        super().__init__(name)
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.sync()
        self.fd = self.d.fileno()
        self.geometry = {}  # window -> [x, y, width, height]
        self.mapped = set()

    def pump(self, timeout=0.0):
        """Reads the events that are there, waiting up to `timeout` s for the first. Returns a list
        of (time, kind, window, geometry)."""
        out = []
        count = self.d.pending_events()
        if not count:
            if timeout <= 0:
                return out
            ready, _, _ = select.select([self.fd], [], [], timeout)
            count = self.d.pending_events()
            if not ready and not count:
                return out
        while count:
            for _ in range(count):
                e = self.d.next_event()
                now = time.monotonic()
                kind = e.type
                if kind in (CREATE_NOTIFY, CONFIGURE_NOTIFY):
                    w = e.window.id
                    self.geometry[w] = [e.x, e.y, e.width, e.height]
                    out.append((now, kind, w, tuple(self.geometry[w])))
                elif kind == MAP_NOTIFY:
                    w = e.window.id
                    self.mapped.add(w)
                    out.append((now, kind, w, tuple(self.geometry.get(w, ()))))
                elif kind in (UNMAP_NOTIFY, DESTROY_NOTIFY):
                    w = e.window.id
                    self.mapped.discard(w)
                    if kind == DESTROY_NOTIFY:
                        self.geometry.pop(w, None)
                    out.append((now, kind, w, ()))
            count = self.d.pending_events()
        return out

    def mapped_with_size(self, width, height):
        return [w for w in self.mapped if tuple(self.geometry.get(w, (0, 0, 0, 0))[2:]) == (width, height)]

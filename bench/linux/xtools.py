"""The X side of the Linux bench, through python-xlib: input injected with XTest from inside the
harness (a click or a pointer move costs no process start), the top-level windows followed from
their events, and the screen's pixels read back."""
import select
import time

from Xlib import X, display
from Xlib.ext import xtest


class Display:
    """One X connection."""

    def __init__(self, name):
        self.d = display.Display(name)
        self.root = self.d.screen().root
        if not self.d.has_extension("XTEST"):
            raise RuntimeError(f"the X server on {name} has no XTEST")

    def close(self):
        self.d.close()

    def move(self, x, y):
        xtest.fake_input(self.d, X.MotionNotify, x=int(x), y=int(y))
        self.d.flush()

    def button(self, press, number=1):
        xtest.fake_input(self.d, X.ButtonPress if press else X.ButtonRelease, number)
        self.d.flush()

    def pointer(self):
        reply = self.root.query_pointer()
        return reply.root_x, reply.root_y

    def move_verified(self, x, y, attempts=50):
        """Moves the pointer and checks it got there (the first move on a new server can be lost)."""
        for _ in range(attempts):
            self.move(x, y)
            if self.pointer() == (x, y):
                return
            time.sleep(0.05)
        raise RuntimeError(f"the pointer does not go to {x},{y}")

    def pixels(self, points):
        """The screen's colours (r, g, b) at the given (x, y) points, read in one image of the
        rectangle that holds them all."""
        left = min(x for x, _ in points)
        top = min(y for _, y in points)
        width = max(x for x, _ in points) - left + 1
        height = max(y for _, y in points) - top + 1
        image = self.root.get_image(left, top, width, height, X.ZPixmap, 0xFFFFFFFF)
        data = image.data
        stride = len(data) // height
        out = []
        for x, y in points:
            i = (y - top) * stride + (x - left) * 4  # 32 bits a pixel, blue first, on a 24-bit screen
            out.append((data[i + 2], data[i + 1], data[i]))
        return out


class Watcher(Display):
    """Follows the top-level windows: creation, geometry, mapping, destruction, with the time
    (time.monotonic) each event was read."""

    def __init__(self, name):
        super().__init__(name)
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.d.sync()
        self.geometry = {}  # window id -> [x, y, width, height]
        self.mapped = set()

    def pump(self, timeout=0.0):
        """Reads the events that are there, waiting up to `timeout` s for the first. Returns a list
        of (time, kind, window id, geometry)."""
        out = []
        if not self.d.pending_events():
            if timeout <= 0:
                return out
            ready, _, _ = select.select([self.d.fileno()], [], [], timeout)
            if not ready and not self.d.pending_events():
                return out
        while self.d.pending_events():
            event = self.d.next_event()
            now = time.monotonic()
            kind = event.type
            if kind == X.CreateNotify:
                w = event.window.id
                self.geometry[w] = [event.x, event.y, event.width, event.height]
                out.append((now, kind, w, tuple(self.geometry[w])))
            elif kind == X.ConfigureNotify:
                w = event.window.id
                self.geometry[w] = [event.x, event.y, event.width, event.height]
                out.append((now, kind, w, tuple(self.geometry[w])))
            elif kind == X.MapNotify:
                w = event.window.id
                self.mapped.add(w)
                out.append((now, kind, w, tuple(self.geometry.get(w, ()))))
            elif kind in (X.UnmapNotify, X.DestroyNotify):
                w = event.window.id
                self.mapped.discard(w)
                if kind == X.DestroyNotify:
                    self.geometry.pop(w, None)
                out.append((now, kind, w, ()))
        return out

    def mapped_with_size(self, width, height):
        return [w for w in self.mapped if tuple(self.geometry.get(w, (0, 0, 0, 0))[2:]) == (width, height)]

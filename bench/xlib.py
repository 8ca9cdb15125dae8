"""The few Xlib and XTest calls the bench needs, through ctypes (no Python packages needed).

Events are read on a connection of their own; input is injected with XTest from inside the
harness, so a click or a pointer move costs no process start.
"""
import ctypes
import ctypes.util
import os
import select
import time

_x11 = ctypes.CDLL("libX11.so.6")
_xtst = ctypes.CDLL("libXtst.so.6")

Window = ctypes.c_ulong
_Display = ctypes.c_void_p

_x11.XInitThreads.restype = ctypes.c_int
_x11.XOpenDisplay.restype = _Display
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XCloseDisplay.argtypes = [_Display]
_x11.XDefaultRootWindow.restype = Window
_x11.XDefaultRootWindow.argtypes = [_Display]
_x11.XConnectionNumber.argtypes = [_Display]
_x11.XPending.argtypes = [_Display]
_x11.XNextEvent.argtypes = [_Display, ctypes.c_void_p]
_x11.XSelectInput.argtypes = [_Display, Window, ctypes.c_long]
_x11.XFlush.argtypes = [_Display]
_x11.XSync.argtypes = [_Display, ctypes.c_int]
_x11.XGetImage.restype = ctypes.c_void_p
_x11.XGetImage.argtypes = [_Display, Window, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                           ctypes.c_ulong, ctypes.c_int]
_x11.XGetPixel.restype = ctypes.c_ulong
_x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
_x11.XDestroyImage.argtypes = [ctypes.c_void_p]
_x11.XQueryPointer.argtypes = [_Display, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                               ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                               ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                               ctypes.POINTER(ctypes.c_uint)]
_xtst.XTestFakeMotionEvent.argtypes = [_Display, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
_xtst.XTestFakeButtonEvent.argtypes = [_Display, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

# Several connections are used from several threads.
_x11.XInitThreads()

SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFF

CREATE_NOTIFY, DESTROY_NOTIFY, UNMAP_NOTIFY, MAP_NOTIFY = 16, 17, 18, 19
REPARENT_NOTIFY, CONFIGURE_NOTIFY = 21, 22


class _Head(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", Window), ("window", Window)]


class _Create(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("parent", Window), ("window", Window),
                ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int)]


class _Configure(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", Window), ("window", Window),
                ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int)]


class Display:
    """One X connection."""

    def __init__(self, name):
        self.d = _x11.XOpenDisplay(name.encode())
        if not self.d:
            raise RuntimeError(f"cannot open X display {name}")
        self.root = _x11.XDefaultRootWindow(self.d)

    def close(self):
        if self.d:
            _x11.XCloseDisplay(self.d)
            self.d = None

    def flush(self):
        _x11.XFlush(self.d)

    def sync(self):
        _x11.XSync(self.d, 0)

    # ---- input ----------------------------------------------------------------------------

    def move(self, x, y, flush=True):
        _xtst.XTestFakeMotionEvent(self.d, -1, int(x), int(y), 0)
        if flush:
            self.flush()

    def button(self, press, number=1):
        _xtst.XTestFakeButtonEvent(self.d, number, 1 if press else 0, 0)
        self.flush()

    def pointer(self):
        root, child = Window(), Window()
        rx, ry, wx, wy = ctypes.c_int(), ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
        mask = ctypes.c_uint()
        _x11.XQueryPointer(self.d, self.root, ctypes.byref(root), ctypes.byref(child), ctypes.byref(rx),
                           ctypes.byref(ry), ctypes.byref(wx), ctypes.byref(wy), ctypes.byref(mask))
        return rx.value, ry.value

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
        image = _x11.XGetImage(self.d, self.root, left, top, width, height, ALL_PLANES, Z_PIXMAP)
        if not image:
            return None
        try:
            out = []
            for x, y in points:
                v = _x11.XGetPixel(image, x - left, y - top)
                out.append(((v >> 16) & 255, (v >> 8) & 255, v & 255))
            return out
        finally:
            _x11.XDestroyImage(image)


class Watcher(Display):
    """Follows the top-level windows: creation, geometry, mapping, destruction, with the time
    (time.monotonic) each event was read."""

    def __init__(self, name):
        super().__init__(name)
        _x11.XSelectInput(self.d, self.root, SUBSTRUCTURE_NOTIFY_MASK)
        self.sync()
        self.fd = _x11.XConnectionNumber(self.d)
        self.geometry = {}  # window -> [x, y, width, height]
        self.mapped = set()
        self._buffer = (ctypes.c_long * 24)()

    def pump(self, timeout=0.0):
        """Reads the events that are there, waiting up to `timeout` s for the first. Returns a list
        of (time, kind, window, geometry)."""
        out = []
        if not _x11.XPending(self.d):
            if timeout <= 0:
                return out
            ready, _, _ = select.select([self.fd], [], [], timeout)
            if not ready and not _x11.XPending(self.d):
                return out
        while _x11.XPending(self.d):
            _x11.XNextEvent(self.d, self._buffer)
            now = time.monotonic()
            head = _Head.from_buffer(self._buffer)
            kind = head.type
            if kind == CREATE_NOTIFY:
                e = _Create.from_buffer(self._buffer)
                self.geometry[e.window] = [e.x, e.y, e.width, e.height]
                out.append((now, kind, e.window, tuple(self.geometry[e.window])))
            elif kind == CONFIGURE_NOTIFY:
                e = _Configure.from_buffer(self._buffer)
                self.geometry[e.window] = [e.x, e.y, e.width, e.height]
                out.append((now, kind, e.window, tuple(self.geometry[e.window])))
            elif kind == MAP_NOTIFY:
                self.mapped.add(head.window)
                out.append((now, kind, head.window, tuple(self.geometry.get(head.window, ()))))
            elif kind in (UNMAP_NOTIFY, DESTROY_NOTIFY):
                self.mapped.discard(head.window)
                if kind == DESTROY_NOTIFY:
                    self.geometry.pop(head.window, None)
                out.append((now, kind, head.window, ()))
        return out

    def mapped_with_size(self, width, height):
        return [w for w in self.mapped if tuple(self.geometry.get(w, (0, 0, 0, 0))[2:]) == (width, height)]


class FileWatch:
    """Wakes when a file is written (inotify), so a log line's arrival is timed to the write."""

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

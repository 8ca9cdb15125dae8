"""The Wayland shell for the shared scenarios (tests/scenarios/shell.py says what a driver offers):
the bar under a headless sway of its own (wayland_desk.WaylandDesktop), the stand-in MPRIS player
and notification server on its bus.

The bar is one layer surface; where the compositor puts it is read from the requests the bar sends
(libwayland's WAYLAND_DEBUG trace: the compositor's input, written by libwayland, not by brivel),
and grim's pictures show what the screen holds. The surface is the bar plus a see-through ring of R
pixels on its left, right and bottom, R being how far the settings' hover margin reaches past the
bar: its whole pixels, and the one past them (the near test's far bound is inclusive).

A report is a desktop notification with the one "brivel: <text>" line on stderr: nothing shows on
the screen and nothing holds the program, which ends with 1 on its own."""
import importlib.util
import math
import pathlib
import re
import sys

# After the scenarios' own folder: its test modules bear the same names as this folder's.
sys.path.append(str(pathlib.Path(__file__).resolve().parent))
import wayland_desk  # noqa: E402
# The scenarios' helpers, for the Wayland-only tests (the scenarios have them already).
sys.path.append(str(pathlib.Path(__file__).resolve().parents[1] / "scenarios"))
import shell  # noqa: E402
from wayland_desk import desktop, e2e  # noqa: E402

# The X11 driver's player: the same stand-in on the same kind of bus.
_spec = importlib.util.spec_from_file_location(
    "x11_driver", pathlib.Path(__file__).resolve().parents[1] / "linux" / "driver.py")
x11_driver = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(x11_driver)

NAMESPACE = "brivel"
MAX_RING = 4096  # the shell's cap on the ring, whatever the margin
# The summary of a report's notification: the text is its body, its sender's name the title.
STOPPED = desktop.STOPPED
# What settings.ini's keys read when the file or the key is missing.
MISSING_KEY = "1"
FOCUS_TITLE = "brivel focus holder"


class BarTrace:
    """The bar's layer surface as the compositor has it, from the trace: its committed size and
    margins, whether a buffer is attached, and every (left, top) it took, read on as the trace grows."""

    def __init__(self, desk):
        self.desk = desk
        self._read_to = 0
        self._pending_text = ""
        self.layer = self.surface = None  # the ids of the bar's two objects while they live
        self.pending, self.current = {}, {}
        self.mapped = False
        self.created = False  # any bar surface at all, even one destroyed since
        self.moves = []  # the surface's committed (margin left, margin top), each change

    def update(self):
        path = self.desk.stderr_path
        if path is None or not path.exists():
            return self
        with open(path, "rb") as f:
            f.seek(self._read_to)
            chunk = f.read()
        self._read_to += len(chunk)
        text = self._pending_text + chunk.decode("utf-8", "replace")
        *lines, self._pending_text = text.split("\n")  # a line being written waits for its end
        for line in lines:
            m = wayland_desk.TRACE_LINE.fullmatch(line)
            if m and m["sent"]:
                self._request(m["object"], int(m["id"]), m["message"], m["args"])
        return self

    def _request(self, interface, oid, message, args):
        if interface == "zwlr_layer_shell_v1" and message == "get_layer_surface":
            found = re.fullmatch(r'new id zwlr_layer_surface_v1@(\d+), wl_surface@(\d+), .*, "(.*)"', args)
            if found and found[3] == NAMESPACE:
                self.layer, self.surface = int(found[1]), int(found[2])
                self.pending, self.current, self.mapped, self.created = {}, {}, False, True
        elif interface == "zwlr_layer_surface_v1" and oid == self.layer:
            if message in ("set_size", "set_margin"):
                self.pending[message] = tuple(int(v) for v in args.split(", "))
            elif message == "destroy":
                self.layer, self.mapped = None, False
        elif interface == "wl_surface" and oid == self.surface:
            if message == "attach":
                self.pending["buffer"] = not args.startswith("nil")
            elif message == "commit":
                before = self.position()
                self.current.update(self.pending)
                self.pending = {}
                self.mapped = self.layer is not None and self.current.get("buffer", False)
                if self.position() is not None and self.position() != before:
                    self.moves.append(self.position())
            elif message == "destroy":
                self.surface, self.mapped = None, False

    def position(self):
        if "set_margin" not in self.current:
            return None
        top, _right, _bottom, left = self.current["set_margin"]
        return left, top

    def surface_rect(self):
        """[left, top, right, bottom] of the mapped surface, or None."""
        if not self.mapped or "set_size" not in self.current:
            return None
        (left, top), (width, height) = self.position() or (0, 0), self.current["set_size"]
        return [left, top, left + width, top + height]


def ring(settings_files, logical=1):
    """R for the first of the settings files that exists: how far past the bar its [gen] padding
    reaches, the last pixel counted (the near test's far bound is inclusive); at least that pixel,
    which the top row keeps near a shown bar whatever the margin. The padding is in skin pixels:
    `logical` of the surface's each (a fixed scale over the output's)."""
    text = None
    for path in settings_files:
        if path.is_file():
            data = path.read_bytes()
            text = data.decode("utf-16") if data[:2] in (b"\xff\xfe", b"\xfe\xff") else data.decode("utf-8",
                                                                                                 "replace")
            break
    value = MISSING_KEY
    if text is not None:
        section = None
        for line in text.splitlines():
            line = line.strip()
            if line.startswith("[") and "]" in line:
                section = line[1:line.index("]")].strip().lower()
            elif section == "gen" and "=" in line and line.split("=", 1)[0].strip().lower() == "padding":
                value = line.split("=", 1)[1].strip().strip("\"'")
                break
    try:
        pixels = float(value)
    except ValueError:
        return None  # the bar reports it; there is no ring to know
    return min(MAX_RING, max(1, math.floor(round(pixels * 15) / (15 / logical)) + 1))


class MoveLog:
    def __init__(self, trace):
        self.trace = trace.update()
        self.start = len(trace.moves)

    def positions(self):
        """The bar's (left, top) at each move: the surface's less the ring."""
        r = self.trace.update().ring
        return [(left + r, top) for left, top in self.trace.moves[self.start:]]


class BackdropPresses:
    """The presses that reach the backdrop's surface from now on."""

    def __init__(self, backdrop):
        self.backdrop = backdrop
        self.start = len(backdrop.read())

    def presses(self, count=0):
        """Once count of them have come (within a deadline), every press so far."""
        e2e.wait_for(lambda: len(self.backdrop.read()) - self.start >= count, 10,
                     f"{count} presses on the backdrop")
        return self.backdrop.read()[self.start:]


class Driver(e2e.OnDesk):
    SCREENS = {"": 96}  # Wayland's logical pixels, 15 twips each
    GRACE = 0.5
    END_GRACE = 0.7
    DOUBLE_CLICK_REACH = 2  # the bar's own rule (core/DoubleClick.h)
    SEP = "/"
    CODE_PAGE = "utf-8"
    # The compositor tells a surface of the pointer as it moves: one made anew by a load under a
    # pointer that stays hears nothing of it.
    SEES_A_STILL_POINTER = False
    REPORT_HOLDS = False  # a notification: the bar ends as soon as it has sent it
    BLENDINGS = {"": "blend"}  # the compositor blends every surface's premultiplied pixels
    # The input region is the hover margin around the solid pixels too: only what the compositor
    # sends the surface tells the bar the pointer is near.
    MARGIN_TAKES_PRESSES = True

    # sway manages windows itself: window_manager asks for nothing more.
    def __init__(self, screen="", window_manager=False, blending="", nested=False):
        if screen not in self.SCREENS or blending not in self.BLENDINGS:
            raise ValueError(f"no Wayland screen {screen!r} or blending {blending!r}")
        self.desk = wayland_desk.WaylandDesktop(nested=nested)
        self.trace = None
        self.holder = None

    def __enter__(self):
        self.desk.__enter__()
        try:
            self.notifications = self.desk.own(desktop.NotificationServer(self.desk))
        except BaseException:
            self.desk.__exit__(*sys.exc_info())
            raise
        self.folder = self.desk.config
        self.program_folder = self.desk.app
        return self

    def __exit__(self, *exc):
        return self.desk.__exit__(*exc)

    def shown_path(self, path):
        return str(path)

    def focus_window(self):
        self.holder = self.desk.own(wayland_desk.Toplevel(self.desk, FOCUS_TITLE))
        return FOCUS_TITLE

    def focused(self):
        """sway's focused node, and whether our window is still activated: sway deactivates it when
        any other surface gets the keyboard, a layer surface included."""
        return {"sway's focused node": wayland_desk.focused_in_tree(self.desk.sway),
                "the activated window": FOCUS_TITLE if self.holder.activated() else "none"}

    def skin_tool(self, *args):
        return x11_driver.skin_tool(self.desk, *args)

    def player(self):
        return x11_driver.Player(self.desk)

    def beneath(self):
        return BackdropPresses(self.desk.backdrop)

    def start(self, env=None, logical=1):
        """Starts the bar; env changes its variables, logical is its surface's pixels per skin pixel
        (the Wayland-only tests' own use)."""
        self.trace = BarTrace(self.desk)
        self.trace.ring = ring([self.desk.config / "settings.ini", self.desk.app / "settings.ini",
                                self.desk.system_config / "settings.ini"], logical)
        self.desk.start(env)

    # -- the bar ---------------------------------------------------------------------------------

    def _reports(self):
        return [n for n in self.notifications.received() if n[0] == "brivel"]

    def wait_bar(self):
        def shown():
            if self._reports():
                raise AssertionError(f"brivel reports instead of showing its bar: {self.console()}")
            if not self.running() and not self.bar_rect():
                raise AssertionError(f"brivel ended with {self.desk.process.returncode} before showing "
                                     f"its bar: {self.console()}")
            return self.bar_rect()
        return e2e.wait_for(shown, 30, "the bar's surface to show")

    def bar_rect(self):
        if self.trace is None or not self.running():
            return None
        surface = self.trace.update().surface_rect()
        r = self.trace.ring
        if surface is None or r is None:
            return None
        left, top, right, bottom = surface
        return [left + r, top, right - r, bottom - r]

    def bar_exists(self):
        if self.trace is None:
            return False
        trace = self.trace.update()
        # A bar that has ended took its surface with it: whether it made one at all is what counts.
        return trace.layer is not None if self.running() else trace.created

    def report_shown(self):
        return bool(self._reports())

    def wait_report(self):
        """The report: the one notification, its app name as the title, its summary the shell's for a
        bar that stops, its body the text of the one line on stderr."""
        def sent():
            if not self._reports() and not self.running():
                raise AssertionError(f"brivel ended with {self.desk.process.returncode} without a "
                                     f"notification: {self.console()!r}")
            return self._reports()
        reports = e2e.wait_for(sent, 30, "the report's notification")
        if len(reports) != 1:
            raise AssertionError(f"{len(reports)} notifications: {reports}")
        app, _replaces, summary, body = reports[0]
        if summary != STOPPED:
            raise AssertionError(f"the notification's summary is {summary!r}, not {STOPPED!r}")
        err = self.console()
        if not (err.startswith("brivel: ") and err.endswith("\n") and err.count("\n") == 1):
            raise AssertionError(f"stderr is not one report line: {err!r}")
        if body != err[len("brivel: "):-1]:
            raise AssertionError(f"the notification says {body!r}, stderr {err!r}")
        return e2e.Report(app, body)

    RELOAD_REPORT_SHOWS = False  # a notification: the desktop's to show and take away

    def wait_reload_report(self, n):
        return x11_driver.notified_reload_report(self.console, self.notifications, n)

    def close_report(self, nth):
        raise AssertionError("a notification holds nothing open: there is no report to close")

    def console(self):
        return self.desk.console()

    # -- the pointer and the screen ----------------------------------------------------------------

    def gesture(self, *steps):
        self.desk.gesture(*(" ".join(map(str, step)) for step in steps))

    def screenshot(self, rect=None):
        return self.desk.screenshot(rect)

    def stable_shot(self, rect=None):
        return self.desk.stable_shot(rect)

    def move_log(self):
        return MoveLog(self.trace)

"""The X11 shell for the shared scenarios (tests/scenarios/shell.py says what a driver offers): the
Linux bar on a desktop.Desktop, a stand-in MPRIS player and notification server on its bus, and its
report, which goes to stderr and into a window of its own (a failed load's, to stderr and to the
notification server)."""
import os
import pathlib
import signal
import subprocess
import sys

from Xlib import X, display as xdisplay, error as xerror

# After the scenarios' own folder: its test modules bear the same names as this folder's.
sys.path.append(str(pathlib.Path(__file__).resolve().parent))
import desktop  # noqa: E402
from desktop import e2e  # noqa: E402

CALLS = {"Previous": "prev", "Pause": "pause", "Stop": "stop", "Play": "play", "Next": "next"}
# The summary of the notification of a load that failed while the bar runs on.
KEPT_SKIN = "brivel keeps the skin it shows"


def notified_reload_report(console, notifications, n):
    """The nth report of a load that failed, as both Linux bars give it: the nth line on stderr,
    "brivel: <text>", and the nth notification, with the text as its body, replacing the one before."""
    def lines():
        return len(console().splitlines()) >= n and console().splitlines()
    found = e2e.wait_for(lines, 30, f"report {n} on stderr")
    if len(found) != n:
        raise AssertionError(f"{len(found)} lines on stderr, not {n}: {found}")
    if not found[-1].startswith("brivel: "):
        raise AssertionError(f"stderr's last line is not a report: {found[-1]!r}")
    text = found[-1][len("brivel: "):]
    app, replaces, summary, body = notifications.wait_received(n)[n - 1]
    if (summary, body) != (KEPT_SKIN, text):
        raise AssertionError(f"notification {n} is {summary!r}: {body!r}, not {KEPT_SKIN!r}: {text!r}")
    if replaces != str(n - 1):
        raise AssertionError(f"notification {n} replaces {replaces}, not the one before it")
    return e2e.Report(app, text)


def skin_tool(desk, *args):
    """(exit status, lines) of the Linux brivel-skin run in the desktop's places."""
    tool = os.environ.get("BRIVEL_LINUX_SKIN")
    if not tool:
        raise RuntimeError("BRIVEL_LINUX_SKIN is not set (run the Linux end-to-end tests through CTest)")
    result = subprocess.run([tool, *map(str, args)], env=desk.env, cwd=desk.dir, capture_output=True,
                            text=True, timeout=60)
    return result.returncode, result.stdout.splitlines()


def skin_tool_start(desk, *args):
    """The Linux brivel-skin started in the desktop's places, its output on pipes, not waited for."""
    tool = os.environ.get("BRIVEL_LINUX_SKIN")
    if not tool:
        raise RuntimeError("BRIVEL_LINUX_SKIN is not set (run the Linux end-to-end tests through CTest)")
    return subprocess.Popen([tool, *map(str, args)], env=desk.env, cwd=desk.dir, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


class Player:
    def __init__(self, desk):
        self.player = desk.own(desktop.Player(desk))

    def received(self):
        """The buttons whose methods were called; any other call as it is."""
        return [CALLS.get(call, call) for call in self.player.calls()]

    def wait_received(self, count):
        self.player.wait_calls(count)
        return self.received()


class MoveLog:
    def __init__(self, desk, window):
        self.log = desk.own(desktop.MoveLog(desk, window))

    def positions(self):
        return self.log.stop()


class Backdrop:
    """e2e.backdrop's checkerboard as a window over the whole screen, beneath every other: the desktop
    beneath the bar, which a compositor draws too (picom draws none of the root window's own
    background), and which hears the presses that reach it."""

    def __init__(self, desk):
        self.x = xdisplay.Display(desk.display)
        screen = self.x.screen()
        square = e2e.BACKDROP_SQUARE
        tile = screen.root.create_pixmap(2 * square, 2 * square, screen.root_depth)
        for (x, y) in ((0, 0), (square, 0), (0, square), (square, square)):
            r, g, b = e2e.backdrop(x, y)
            gc = tile.create_gc(foreground=(r << 16) | (g << 8) | b)
            tile.fill_rectangle(gc, x, y, square, square)
        self.window = screen.root.create_window(
            0, 0, screen.width_in_pixels, screen.height_in_pixels, 0, screen.root_depth,
            override_redirect=True, background_pixmap=tile, event_mask=X.ButtonPressMask)
        self.window.map()
        self.window.configure(stack_mode=X.Below)
        self.x.sync()
        self.found = []

    def presses(self, since=0, count=0):
        """Once count of them have come after the first `since` (within a deadline), those."""
        def read():
            self.x.sync()  # and every press the server sent before it has come
            while self.x.pending_events():
                event = self.x.next_event()
                if event.type == X.ButtonPress:
                    self.found.append((event.root_x, event.root_y))
            return len(self.found) - since >= count
        e2e.wait_for(read, 10, f"{count} presses on the backdrop")
        return self.found[since:]

    def close(self):
        self.x.close()


class BackdropPresses:
    """The presses that reach the backdrop from now on."""

    def __init__(self, backdrop):
        self.backdrop = backdrop
        self.start = len(backdrop.presses())

    def presses(self, count=0):
        """Once count of them have come (within a deadline), every press so far."""
        return self.backdrop.presses(self.start, count)


class Driver(e2e.OnDesk):
    # name: (the dpi the bar must work in, the display's own dpi, Xft.dpi)
    _SCREENS = {
        "": (96, 96, None),
        "AtXftDpi120": (120, 96, 120),  # Xft.dpi, as desktops set it, wins over the physical size
        "AtPhysical120Dpi": (120, 120, None),
        "AtXftDpi96OnA120DpiScreen": (96, 120, 96),
    }
    SCREENS = {name: dpi for name, (dpi, _, _) in _SCREENS.items()}
    GRACE = 0.5
    END_GRACE = 0.7
    DOUBLE_CLICK_REACH = 2  # the bar's own rule (core/DoubleClick.h)
    SEES_A_STILL_POINTER = True  # the bar asks X where the pointer is
    REPORT_HOLDS = True  # a window, until closed
    SEP = "/"
    CODE_PAGE = "utf-8"  # file names are bytes, and the settings' bytes name them
    # The ways a report closes: any key, or a click on it.
    _CLOSE = ("key Return", "mouseclick 1", "key space")
    # Without a compositor an alpha skin's pixels of alpha 128 or more show opaque, the others not
    # at all; with one (picom) the bar's window blends.
    MARGIN_TAKES_PRESSES = False  # the bar asks where the pointer is: presses go by its pixels alone
    BLENDINGS = {"": "cut", "WithCompositor": "blend"}

    def __init__(self, screen="", window_manager=False, blending=""):
        _, dpi, xft_dpi = self._SCREENS[screen]
        self.desk = desktop.Desktop(dpi=dpi, xft_dpi=xft_dpi, window_manager=window_manager)
        self.compositing = self.BLENDINGS[blending] == "blend"
        self.backdrop = None
        self.holder = None
        self.window = None
        self.report = None

    def __enter__(self):
        self.desk.__enter__()
        try:
            self.notifications = self.desk.own(desktop.NotificationServer(self.desk))
            if self.compositing:
                self.backdrop = self.desk.own(Backdrop(self.desk))
                self.desk.own(desktop.Compositor(self.desk))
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
        self.holder = self.desk.own(desktop.xfocus.FocusWindow(self.desk.display))
        return self.holder.name

    def focused(self):
        return desktop.xfocus.focused(self.desk.x)

    def skin_tool(self, *args):
        return skin_tool(self.desk, *args)

    def skin_tool_start(self, *args):
        return skin_tool_start(self.desk, *args)

    def interrupt(self, process):
        process.send_signal(signal.SIGINT)  # what a terminal's Ctrl+C sends

    def player(self):
        return Player(self.desk)

    def beneath(self):
        if self.backdrop is None:
            self.backdrop = self.desk.own(Backdrop(self.desk))
        return BackdropPresses(self.backdrop)

    # -- the bar ---------------------------------------------------------------------------------

    def wait_bar(self):
        self.window = self.desk.wait_bar()
        return desktop.rect(self.window)

    def bar_rect(self):
        if self.window is None:
            bar = self.desk.bar()
            return desktop.rect(bar) if bar else None
        try:
            if self.window.get_attributes().map_state == X.IsViewable:
                return desktop.rect(self.window)
        except xerror.XError:  # gone meanwhile
            pass
        # A load makes the bar's window again: the one shown now, once it is the only one.
        shown = self.desk.windows(override_redirect=True)
        if len(shown) != 1:
            return None
        try:
            rect = desktop.rect(shown[0])
        except xerror.XError:
            return None
        self.window = shown[0]
        return rect

    def bar_exists(self):
        return bool(self.desk.windows(override_redirect=True))

    def report_shown(self):
        return bool(self.desk.windows(override_redirect=False))

    def wait_report(self):
        """The report: its window's title, and the one line "brivel: <text>" on stderr."""
        self.report = self.desk.wait_report()
        err = self.desk.stderr()
        if not (err.startswith("brivel: ") and err.endswith("\n") and err.count("\n") == 1):
            raise AssertionError(f"stderr is not one report line: {err!r}")
        return e2e.Report(self.report.get_wm_name(), err[len("brivel: "):-1])

    RELOAD_REPORT_SHOWS = False  # a notification: the desktop's to show and take away

    def wait_reload_report(self, n):
        """The nth report of a failed load (see notified_reload_report); no window shows for it."""
        report = notified_reload_report(self.desk.stderr, self.notifications, n)
        if self.report_shown():
            raise AssertionError("a report window shows for a load that failed")
        # A load that fails makes no window anew: the bar shown is the one bar_rect saw last.
        shown = [w.id for w in self.desk.windows(override_redirect=True)]
        if self.window is None or shown != [self.window.id]:
            raise AssertionError(f"the bar's windows are {shown}, not the one shown before ({self.window})")
        return report

    def close_report(self, nth):
        left, top, right, bottom = desktop.rect(self.report)
        self.desk.move((left + right) // 2, (top + bottom) // 2)
        self.desk.xte(self._CLOSE[nth % len(self._CLOSE)])

    def console(self):
        return self.desk.stderr()

    # -- the pointer and the screen ----------------------------------------------------------------

    def gesture(self, *steps):
        words = {"click": "mouseclick", "down": "mousedown", "up": "mouseup"}
        commands = []
        for step, *values in steps:
            if step == "move":
                commands.append("mousemove %d %d" % tuple(values))
            elif step == "wait":
                commands.append(f"usleep {values[0] * 1000}")
            else:
                commands.append(f"{words[step]} {values[0]}")
        self.desk.xte(*commands)

    def screenshot(self, rect=None):
        return self.desk.screenshot(rect)

    def stable_shot(self, rect=None):
        return self.desk.stable_shot(rect)

    def move_log(self):
        return MoveLog(self.desk, self.window or self.desk.bar())

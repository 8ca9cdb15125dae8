"""End-to-end harness of the Linux bar: the real brivel on an Xvfb display of its own, with a
session bus, a program folder and a configuration folder of its own, driven with a real pointer
(xte, through XTest, so that it moves as a mouse does) and observed from outside (python3-xlib).

    with desktop.Desktop() as desk:
        e2e.TestSkin().write(desk.config / "skins" / "t")
        e2e.write_ini(desk.config / "settings.ini", {"gen": {"skin": "t"}, "pos": {"x": "40"}})
        desk.move(60, 5)
        desk.start()
        bar = desk.wait_bar()          # the bar's X window, shown

Needs BRIVEL_LINUX, BRIVEL_MPRIS_PLAYER and BRIVEL_NOTIFY_SERVER (CTest sets them). The display runs
at 96 dpi unless told otherwise: 15 twips per pixel. The backdrop on the root window is e2e.backdrop's
checkerboard.
"""
import os
import pathlib
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
from typing import NamedTuple

from Xlib import X, Xatom, display as xdisplay
from Xlib.ext import shape

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import e2e  # noqa: E402
import xfocus  # noqa: E402

wait_for = e2e.wait_for

# The summary of the notification of a bar that stops: the report is its body, "brivel" its app name.
STOPPED = "brivel has stopped"

# Prints the private bus's address and holds the bus open until its standard input closes.
_HOLD_BUS = "import os, sys; print(os.environ['DBUS_SESSION_BUS_ADDRESS'], flush=True); sys.stdin.read()"


def _env(name):
    value = os.environ.get(name)
    if not value:
        raise RuntimeError(f"{name} is not set (run the Linux end-to-end tests through CTest)")
    return value


def install_bar(folder):
    """The bar's programs copied into `folder`: brivel, and brivel-wayland and brivel-x11 beside
    it, one of which it starts."""
    program = pathlib.Path(_env("BRIVEL_LINUX"))
    shutil.copy2(program, folder / "brivel")
    for bar in ("brivel-wayland", "brivel-x11"):
        shutil.copy2(program.with_name(bar), folder / bar)


def isolated(folder):
    """The variables that say where a Linux bar looks for its files, all inside `folder`, so that
    nothing of the machine's brivel or of the developer's own settings is seen."""
    folder = pathlib.Path(folder)
    return {"HOME": str(folder / "home"), "XDG_CONFIG_HOME": str(folder / "config"),
            "XDG_CONFIG_DIRS": str(folder / "xdg"), "XDG_DATA_HOME": str(folder / "data"),
            "XDG_DATA_DIRS": str(folder / "share")}


class Desktop:
    """A display (with window_manager, under openbox), a bus and the folders of one run of the bar. `config` is the folder where the bar
    looks for settings.ini first ($XDG_CONFIG_HOME/brivel), `app` the program's own folder, and
    `system_config` the last ($XDG_CONFIG_DIRS/brivel). Skins are looked up beside the settings
    found, then in `data` ($XDG_DATA_HOME/brivel), `system_data` ($XDG_DATA_DIRS/brivel) and `app`."""

    def __init__(self, dpi=96, xft_dpi=None, screen=(1024, 768), window_manager=False, monitors=()):
        self.dpi = dpi
        self.monitors = list(monitors)
        self.window_manager = window_manager
        self.xft_dpi = xft_dpi
        self.screen = screen
        self.dir = None
        self.xvfb = None
        self.bus = None
        self.x = None
        self.process = None
        self.stderr_path = None
        self.owned = []

    def __enter__(self):
        self.dir = pathlib.Path(tempfile.mkdtemp(prefix="brivel-linux-"))
        try:
            self._start_display()
            for monitor in self.monitors:
                self.set_monitor(monitor)
            if self.window_manager:
                self.own(xfocus.WindowManager(self.display, self.env))
            self._start_bus()
            self.app = self.dir / "app"
            self.app.mkdir()
            install_bar(self.app)
            self.config = self.dir / "config" / "brivel"
            self.config.mkdir(parents=True)
            (self.dir / "home").mkdir()
            # The system's folders are the run's own too: never the machine's /etc/xdg, nor the
            # skins a package put in /usr/share.
            self.system_config = self.dir / "xdg" / "brivel"
            self.system_config.mkdir(parents=True)
            self.data = self.dir / "data" / "brivel"
            self.system_data = self.dir / "share" / "brivel"
            self.env.update(isolated(self.dir))
            self._set_backdrop()
        except BaseException:
            self.__exit__(*sys.exc_info())
            raise
        e2e.watch(self)
        return self

    def __exit__(self, *exc):
        e2e.unwatch(self, exc[1])
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=30)
        for thing in reversed(self.owned):
            thing.close()
        if self.x:
            self.x.close()
        if self.bus:
            self.bus.stdin.close()
            self.bus.wait(timeout=30)
            self.bus.stdout.close()
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait(timeout=30)
        shutil.rmtree(self.dir, ignore_errors=True)
        return False

    def _start_display(self):
        read_end, write_end = os.pipe()
        w, h = self.screen
        # -noreset: the server keeps its state (the pointer, the backdrop) between clients.
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{w}x{h}x24", "-dpi", str(self.dpi),
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        # The developer's session, locale and Wayland compositor stay out: with WAYLAND_DISPLAY set,
        # the bar would show on that compositor instead of this display.
        foreign = ("DBUS_", "XDG_", "LC_", "LANG", "WAYLAND_")
        self.env = {k: v for k, v in os.environ.items() if not k.startswith(foreign)}
        self.env["DISPLAY"] = self.display
        self.x = xdisplay.Display(self.display)
        self.root = self.x.screen().root
        if self.xft_dpi:
            self.set_xft_dpi(self.xft_dpi)

    # -- monitors and scale ------------------------------------------------------------------------

    def set_monitor(self, monitor):
        """Defines (or moves) a RandR 1.5 monitor on the one screen, as `xrandr --setmonitor` does.
        The desktop's first monitor takes the screen's output, so that RandR lists the desktop's
        monitors alone, not the whole screen beside them; the others have none. This server will not
        set a monitor again under its name: one that moves is deleted first."""
        if monitor.name in self.listed_monitors():
            self.delete_monitor(monitor.name)
        output = "screen" if monitor.name == self.monitors[0].name else "none"
        left, top, right, bottom = monitor.area
        w, h = right - left, bottom - top
        name = ("*" if monitor.primary else "") + monitor.name
        subprocess.run(["xrandr", "--setmonitor", name, f"{w}/{w // 4}x{h}/{h // 4}+{left}+{top}", output],
                       env=self.env, check=True, timeout=30, stdout=subprocess.DEVNULL)

    def delete_monitor(self, name):
        subprocess.run(["xrandr", "--delmonitor", name], env=self.env, check=True, timeout=30,
                       stdout=subprocess.DEVNULL)

    def listed_monitors(self):
        """The monitors' names as RandR lists them now."""
        lines = subprocess.run(["xrandr", "--listmonitors"], env=self.env, check=True, timeout=30,
                               capture_output=True, text=True).stdout.splitlines()[1:]
        return [line.split()[1].lstrip("+*") for line in lines]

    def set_xft_dpi(self, dpi):
        """Xft.dpi in the root window's RESOURCE_MANAGER, as a desktop changing its scale sets it."""
        self.root.change_property(self.x.intern_atom("RESOURCE_MANAGER"), Xatom.STRING, 8,
                                  b"Xft.dpi:\t%d\n" % dpi)
        self.x.sync()

    def _start_bus(self):
        self.bus = subprocess.Popen(["dbus-run-session", "--", "/usr/bin/python3", "-c", _HOLD_BUS],
                                    stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                    env=self.env, text=True)
        address = self.bus.stdout.readline().strip()
        if not address:
            raise RuntimeError("dbus-run-session did not start a bus")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def _set_backdrop(self):
        square = e2e.BACKDROP_SQUARE
        screen = self.x.screen()
        tile = self.root.create_pixmap(2 * square, 2 * square, screen.root_depth)
        gc = tile.create_gc()
        for x in range(0, 2 * square, square):
            for y in range(0, 2 * square, square):
                r, g, b = e2e.backdrop(x, y)
                gc.change(foreground=(r << 16) | (g << 8) | b)
                tile.fill_rectangle(gc, x, y, square, square)
        self.root.change_attributes(background_pixmap=tile)
        self.root.clear_area()
        self.x.sync()

    def own(self, thing):
        """Closes thing (a Catcher, a MoveLog) before the display goes."""
        self.owned.append(thing)
        return thing

    # -- the pointer -------------------------------------------------------------------------------

    def xte(self, *commands):
        subprocess.run(["xte", *commands], env=self.env, check=True, timeout=30)

    def pointer(self):
        reply = self.root.query_pointer()
        return reply.root_x, reply.root_y

    def move(self, x, y):
        if self.pointer() != (x, y):
            self.xte(f"mousemove {x} {y}")
            wait_for(lambda: self.pointer() == (x, y), 10, f"the pointer to reach ({x}, {y})")

    def click(self, x, y, button=1):
        self.move(x, y)
        self.xte(f"mouseclick {button}")

    def double_click(self, x, y, button=1, gap_ms=80):
        self.move(x, y)
        self.xte(f"mouseclick {button}", f"usleep {gap_ms * 1000}", f"mouseclick {button}")

    def press(self, x, y, button=1):
        self.move(x, y)
        self.xte(f"mousedown {button}")

    def release(self, button=1):
        self.xte(f"mouseup {button}")

    # -- the screen ----------------------------------------------------------------------------------

    def screenshot(self, rect=None):
        rect = list(rect or (0, 0) + tuple(self.screen))
        w, h = rect[2] - rect[0], rect[3] - rect[1]
        raw = self.root.get_image(rect[0], rect[1], w, h, X.ZPixmap, 0xFFFFFFFF).data
        rgb = bytearray(3 * w * h)
        rgb[0::3], rgb[1::3], rgb[2::3] = raw[2::4], raw[1::4], raw[0::4]  # BGRX on this server
        return e2e.Shot(rect, bytes(rgb))

    def stable_shot(self, rect=None, timeout=10):
        return e2e.stable_shot(self.screenshot, rect, timeout)

    # -- brivel ------------------------------------------------------------------------------------

    def start(self, env=None):
        """Starts the bar with the desktop's variables changed by env (None removes one)."""
        env = {k: v for k, v in {**self.env, **(env or {})}.items() if v is not None}
        self.stderr_path = self.dir / f"stderr-{len(list(self.dir.glob('stderr-*')))}.txt"
        with open(self.stderr_path, "wb") as err:
            self.process = subprocess.Popen([self.app / "brivel"], env=env,
                                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)
        return self.process

    def stderr(self):
        return self.stderr_path.read_text()

    def console(self):
        """What the bar wrote to stderr so far: its report, or why it stopped."""
        return e2e.read_text(self.stderr_path)

    def bar_notes(self):
        """What a failure says about the bar: how its process stands, whether a report window
        shows, and its stderr (where the report's text is)."""
        lines = e2e.process_notes(self.process)
        if self.process is None:
            return lines
        return lines + self._report_notes() + [e2e.text_note("its stderr", self.console())]

    def _report_notes(self):
        try:
            reports = self.windows(override_redirect=False)
        except Exception as error:  # noqa: BLE001 - a display gone: the rest still tells
            return [f"its windows cannot be seen: {error!r}"]
        return [f"{len(reports)} report windows show" if reports else "no report window shows"]

    def running(self):
        return self.process is not None and self.process.poll() is None

    def wait_exit(self, timeout=30):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"brivel still runs {timeout} s later") from None

    def windows(self, override_redirect):
        """The shown top-level windows of class brivel, bars (override-redirect) or reports."""
        found = []
        for w in self.root.query_tree().children:
            try:
                attributes = w.get_attributes()
                if (w.get_wm_class() == ("brivel", "Brivel") and attributes.map_state == X.IsViewable
                        and bool(attributes.override_redirect) == override_redirect):
                    found.append(w)
            except Exception:  # gone meanwhile
                pass
        return found

    def bar(self):
        shown = self.windows(override_redirect=True)
        if len(shown) > 1:
            raise AssertionError(f"{len(shown)} bar windows are shown")
        return shown[0] if shown else None

    def wait_bar(self, timeout=30):
        def shown():
            if not self.running():
                raise AssertionError(f"brivel ended with {self.process.returncode} before showing its bar: "
                                     f"{self.stderr()}")
            if self.windows(override_redirect=False):
                raise AssertionError(f"brivel reports instead of showing its bar: {self.stderr()}")
            return self.bar()
        return wait_for(shown, timeout, "the bar window to show")

    def wait_report(self, timeout=30):
        def shown():
            reports = self.windows(override_redirect=False)
            if not reports and not self.running():
                raise AssertionError(f"brivel ended with {self.process.returncode} without a report")
            return reports
        reports = wait_for(shown, timeout, "the report window")
        if len(reports) != 1:
            raise AssertionError(f"{len(reports)} report windows are shown")
        return reports[0]


class Monitor(NamedTuple):
    """A monitor of a desktop: its name, [left, top, right, bottom] in screen pixels, and whether it
    is the primary."""
    name: str
    area: tuple
    primary: bool = False


def rect(window):
    """[left, top, right, bottom] of a top-level window, screen pixels."""
    g = window.get_geometry()
    return [g.x, g.y, g.x + g.width, g.y + g.height]


def shape_rects(window, kind):
    """The window's bounding or input shape (shape.SK.Bounding, shape.SK.Input) as a set of pixels."""
    pixels = set()
    for r in window.shape_get_rectangles(kind).rectangles:
        pixels.update((x, y) for x in range(r.x, r.x + r.width) for y in range(r.y, r.y + r.height))
    return pixels


class MoveLog:
    """Every position the bar's window takes, from its ConfigureNotify events, in order."""

    def __init__(self, desk, window):
        self.x = xdisplay.Display(desk.display)
        self.window = self.x.create_resource_object("window", window.id)
        self.window.change_attributes(event_mask=X.StructureNotifyMask)
        self.x.sync()
        self.positions = []
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._read, daemon=True)
        self._thread.start()

    def _read(self):
        while not self._stop.is_set():
            while self.x.pending_events():
                event = self.x.next_event()
                if event.type == X.ConfigureNotify:
                    self.positions.append((event.x, event.y))
            select.select([self.x], [], [], 0.05)

    def stop(self):
        if not self._stop.is_set():
            self._stop.set()
            self._thread.join(timeout=10)
            self.x.close()
        return self.positions

    close = stop

    def tops(self):
        return [y for _, y in self.stop()]


class Catcher:
    """A window of the test's own under the bar, which counts the presses that reach it."""

    def __init__(self, desk, rect, colour=(0x40, 0x40, 0x40)):
        self.x = xdisplay.Display(desk.display)
        root = self.x.screen().root
        r, g, b = colour
        self.window = root.create_window(rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1], 0,
                                         self.x.screen().root_depth, override_redirect=True,
                                         background_pixel=(r << 16) | (g << 8) | b,
                                         event_mask=X.ButtonPressMask)
        self.window.map()
        self.x.sync()
        self.presses = []

    def read(self):
        while self.x.pending_events():
            event = self.x.next_event()
            if event.type == X.ButtonPress:
                self.presses.append((event.root_x, event.root_y))
        return self.presses

    def close(self):
        self.x.close()


class Compositor:
    """A compositing manager on the desktop's display (picom with its XRender backend, which needs
    no GL and so runs on Xvfb; no configuration file, so no shadows and no fading), running from
    the moment it owns the _NET_WM_CM_S0 selection until close() has seen it let go."""

    def __init__(self, desk):
        self.desk = desk
        self.selection = desk.x.intern_atom("_NET_WM_CM_S0")
        self.process = subprocess.Popen(["picom", "--config", "/dev/null", "--backend", "xrender",
                                         "--no-fading-openclose"], env=desk.env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: self._owner() or self.process.poll() is not None, 30, "picom to take the selection")
        if self.process.poll() is not None:
            raise RuntimeError(f"picom ended with {self.process.returncode}")

    def _owner(self):
        owner = self.desk.x.get_selection_owner(self.selection)
        return bool(getattr(owner, "id", owner))  # a window, or 0 for none

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=30)
            wait_for(lambda: not self._owner(), 30, "the compositor's selection to be let go")


class Player:
    """The stand-in MPRIS player on the desktop's bus, and the calls it has received."""

    def __init__(self, desk, name="standin", *options):
        self.log = desk.dir / f"player-{name}.log"
        self.process = subprocess.Popen([_env("BRIVEL_MPRIS_PLAYER"), name, str(self.log), *options],
                                        env=desk.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                        text=True)
        if self.process.stdout.readline().strip() != "ready":
            raise RuntimeError("the stand-in player did not start")

    def calls(self):
        return self.log.read_text().split() if self.log.exists() else []

    def wait_calls(self, count):
        return wait_for(lambda: len(self.calls()) >= count and self.calls(), 30,
                        f"{count} calls at the player")

    def close(self):
        self.process.kill()
        self.process.wait(timeout=30)
        self.process.stdout.close()


class NotificationServer:
    """The stand-in notification server on the desktop's bus (org.freedesktop.Notifications), and the
    notifications it has received: (app name, replaces id, summary, body) each."""

    def __init__(self, desk):
        self.log = desk.dir / f"notifications-{len(list(desk.dir.glob('notifications-*')))}.log"
        self.process = subprocess.Popen([_env("BRIVEL_NOTIFY_SERVER"), str(self.log)], env=desk.env,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        if self.process.stdout.readline().strip() != "ready":
            raise RuntimeError("the stand-in notification server did not start")

    def received(self):
        if not self.log.exists():
            return []
        unescape = {"\\\\": "\\", "\\t": "\t", "\\n": "\n"}
        return [tuple(re.sub(r"\\[\\tn]", lambda m: unescape[m.group()], field) for field in line.split("\t"))
                for line in self.log.read_text().splitlines()]

    def wait_received(self, count):
        return wait_for(lambda: len(self.received()) >= count and self.received(), 30,
                        f"{count} notifications at the server")

    def hang(self):
        """Stopped, it keeps its name on the bus and answers nothing, as a server that has hung."""
        self.process.send_signal(signal.SIGSTOP)

    def close(self):
        self.process.kill()
        self.process.wait(timeout=30)
        self.process.stdout.close()

"""The Wine shell for the shared scenarios (tests/scenarios/shell.py says what a driver offers):
brivel.exe in an e2e.Desktop, the stand-in player that logs the WM_COMMANDs it gets, and the
report box. Also the player, a bar of the test skin and the process lookup for the Wine-only tests."""
import os
import pathlib
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import e2e  # noqa: E402
import xfocus  # noqa: E402

IDS = {"prev": 40044, "play": 40045, "pause": 40046, "stop": 40047, "next": 40048}
SS_TYPEMASK = 0x1F
SS_ICON = 0x3
IDOK = 1


def wine_processes(desk):
    """{unix pid: command line} of the Wine processes of the desktop's session."""
    return desk.session.processes()


class Player:
    """The stand-in player in the desktop's session, with its log."""

    def __init__(self, desk, *options):
        self.desk = desk
        self.log = desk.session.dir / f"player-{time.monotonic_ns()}.log"
        self.process = desk.session.spawn(
            [os.environ["BRIVEL_PLAYER"], e2e.windows_path(self.log), *options],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        e2e.wait_for(lambda: self.log.exists() and "ready" in self.log.read_text(), 30, "the player")

    def end(self):
        """Kills the player's process, as a crash or the task manager would; its window goes with it."""
        self.process.kill()
        self.process.wait(timeout=30)
        mine = e2e.windows_path(self.log)
        e2e.wait_for(lambda: not any(mine in line for line in wine_processes(self.desk).values()), 30,
                     "the player's process to end")

    def lines(self):
        return self.log.read_text().splitlines()[1:]

    def commands(self):
        return [int(line.split()[0]) for line in self.lines() if line[0].isdigit()]

    def wait_commands(self, count):
        return e2e.wait_for(lambda: len(self.commands()) >= count and self.commands(), 30,
                            f"{count} commands at the player")

    def received(self):
        """The buttons whose commands came, from lines "<id> 0"; any other line as it is."""
        names = {str(command): name for name, command in IDS.items()}
        return [names.get(m.group(1), line) if (m := re.fullmatch(r"(\d+) 0", line)) else line
                for line in self.lines()]

    def wait_received(self, count):
        return e2e.wait_for(lambda: len(self.lines()) >= count and self.received(), 30,
                            f"{count} commands at the player")


class Bar:
    """The test skin's bar (or `skin`'s) at BAR_LEFT, started with the pointer on it."""
    BAR_LEFT = 60

    def __init__(self, desk, skin=None):
        self.desk = desk
        self.skin = skin or e2e.TestSkin()
        self.skin.write(desk.app / "skins" / "t")
        e2e.write_ini(desk.app / "settings.ini",
                      {"gen": {"skin": "t", "padding": "8"}, "pos": {"x": str(self.BAR_LEFT)}})
        desk.move(*self.centre("stop"))  # on the bar, so it stays shown
        desk.start()
        desk.wait_bar()

    def centre(self, name):
        left, top, right, bottom = self.skin.button_rect(name, self.BAR_LEFT)
        return (left + right) // 2, (top + bottom) // 2

    def colours(self, name):
        rect = self.skin.button_rect(name, self.BAR_LEFT)
        return self.desk.screenshot(rect).colours(rect)

    def wait_frame(self, name, colour):
        e2e.wait_for(lambda: self.colours(name) == {colour}, 10, f"{name} showing {colour}")


class MoveLog:
    """The positions the bar's X window takes, from xev, in order."""
    MOVE = re.compile(r"ConfigureNotify event.*?\((-?\d+),(-?\d+)\), width (\d+), height (\d+)", re.S)

    def __init__(self, desk):
        wid = desk.x(["xdotool", "search", "--onlyvisible", "--name", "^Form1$"]).stdout.split()[0]
        self.xev = subprocess.Popen(["xev", "-id", wid, "-event", "structure"], env=desk.session.env,
                                    stdout=subprocess.PIPE, text=True)
        time.sleep(0.3)  # xev selects its events before anything moves

    def positions(self):
        self.xev.terminate()
        out, _ = self.xev.communicate(timeout=10)
        return [(int(m.group(1)), int(m.group(2))) for m in self.MOVE.finditer(out)]


class RootClicks:
    """The button presses that reach the root window, that is nothing of Wine's, from xev."""

    def __init__(self, desk):
        self.xev = subprocess.Popen(["xev", "-root", "-event", "button"], env=desk.session.env,
                                    stdout=subprocess.PIPE, text=True)
        time.sleep(0.3)  # xev selects its events before anything is pressed

    def presses(self, count=0):
        """Stops xev: it has written every press that came before."""
        self.xev.terminate()
        out, _ = self.xev.communicate(timeout=10)
        return [tuple(map(int, m)) for m in
                re.findall(r"ButtonPress event.*?root:\((-?\d+),(-?\d+)\)", out, re.S)]


class Driver(e2e.OnDesk):
    SCREENS = {"": 96, "At120Dpi": 120}  # the prepared prefix's 96 dpi, and LogPixels set to 120
    GRACE = 0.5
    END_GRACE = 1.0
    # Windows tells the double-click, not the bar; Wine's box is SM_CXDOUBLECLK (4 px) wide, and a
    # second press must be less than half of it from the first.
    DOUBLE_CLICK_REACH = 1
    SEES_A_STILL_POINTER = True  # PosTimer polls GetCursorPos
    REPORT_HOLDS = True  # a window, until closed
    SEP = "\\"
    CODE_PAGE = "cp1252"
    # No compositor runs on Xvfb: Wine puts a layered window's premultiplied pixels on the screen
    # as they are.
    MARGIN_TAKES_PRESSES = False  # the bar asks where the pointer is: presses go by its pixels alone
    BLENDINGS = {"": "premultiplied"}

    def __init__(self, screen="", window_manager=False, blending=""):
        if blending not in self.BLENDINGS:
            raise ValueError(f"no Wine blending {blending!r}")
        dpi = self.SCREENS[screen]
        self.desk = e2e.Desktop(dpi=None if dpi == 96 else dpi, window_manager=window_manager)
        self.holder = None

    def __enter__(self):
        self.desk.__enter__()
        self.folder = self.program_folder = self.desk.app
        return self

    def __exit__(self, *exc):
        if self.holder:
            self.holder.close()
        return self.desk.__exit__(*exc)

    def shown_path(self, path):
        return e2e.windows_path(path)

    def focus_window(self):
        self.holder = xfocus.FocusWindow(self.desk.session.display)
        return self.holder.name

    def focused(self):
        return xfocus.focused(self.holder.x)

    def skin_tool(self, *args):
        tool = os.environ.get("BRIVEL_SKIN")
        if not tool:
            raise RuntimeError("BRIVEL_SKIN is not set (run the end-to-end tests through CTest)")
        given = [e2e.windows_path(a) if isinstance(a, pathlib.Path) else a for a in args]
        result = self.desk.session.run([pathlib.Path(tool), *given], timeout=120)
        return result.returncode, result.stdout.splitlines()

    def skin_tool_start(self, *args):
        tool = os.environ.get("BRIVEL_SKIN")
        if not tool:
            raise RuntimeError("BRIVEL_SKIN is not set (run the end-to-end tests through CTest)")
        given = [e2e.windows_path(a) if isinstance(a, pathlib.Path) else a for a in args]
        return self.desk.session.spawn([pathlib.Path(tool), *given], stdin=subprocess.DEVNULL, text=True)

    def interrupt(self, process):
        # Wine gives a SIGINT to the console's handlers as the console's Ctrl+C.
        process.send_signal(signal.SIGINT)

    def player(self):
        return Player(self.desk)

    def beneath(self):
        return RootClicks(self.desk)

    # -- the bar ---------------------------------------------------------------------------------

    def wait_bar(self):
        return self.desk.wait_bar()["rect"]

    def bar_rect(self):
        bar = self.desk.bar()
        return bar["rect"] if bar else None

    def bar_exists(self):
        return bool(self.desk.windows())  # hidden ones too

    def report_shown(self):
        return bool(self.desk.dialogs())

    def wait_report(self):
        """The report box: its one text, once it shows as a stop box with an OK button alone."""
        dialog = self.desk.wait_dialog()
        texts = [c["text"] for c in dialog["children"] if c["class"] == "Static" and c["text"]]
        if len(texts) != 1:
            raise AssertionError(f"the report box holds {len(texts)} texts: {texts}")
        buttons = [(c["id"], c["text"]) for c in dialog["children"] if c["class"] == "Button" and c["visible"]]
        if buttons != [(IDOK, "OK")]:
            raise AssertionError(f"the report box's buttons are {buttons}, not OK alone")
        self._check_stop_icon(dialog)
        return e2e.Report(dialog["text"], texts[0])

    def _check_stop_icon(self, dialog):
        icons = [c for c in dialog["children"]
                 if c["class"] == "Static" and c["style"] & SS_TYPEMASK == SS_ICON and c["visible"]]
        if len(icons) != 1:
            raise AssertionError(f"the report box has {len(icons)} icons")
        left, top, right, bottom = icons[0]["rect"]
        if left < 0 or top < 0 or right > self.desk.screen[0] or bottom > self.desk.screen[1]:
            return  # a report too wide for the screen: its icon cannot be seen, only found
        shot = self.desk.stable_shot(icons[0]["rect"])
        pixels = shot.pixels(shot.rect).values()
        red = sum(1 for r, g, b in pixels if r > 150 and g < 100 and b < 100)
        # The stop sign is mostly red; the warning and information signs have none.
        if red <= len(pixels) // 4:
            raise AssertionError("the report box's icon is not the stop sign")

    RELOAD_REPORT_SHOWS = True  # the box stays until a good load takes it away, or OK

    def wait_reload_report(self, n):
        """The start-up's report box, shown beside the running bar; one box at a time, whatever n."""
        report = self.wait_report()
        if not self.running():
            raise AssertionError(f"brivel ended with {self.desk.process.returncode} as it reported")
        if len(self.desk.dialogs()) != 1:
            raise AssertionError(f"{len(self.desk.dialogs())} report boxes show")
        return report

    def close_report(self, nth):
        pressed = self.desk.press_ok()
        if pressed != 1:
            raise AssertionError(f"OK pressed on {pressed} boxes")

    def console(self):
        return None  # a Windows program of the GUI subsystem has no console to write to

    # -- the pointer and the screen ----------------------------------------------------------------

    def gesture(self, *steps):
        words = {"move": "mousemove", "click": "click", "down": "mousedown", "up": "mouseup"}
        args = []
        for step, *values in steps:
            if step == "wait":
                args += ["sleep", values[0] / 1000]
            else:
                args += [words[step], *values]
        self.desk.x(["xdotool", *args])

    def screenshot(self, rect=None):
        return self.desk.screenshot(rect)

    def stable_shot(self, rect=None):
        return self.desk.stable_shot(rect)

    def move_log(self):
        return MoveLog(self.desk)

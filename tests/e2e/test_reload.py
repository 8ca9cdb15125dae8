"""The Windows bar follows its skin and settings.ini as they are edited (tests/scenarios/test_reload.py
has what every shell does alike): a press under way ends before a load; a load that fails says why
in the start-up's report box, which takes nothing away from the running bar, and closed leaves it
running; a load switches between a colour-key and an alpha window; and a still bar with its files
watched only polls."""
import pathlib
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2]))
import e2e  # noqa: E402
import winenv  # noqa: E402
import test_alpha  # noqa: E402
from bench.win.exe import image_size  # noqa: E402
from bench.win.relay import Trace  # noqa: E402
from driver import Driver, Player  # noqa: E402

LEFT = 60
HANDLE = 4
ON_BAR = (LEFT + 10, 14)  # the background left of the first button
AWAY = (700, 500)
ORANGE = (250, 130, 20)
DEADLINE = 30  # a load comes kQuietMs after the last change; this is for a machine busy with others


def settings(skin="t", x=LEFT):
    return {"gen": {"skin": skin, "padding": "8"}, "pos": {"x": str(x)}}


def repaint(folder, name, colour, skin=None, pressed=None):
    """Writes the button's strip again with its normal frame in `colour` (and its pressed one in
    `pressed`), as an editor saves it: the file cut short, then written."""
    w, h = (skin or e2e.TestSkin()).frame
    pressed = pressed or e2e.PRESSED[name]
    e2e.write_bmp(folder / f"{name}.bmp", 2 * w, h, lambda x, y: colour if x < w else pressed)


class Bar:
    """A desktop with the test skin's bar at `left`, the pointer on it; its skin folder `folder`.
    `start(desk)` starts it, by default as Desktop.start does."""

    def __init__(self, test_case, skin=None, pointer=ON_BAR, left=LEFT, start=None):
        self.d = test_case.enterContext(Driver())
        self.desk = self.d.desk
        self.skin = skin or e2e.TestSkin()
        self.folder = self.skin.write(self.desk.app / "skins" / "t")
        self.settings = self.desk.app / "settings.ini"
        e2e.write_ini(self.settings, settings(x=left))
        self.desk.move(*pointer)
        (start or e2e.Desktop.start)(self.desk)
        self.desk.wait_bar()

    def window(self):
        """The bar's window, or None while a load has made another beside it."""
        windows = self.desk.windows()
        return windows[0] if len(windows) == 1 else None

    def rect(self):
        window = self.window()
        return window and window["rect"]

    def shows(self, name, colour, left=LEFT):
        rect = self.skin.button_rect(name, left)
        return self.desk.screenshot(rect).colours(rect) == {colour}

    def wait_shows(self, name, colour, left=LEFT):
        e2e.wait_for(lambda: self.shows(name, colour, left), DEADLINE, f"{name} showing {colour}")

    def wait_top(self, top):
        e2e.wait_for(lambda: (self.rect() or [0, None])[1] == top, DEADLINE, f"the bar's top at {top}")

    def skin_centre(self, name, left=LEFT):
        l, t, r, b = self.skin.button_rect(name, left)
        return (l + r) // 2, (t + b) // 2

    def looks_whole(self, skin, left=LEFT):
        """The top of the screen shows `skin` at `left` and nothing else."""
        rect = [0, 0, left + skin.size[0] + 40, skin.size[1] + 10]
        shot = self.desk.stable_shot(rect)
        found = e2e.mismatches(shot, lambda x, y: skin.looks(x, y, left))
        return not found or e2e.describe(found)


class EditsLoad(unittest.TestCase):
    def test_a_press_under_way_ends_with_the_pictures_it_began_with_and_the_load_follows(self):
        bar = Bar(self)
        player = Player(bar.desk)
        bar.desk.press(*bar.skin_centre("play"))
        bar.wait_shows("play", e2e.PRESSED["play"])
        repaint(bar.folder, "play", ORANGE, pressed=(90, 20, 160))
        time.sleep(1)  # well past the quiet time
        self.assertTrue(bar.shows("play", e2e.PRESSED["play"]))
        bar.desk.release()
        self.assertEqual(player.wait_received(1), ["play"])
        bar.wait_shows("play", ORANGE)


class BrokenFiles(unittest.TestCase):
    """A save that breaks the skin: the box says what the start-up's would, and closed or not it
    holds the bar up in nothing; the next good save loads and takes the box away."""

    def test_the_report_is_the_start_ups_and_closing_it_leaves_the_bar_running(self):
        bar = Bar(self)
        e2e.write_ini(bar.settings, settings(skin="nosuch"))
        text = bar.d.wait_report().text
        self.assertEqual(text, "File not found: " + e2e.windows_path(bar.desk.app / "skins/nosuch/bg.bmp"))
        bar.d.close_report(0)
        self.assertTrue(bar.desk.running())
        self.assertIs(bar.looks_whole(bar.skin), True)
        # The same files, at start: the same box, and that bar ends.
        first = bar.desk.process
        bar.desk.start()
        self.assertEqual(bar.d.wait_report(), ("brivel", text))
        bar.d.close_report(0)
        self.assertEqual(bar.desk.wait_exit(), 1)
        bar.desk.process = first
        self.assertTrue(bar.desk.running())
        # The skin's folder comes: it loads.
        other = e2e.TestSkin()
        other.bg_patches.append((0, 0, 200, 28, ORANGE))
        folder = other.write(bar.desk.app / "skins" / "nosuch")
        e2e.wait_for(lambda: bar.looks_whole(other) is True, DEADLINE, "the skin that came")
        self.assertFalse(bar.desk.dialogs())
        # Put in place of a new copy, as an unpacked skin is: deleted, then made again.
        shutil.rmtree(folder)
        self.assertEqual(bar.d.wait_report().text, text)
        other.bg_patches.append((0, 0, 200, 6, (20, 90, 60)))
        staged = other.write(bar.desk.session.dir / "nosuch")
        shutil.copytree(staged, folder)
        e2e.wait_for(lambda: bar.looks_whole(other) is True, DEADLINE, "the copy")
        e2e.wait_for(lambda: not bar.desk.dialogs(), DEADLINE, "the report to go")


class SkinKinds(unittest.TestCase):
    def test_a_colour_key_bar_becomes_an_alpha_bar_and_back_and_its_buttons_work(self):
        left = test_alpha.LEFT
        bar = Bar(self, pointer=(left + 130, 30), left=left)  # on both skins' backgrounds
        player = Player(bar.desk)
        test_alpha.write_skin(bar.desk.app / "skins" / "a")
        e2e.write_ini(bar.settings, settings(skin="a", x=left))
        e2e.wait_for(lambda: bar.rect() == [left, 0, left + test_alpha.SIZE[0], test_alpha.SIZE[1]], DEADLINE,
                     "the alpha skin's bar")
        window = bar.window()
        self.assertTrue(window["layered"])
        self.assertIsNone(window["key"])  # per-pixel alpha: no colour key to read back
        self.assertFalse(any(box["visible"] for box in e2e.buttons(window)))
        shot = bar.desk.stable_shot([0, 0, left + test_alpha.SIZE[0] + 20, test_alpha.SIZE[1] + 10])
        wrong = test_alpha.differences(shot)
        self.assertFalse(wrong, f"{len(wrong)} pixels differ, e.g. {wrong[:4]}")
        bar.desk.click(*test_alpha.centre("play"))  # found in the picture's pixels now
        self.assertEqual(player.wait_received(1), ["play"])

        e2e.write_ini(bar.settings, settings(skin="t", x=left))
        e2e.wait_for(lambda: bar.rect() == [left, 0, left + 200, 28], DEADLINE, "the colour-key bar")
        window = bar.window()
        self.assertEqual((window["key"], window["lwa"]), (list(e2e.MAGENTA), 1))  # LWA_COLORKEY
        self.assertTrue(all(box["visible"] for box in e2e.buttons(window)))
        self.assertIs(bar.looks_whole(bar.skin, left), True)
        bar.desk.click(*bar.skin_centre("stop", left))
        self.assertEqual(player.wait_received(2), ["play", "stop"])


class Idle(unittest.TestCase):
    TICKS = 100

    def test_with_its_files_watched_a_still_bar_only_polls(self):
        def start_traced(desk):
            env = dict(desk.session.env, WINEDEBUG="+timestamp,+loaddll,+relay")
            out = self.enterContext(open(desk.session.dir / "trace.txt", "wb"))
            desk.process = subprocess.Popen(winenv.command([desk.app / "brivel.exe"]), env=env,
                                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=out)

        bar = Bar(self, pointer=AWAY, start=start_traced)
        bar.wait_top(HANDLE - 28)
        time.sleep(0.3)  # the slide's last tick
        trace = bar.desk.session.dir / "trace.txt"
        mark = trace.stat().st_size

        def polled():
            with open(trace, "rb") as f:
                f.seek(mark)
                return f.read().count(b"Call user32.GetCursorPos(") > self.TICKS + 1
        # The trace slows every call down: a deadline, not a time.
        e2e.wait_for(polled, DEADLINE, f"{self.TICKS} poll ticks", interval=0.2)
        still = bar.desk.session.dir / "still.txt"
        still.write_bytes(trace.read_bytes())
        # Files it does not read, beside the ones it does: it wakes to look at their names, and
        # loads nothing.
        mark = trace.stat().st_size
        (bar.folder / "notes.txt").write_text("a skin of flat colours\n")
        e2e.write_ini(bar.desk.app / "other.ini", settings(x=400))
        time.sleep(1)  # well past the quiet time
        with open(trace, "rb") as f:
            f.seek(mark)
            after = f.read()
        self.assertIn(b"Call KERNEL32.ReadDirectoryChangesW(", after)
        self.assertNotIn(b"GetPrivateProfileStringA(", after)
        # The watch was there all along: the next save loads.
        repaint(bar.folder, "next", ORANGE)
        bar.desk.move(LEFT + 20, 1)
        bar.wait_shows("next", ORANGE)

        steady = Trace(still, "brivel.exe", image_size(bar.desk.app / "brivel.exe")).steady(self.TICKS)
        self.assertIsNotNone(steady, "too few poll ticks in the trace")
        self.assertEqual(set(steady["signatures"]), {("GetCursorPos",)})
        self.assertEqual(dict(steady["others"]), {}, "calls or messages besides the poll's")
        # One wait and one message a tick: the loop neither spins nor peeks. (The first and the last
        # tick's calls may fall either side of the window: the trace's times are whole milliseconds.)
        loop = dict(steady["loop"])
        self.assertEqual(set(loop), {"MsgWaitForMultipleObjectsEx", "GetMessageA", "TranslateMessage",
                                     "DispatchMessageA"})
        for call, count in loop.items():
            self.assertLessEqual(abs(count - steady["ticks"]), 1,
                                 f"{call} {count} times in {steady['ticks']} ticks")


if __name__ == "__main__":
    unittest.main()

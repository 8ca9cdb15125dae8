"""The bar slides out of the way when the pointer leaves it and back when it comes near.

Every move of the bar's X window is recorded with xev, so the tests see each step of a slide,
not samples of it.
"""
import pathlib
import re
import subprocess
import sys
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import e2e  # noqa: E402

BAR_LEFT = 100
PADDING = 6
# A tall bar makes slides long enough to act during one; 116 px is not a multiple of the step.
SIZE = (200, 120)
HANDLE = 4
HIDDEN_TOP = HANDLE - SIZE[1]
STEP = 5

MOVE = re.compile(r"ConfigureNotify event.*?\((-?\d+),(-?\d+)\), width (\d+), height (\d+)", re.S)


class MoveLog:
    """The positions an X window takes, from xev, in order."""

    def __init__(self, desk):
        wid = desk.x(["xdotool", "search", "--onlyvisible", "--name", "^Form1$"]).stdout.split()[0]
        self.xev = subprocess.Popen(["xev", "-id", wid, "-event", "structure"], env=desk.session.env,
                                    stdout=subprocess.PIPE, text=True)
        self.lines = []
        time.sleep(0.3)  # xev selects its events before anything moves

    def tops(self):
        self.xev.terminate()
        out, _ = self.xev.communicate(timeout=10)
        return [int(m.group(2)) for m in MOVE.finditer(out)]


def start_bar(desk, skin=None, padding=PADDING):
    skin = skin or e2e.TestSkin(size=SIZE, handle=str(HANDLE))
    skin.write(desk.app / "skins" / "t")
    e2e.write_ini(desk.app / "settings.ini",
                  {"gen": {"skin": "t", "padding": str(padding)}, "pos": {"x": str(BAR_LEFT)}})
    desk.move(BAR_LEFT + 50, 30)  # on the bar: it stays shown
    desk.start()
    return desk.wait_bar()


def start_hidden(desk):
    """The bar started, then slid up out of the way by a pointer that left it."""
    start_bar(desk)
    desk.move(600, 500)
    return wait_top(desk, HIDDEN_TOP)


def wait_top(desk, top, timeout=30):
    return e2e.wait_for(lambda: (b := desk.bar()) and b["rect"][1] == top and b, timeout,
                        f"the bar's top at {top}")


def check_steps(test, tops, start, end):
    """Each move is at most one step, always in one direction, and the last lands on end."""
    previous = start
    for top in tops:
        test.assertLessEqual(abs(top - previous), STEP, f"a jump from {previous} to {top} in {tops}")
        test.assertEqual((top > previous) - (top < previous), (end > start) - (end < start), tops)
        previous = top
    test.assertEqual(previous, end, tops)


class SlideGeometry(unittest.TestCase):
    dpi = None
    # A 4.5 px handle on a 28 px bar: 68 twips at 15 per pixel leave 5 rows showing,
    # 54 twips at 12 per pixel leave 4: the screen's own factor is in use.
    fractional_handle_rows = 5

    def test_a_fractional_handle_is_worked_out_in_this_screens_twips(self):
        with e2e.Desktop(dpi=self.dpi) as desk:
            start_bar(desk, e2e.TestSkin(size=(200, 28), handle="4.5"))
            desk.move(600, 500)
            bar = wait_top(desk, self.fractional_handle_rows - 28)
            self.assertEqual(bar["rect"][3], self.fractional_handle_rows)

    def test_slides_up_to_the_handle_and_down_to_the_top_in_five_pixel_steps(self):
        with e2e.Desktop(dpi=self.dpi) as desk:
            bar = start_bar(desk)
            self.assertEqual(bar["rect"], [BAR_LEFT, 0, BAR_LEFT + SIZE[0], SIZE[1]])
            log = MoveLog(desk)
            desk.move(600, 500)
            wait_top(desk, HIDDEN_TOP)
            # Exactly the handle stays on screen, and the bar stays put while the pointer is away.
            time.sleep(0.5)
            self.assertEqual(desk.bar()["rect"][1], HIDDEN_TOP)
            shot = desk.screenshot([BAR_LEFT, 0, BAR_LEFT + SIZE[0], HANDLE + 1])
            self.assertEqual(shot.colours([BAR_LEFT, 0, BAR_LEFT + SIZE[0], HANDLE]), {e2e.BG})
            self.assertNotIn(e2e.BG, shot.colours([BAR_LEFT, HANDLE, BAR_LEFT + SIZE[0], HANDLE + 1]))

            desk.move(BAR_LEFT + 50, 1)  # over the strip
            wait_top(desk, 0)
            tops = log.tops()
            lowest = tops.index(HIDDEN_TOP)
            check_steps(self, tops[:lowest + 1], 0, HIDDEN_TOP)
            check_steps(self, tops[lowest + 1:], HIDDEN_TOP, 0)
            self.assertGreaterEqual(len(tops), 2 * (-HIDDEN_TOP // STEP))


class SlideGeometryAt120Dpi(SlideGeometry):
    dpi = 120
    fractional_handle_rows = 4


class HoverMargin(unittest.TestCase):
    def test_the_margin_below_the_strip_brings_the_bar_down_and_beyond_it_does_not(self):
        with e2e.Desktop() as desk:
            start_hidden(desk)
            # The strip is rows 0..3; with a 6 px margin, row 10 is the last near one (inclusive).
            for outside in ((BAR_LEFT + 50, HANDLE + PADDING + 1), (BAR_LEFT - PADDING, 1),
                            (BAR_LEFT + SIZE[0] + PADDING + 1, 1)):
                desk.move(*outside)
                time.sleep(0.5)
                self.assertEqual(desk.bar()["rect"][1], HIDDEN_TOP, f"pointer at {outside}")
            desk.move(BAR_LEFT + 50, HANDLE + PADDING)
            wait_top(desk, 0)


class SlideInterrupted(unittest.TestCase):
    def test_a_pointer_that_leaves_during_the_slide_down_lets_it_finish_first(self):
        with e2e.Desktop() as desk:
            start_hidden(desk)
            log = MoveLog(desk)
            desk.move(BAR_LEFT + 50, 1)
            e2e.wait_for(lambda: desk.bar()["rect"][1] > HIDDEN_TOP, 30, "the slide down to begin")
            desk.move(600, 500)
            began = desk.bar()["rect"][1]
            wait_top(desk, HIDDEN_TOP)
            tops = log.tops()
            self.assertLess(began, 0, "the slide was over before the pointer left: no test")
            highest = tops.index(0)
            check_steps(self, tops[:highest + 1], HIDDEN_TOP, 0)
            check_steps(self, tops[highest + 1:], 0, HIDDEN_TOP)


if __name__ == "__main__":
    unittest.main()

"""The bar slides out of the way when the pointer leaves it and back when it comes near, moved by
the pointer's motion. Every move of the bar's window is recorded, so the tests see each step of a
slide, not samples of it."""
import pathlib
import subprocess
import sys
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import desktop  # noqa: E402
from desktop import e2e  # noqa: E402

BAR_LEFT = 100
PADDING = 6
# A tall bar makes slides long enough to act during one; 116 px is not a multiple of the step.
SIZE = (200, 120)
HANDLE = 4
HIDDEN_TOP = HANDLE - SIZE[1]
STEP = 5
AWAY = (600, 500)
# Long enough for a wrongly started slide to have moved the bar.
GRACE = 0.4


def start_bar(desk, skin=None, padding=PADDING, pointer=(BAR_LEFT + 50, 30)):
    skin = skin or e2e.TestSkin(size=SIZE, handle=str(HANDLE))
    skin.write(desk.config / "skins" / "t")
    e2e.write_ini(desk.config / "settings.ini",
                  {"gen": {"skin": "t", "padding": str(padding)}, "pos": {"x": str(BAR_LEFT)}})
    desk.move(*pointer)
    desk.start()
    return desk.wait_bar()


def top(bar):
    return desktop.rect(bar)[1]


def wait_top(desk, bar, wanted, timeout=30):
    desktop.wait_for(lambda: top(bar) == wanted, timeout, f"the bar's top at {wanted}")


def start_hidden(desk, **kw):
    """The bar started, then slid up out of the way by a pointer that left it."""
    bar = start_bar(desk, **kw)
    desk.move(*AWAY)
    wait_top(desk, bar, HIDDEN_TOP)
    return bar


def check_steps(test, tops, start, end):
    """Each move is one step (the last maybe shorter), always in one direction, and lands on end."""
    previous = start
    for i, t in enumerate(tops):
        step = max(-STEP, end - previous) if end < start else min(STEP, end - previous)
        test.assertEqual(t - previous, step, f"move {i} in {tops}")
        previous = t
    test.assertEqual(previous, end, tops)


class SlideGeometry(unittest.TestCase):
    desktop_options = {}
    # A 4.5 px handle on a 28 px bar: 68 twips at 15 per pixel leave 5 rows showing, 54 twips at
    # 12 per pixel leave 4: the screen's own factor is in use.
    fractional_handle_rows = 5

    def test_a_fractional_handle_is_worked_out_in_this_screens_twips(self):
        with desktop.Desktop(**self.desktop_options) as desk:
            bar = start_bar(desk, e2e.TestSkin(size=(200, 28), handle="4.5"))
            desk.move(*AWAY)
            wait_top(desk, bar, self.fractional_handle_rows - 28)

    def test_slides_up_to_the_handle_and_down_to_the_top_in_five_pixel_steps(self):
        with desktop.Desktop(**self.desktop_options) as desk:
            bar = start_bar(desk)
            self.assertEqual(desktop.rect(bar), [BAR_LEFT, 0, BAR_LEFT + SIZE[0], SIZE[1]])
            log = desk.own(desktop.MoveLog(desk, bar))
            desk.move(*AWAY)
            wait_top(desk, bar, HIDDEN_TOP)
            # Exactly the handle stays on screen, and the bar stays put while the pointer is away.
            shot = desk.screenshot([BAR_LEFT, 0, BAR_LEFT + SIZE[0], HANDLE + 1])
            self.assertEqual(shot.colours([BAR_LEFT, 0, BAR_LEFT + SIZE[0], HANDLE]), {e2e.BG})
            self.assertNotIn(e2e.BG, shot.colours([BAR_LEFT, HANDLE, BAR_LEFT + SIZE[0], HANDLE + 1]))
            desk.move(BAR_LEFT + 50, 1)  # over the strip
            wait_top(desk, bar, 0)
            positions = log.stop()
            self.assertEqual({x for x, _ in positions}, {BAR_LEFT}, positions)
            tops = [y for _, y in positions]
            lowest = tops.index(HIDDEN_TOP)
            check_steps(self, tops[:lowest + 1], 0, HIDDEN_TOP)
            check_steps(self, tops[lowest + 1:], HIDDEN_TOP, 0)


class SlideGeometryAtXftDpi120(SlideGeometry):
    """Xft.dpi, as desktops set it, wins over the screen's physical size."""
    desktop_options = {"dpi": 96, "xft_dpi": 120}
    fractional_handle_rows = 4


class SlideGeometryAtPhysical120Dpi(SlideGeometry):
    desktop_options = {"dpi": 120}
    fractional_handle_rows = 4


class SlideGeometryAtXftDpi96OnA120DpiScreen(SlideGeometry):
    desktop_options = {"dpi": 120, "xft_dpi": 96}
    fractional_handle_rows = 5


class HoverMargin(unittest.TestCase):
    def test_the_margin_around_the_strip_at_its_bounds(self):
        with desktop.Desktop() as desk:
            bar = start_hidden(desk)
            # The strip is rows 0..3; with a 6 px margin, row 10 is the last near one (inclusive),
            # and the near area's left bound is strict.
            for outside in ((BAR_LEFT + 50, HANDLE + PADDING + 1), (BAR_LEFT - PADDING, 1),
                            (BAR_LEFT + SIZE[0] + PADDING + 1, 1)):
                desk.move(*outside)
                time.sleep(GRACE)
                self.assertEqual(top(bar), HIDDEN_TOP, f"pointer at {outside}")
            desk.move(BAR_LEFT + SIZE[0] + PADDING, 1)  # the right bound is inclusive
            wait_top(desk, bar, 0)
            desk.move(*AWAY)
            wait_top(desk, bar, HIDDEN_TOP)
            desk.move(BAR_LEFT - PADDING + 1, HANDLE + PADDING)
            wait_top(desk, bar, 0)

    def test_the_shown_bar_stays_while_the_pointer_is_within_the_margin(self):
        with desktop.Desktop() as desk:
            bar = start_bar(desk)
            for inside in ((BAR_LEFT - PADDING + 1, 50), (BAR_LEFT + 50, SIZE[1] + PADDING),
                           (BAR_LEFT + SIZE[0] + PADDING, SIZE[1] + PADDING)):
                desk.move(*inside)
                time.sleep(GRACE)
                self.assertEqual(top(bar), 0, f"pointer at {inside}")
            desk.move(BAR_LEFT + 50, SIZE[1] + PADDING + 1)
            wait_top(desk, bar, HIDDEN_TOP)


class TopRow(unittest.TestCase):
    def test_with_no_margin_the_top_row_keeps_the_bar_but_not_at_its_very_left_edge(self):
        with desktop.Desktop() as desk:
            bar = start_bar(desk, e2e.TestSkin(size=SIZE, handle="1"), padding=0, pointer=(BAR_LEFT + 50, 0))
            desk.move(BAR_LEFT + 120, 0)
            desk.move(BAR_LEFT + SIZE[0], 0)  # mx = Width: still on the rule's inclusive bound
            time.sleep(GRACE)
            self.assertEqual(top(bar), 0)
            desk.move(BAR_LEFT, 0)  # mx = 0: the rule does not hold, nor does the near test
            wait_top(desk, bar, 1 - SIZE[1])


class SlideInterrupted(unittest.TestCase):
    def test_a_pointer_that_leaves_during_the_slide_down_lets_it_finish_then_sends_it_up(self):
        with desktop.Desktop() as desk:
            bar = start_hidden(desk)
            log = desk.own(desktop.MoveLog(desk, bar))
            desk.move(BAR_LEFT + 50, 1)
            desktop.wait_for(lambda: top(bar) > HIDDEN_TOP, 30, "the slide down to begin")
            desk.move(*AWAY)
            began = top(bar)
            wait_top(desk, bar, HIDDEN_TOP)
            tops = log.tops()
            self.assertLess(began, 0, "the slide was over before the pointer left: no test")
            highest = tops.index(0)
            check_steps(self, tops[:highest + 1], HIDDEN_TOP, 0)
            check_steps(self, tops[highest + 1:], 0, HIDDEN_TOP)

    def test_a_pointer_that_comes_back_during_the_slide_up_lets_it_finish_then_brings_it_down(self):
        with desktop.Desktop() as desk:
            bar = start_bar(desk)
            log = desk.own(desktop.MoveLog(desk, bar))
            desk.move(*AWAY)
            desktop.wait_for(lambda: top(bar) < 0, 30, "the slide up to begin")
            desk.move(BAR_LEFT + 50, 1)
            began = top(bar)
            wait_top(desk, bar, 0)  # the top of the hidden bar shows for a tick only: the log has it
            tops = log.tops()
            self.assertGreater(began, HIDDEN_TOP, "the slide was over before the pointer came back: no test")
            lowest = tops.index(HIDDEN_TOP)
            check_steps(self, tops[:lowest + 1], 0, HIDDEN_TOP)
            check_steps(self, tops[lowest + 1:], HIDDEN_TOP, 0)


class Raise(unittest.TestCase):
    def test_each_slide_down_puts_the_bar_above_a_window_mapped_over_it(self):
        with desktop.Desktop() as desk:
            bar = start_hidden(desk)
            for _ in range(2):
                cover = desk.own(desktop.Catcher(desk, [BAR_LEFT + 150, 0, BAR_LEFT + 400, 60]))
                stacking = lambda: [w.id for w in desk.root.query_tree().children]  # noqa: E731
                self.assertLess(stacking().index(bar.id), stacking().index(cover.window.id))
                desk.move(BAR_LEFT + 50, 1)
                wait_top(desk, bar, 0)
                self.assertGreater(stacking().index(bar.id), stacking().index(cover.window.id))
                desk.move(*AWAY)
                wait_top(desk, bar, HIDDEN_TOP)


class Warp(unittest.TestCase):
    def test_a_pointer_warped_onto_the_strip_brings_it_down_by_the_crossing_alone(self):
        with desktop.Desktop() as desk:
            bar = start_hidden(desk)
            # xdotool warps the pointer: no motion event, only the crossing into the window.
            warp = lambda x, y: subprocess.run(["xdotool", "mousemove", str(x), str(y)],  # noqa: E731
                                               env=desk.env, check=True, timeout=30)
            warp(BAR_LEFT + 50, 1)
            wait_top(desk, bar, 0)
            warp(*AWAY)
            wait_top(desk, bar, HIDDEN_TOP)


if __name__ == "__main__":
    unittest.main()

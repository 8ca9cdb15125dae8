"""The bar slides out of the way when the pointer leaves it and back when it comes near. Every move
of the bar's window is recorded, so the tests see each step of a slide, not samples of it."""
import time
import unittest

import shell
from shell import e2e, wait_top

Driver = shell.driver()

BAR_LEFT = 100
PADDING = 6
# A tall bar makes slides long enough to act during one; 116 px is not a multiple of the step.
SIZE = (200, 120)
HANDLE = 4
HIDDEN_TOP = HANDLE - SIZE[1]
STEP = 5
AWAY = (600, 500)
ON_BAR = (BAR_LEFT + 50, 30)
ON_STRIP = (BAR_LEFT + 50, 1)

# A 4.5 px handle on a 28 px bar: 68 twips at 15 per pixel leave 5 rows showing, 54 twips at 12
# per pixel leave 4: the screen's own factor is in use.
FRACTIONAL_HANDLE_ROWS = {96: 5, 120: 4}

# Where the pointer goes, in order, and whether the bar is to be down there. The near area is the
# bar grown by the margin, its left bound strict and the others inclusive.
AROUND_THE_STRIP = {  # the hidden bar's strip is rows 0..3; with a 6 px margin row 10 is near
    "below_the_margin": ((BAR_LEFT + 50, HANDLE + PADDING + 1), False),
    "on_the_margins_left_bound": ((BAR_LEFT - PADDING, 1), False),
    "right_of_the_margin": ((BAR_LEFT + SIZE[0] + PADDING + 1, 1), False),
    "on_the_margins_last_row": ((BAR_LEFT + 50, HANDLE + PADDING), True),
    "on_the_margins_right_bound": ((BAR_LEFT + SIZE[0] + PADDING, 1), True),
    "inside_the_margins_bottom_left_corner": ((BAR_LEFT - PADDING + 1, HANDLE + PADDING), True),
}
AROUND_THE_BAR = {  # the bar shown
    "just_inside_the_left_bound": ((BAR_LEFT - PADDING + 1, 50), True),
    "on_the_margins_last_row": ((BAR_LEFT + 50, SIZE[1] + PADDING), True),
    "on_the_margins_bottom_right_corner": ((BAR_LEFT + SIZE[0] + PADDING, SIZE[1] + PADDING), True),
    "below_the_margin": ((BAR_LEFT + 50, SIZE[1] + PADDING + 1), False),
}
BESIDE_THE_STRIP = {  # within the margin, left and right of the hidden bar's strip
    "left": (BAR_LEFT - PADDING + 1, 1),
    "right": (BAR_LEFT + SIZE[0] + PADDING, 1),
}
# With no margin and a 1 px handle, the top row keeps the shown bar up to mx = Width, inclusive,
# but not at mx = 0, where neither that rule nor the near test holds.
ALONG_THE_TOP_ROW = {
    "inside": ((BAR_LEFT + 120, 0), True),
    "at_the_right_edge": ((BAR_LEFT + SIZE[0], 0), True),
    "at_the_left_edge": ((BAR_LEFT, 0), False),
}


def start_bar(d, skin=None, padding=PADDING, pointer=ON_BAR):
    skin = skin or e2e.TestSkin(size=SIZE, handle=str(HANDLE))
    skin.write(d.folder / "skins" / "t")
    e2e.write_ini(d.folder / "settings.ini",
                  {"gen": {"skin": "t", "padding": str(padding)}, "pos": {"x": str(BAR_LEFT)}})
    d.move(*pointer)
    d.start()
    return d.wait_bar()


def start_hidden(d):
    """The bar started, then slid up out of the way by a pointer that left it."""
    start_bar(d)
    d.move(*AWAY)
    wait_top(d, HIDDEN_TOP)


def check_steps(test, tops, start, end):
    """Each move is one step (the last maybe shorter), always in one direction, and lands on end."""
    previous = start
    for i, top in enumerate(tops):
        step = max(-STEP, end - previous) if end < start else min(STEP, end - previous)
        test.assertEqual(top - previous, step, f"move {i} in {tops}")
        previous = top
    test.assertEqual(previous, end, tops)


def check_slide_and_back(test, tops, start, turn):
    """tops slide from start to turn, then back to start."""
    at = tops.index(turn)
    check_steps(test, tops[:at + 1], start, turn)
    check_steps(test, tops[at + 1:], turn, start)


def check_places(test, d, places, hidden_top, shown):
    """Visits each place in turn, the bar `shown` or hidden before each: it must come (or stay)
    down where the row says so, and go (or stay) up elsewhere."""
    for i, (name, (where, down)) in enumerate(places.items()):
        with test.subTest(name, pointer=where):
            d.move(*where)
            if down == shown:
                time.sleep(d.GRACE)
                test.assertEqual(d.bar_rect()[1], 0 if shown else hidden_top)
                continue
            wait_top(d, 0 if down else hidden_top)
            if i + 1 < len(places):  # back as it was, for the next row
                d.move(*(ON_STRIP if shown else AWAY))
                wait_top(d, 0 if shown else hidden_top)


class SlideGeometry:
    screen = ""

    def test_a_fractional_handle_is_worked_out_in_this_screens_twips(self):
        rows = FRACTIONAL_HANDLE_ROWS[Driver.SCREENS[self.screen]]
        with Driver(self.screen) as d:
            start_bar(d, e2e.TestSkin(size=(200, 28), handle="4.5"))
            d.move(*AWAY)
            self.assertEqual(wait_top(d, rows - 28)[3], rows)

    def test_slides_up_to_the_handle_and_down_to_the_top_in_five_pixel_steps(self):
        with Driver(self.screen) as d:
            self.assertEqual(start_bar(d), [BAR_LEFT, 0, BAR_LEFT + SIZE[0], SIZE[1]])
            log = d.move_log()
            d.move(*AWAY)
            wait_top(d, HIDDEN_TOP)
            # Exactly the handle stays on screen, and the bar stays put while the pointer is away.
            time.sleep(d.GRACE)
            self.assertEqual(d.bar_rect()[1], HIDDEN_TOP)
            shot = d.screenshot([BAR_LEFT, 0, BAR_LEFT + SIZE[0], HANDLE + 1])
            self.assertEqual(shot.colours([BAR_LEFT, 0, BAR_LEFT + SIZE[0], HANDLE]), {e2e.BG})
            self.assertNotIn(e2e.BG, shot.colours([BAR_LEFT, HANDLE, BAR_LEFT + SIZE[0], HANDLE + 1]))
            d.move(*ON_STRIP)
            wait_top(d, 0)
            positions = log.positions()
            self.assertEqual({x for x, _ in positions}, {BAR_LEFT}, positions)
            check_slide_and_back(self, [y for _, y in positions], 0, HIDDEN_TOP)


for _screen in Driver.SCREENS:  # one class for each screen the shell is tested on
    globals()["SlideGeometry" + _screen] = type("SlideGeometry" + _screen, (SlideGeometry, unittest.TestCase),
                                                {"screen": _screen})


class HoverMargin(unittest.TestCase):
    def test_the_margin_around_the_strip_at_its_bounds(self):
        with Driver() as d:
            start_hidden(d)
            check_places(self, d, AROUND_THE_STRIP, HIDDEN_TOP, shown=False)

    def test_the_shown_bar_stays_while_the_pointer_is_within_the_margin(self):
        with Driver() as d:
            start_bar(d)
            check_places(self, d, AROUND_THE_BAR, HIDDEN_TOP, shown=True)

    def test_beside_the_strip_within_the_margin_brings_the_bar_down_also_when_it_came_during_the_slide_up(self):
        # The bar's lower sides see-through: beside the strip the margin is the strip's alone.
        skin = e2e.TestSkin(size=SIZE, handle=str(HANDLE))
        skin.bg_patches += [(0, 30, 30, SIZE[1], e2e.MAGENTA), (SIZE[0] - 30, 30, SIZE[0], SIZE[1], e2e.MAGENTA)]
        for side, beside in BESIDE_THE_STRIP.items():
            with self.subTest(side, pointer=beside), Driver() as d:
                start_bar(d, skin)
                d.move(*AWAY)
                wait_top(d, HIDDEN_TOP)
                d.move(*beside)
                wait_top(d, 0, what="the bar down with the pointer beside its strip")
                # Gone up once, and the pointer back beside the strip before it is all the way up.
                d.move(*AWAY)
                shell.wait_for(lambda: d.bar_rect()[1] <= -40, 30, "the slide up to be under way")
                d.move(*beside)
                came = d.bar_rect()[1]
                wait_top(d, 0, what="the bar down again with the pointer beside its strip")
                self.assertGreater(came, HIDDEN_TOP, "the slide up was over before the pointer came: no test")

    def test_with_no_margin_the_top_row_keeps_the_bar_but_not_at_its_very_left_edge(self):
        with Driver() as d:
            start_bar(d, e2e.TestSkin(size=SIZE, handle="1"), padding=0, pointer=(BAR_LEFT + 50, 0))
            check_places(self, d, ALONG_THE_TOP_ROW, 1 - SIZE[1], shown=True)


class SlideInterrupted(unittest.TestCase):
    def test_a_pointer_that_leaves_during_the_slide_down_lets_it_finish_then_sends_it_up(self):
        with Driver() as d:
            start_hidden(d)
            log = d.move_log()
            d.move(*ON_STRIP)
            shell.wait_for(lambda: d.bar_rect()[1] > HIDDEN_TOP, 30, "the slide down to begin")
            d.move(*AWAY)
            began = d.bar_rect()[1]
            wait_top(d, HIDDEN_TOP)
            tops = [y for _, y in log.positions()]
            self.assertLess(began, 0, "the slide was over before the pointer left: no test")
            check_slide_and_back(self, tops, HIDDEN_TOP, 0)

    def test_a_pointer_that_comes_back_during_the_slide_up_lets_it_finish_then_brings_it_down(self):
        with Driver() as d:
            start_bar(d)
            log = d.move_log()
            d.move(*AWAY)
            shell.wait_for(lambda: d.bar_rect()[1] < 0, 30, "the slide up to begin")
            d.move(*ON_STRIP)
            began = d.bar_rect()[1]
            wait_top(d, 0)  # the top of the hidden bar shows for a tick only: the log has it
            tops = [y for _, y in log.positions()]
            self.assertGreater(began, HIDDEN_TOP, "the slide was over before the pointer came back: no test")
            check_slide_and_back(self, tops, 0, HIDDEN_TOP)


if __name__ == "__main__":
    unittest.main()

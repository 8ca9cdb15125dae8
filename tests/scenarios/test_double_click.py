"""Only a left double-click on the bar's own background ends it: within 500 ms, within the shell's
reach of the first press either way, with no other press between."""
import time
import unittest
from typing import NamedTuple

import shell
from shell import e2e

Driver = shell.driver()

LEFT = 50
# Longer than the double-click time: a press after it cannot pair with the one before.
APART = 0.6


class Pair(NamedTuple):
    ends: bool
    gap_ms: int = 80
    second_dx: int = 0  # where the second press is, from the first
    second_dy: int = 0
    button: int = 1


REACH = Driver.DOUBLE_CLICK_REACH
PAIRS = {
    "a_double_click": Pair(True),
    "as_far_apart_as_the_reach_either_way": Pair(True, second_dx=REACH, second_dy=-REACH),
    "a_pixel_beyond_the_reach": Pair(False, second_dx=REACH + 1),
    "a_pixel_beyond_the_reach_vertically": Pair(False, second_dy=REACH + 1),
    "too_slow": Pair(False, gap_ms=650),
    "with_the_right_button": Pair(False, button=3),
    "with_the_middle_button": Pair(False, button=2),
}


class DoubleClick(unittest.TestCase):
    def setUp(self):
        self.d = self.enterContext(Driver())
        self.skin = e2e.TestSkin()
        self.skin.write(self.d.folder / "skins" / "t")
        e2e.write_ini(self.d.folder / "settings.ini",
                      {"gen": {"skin": "t", "padding": "8"}, "pos": {"x": LEFT}})
        # Between the prev and pause buttons: background.
        prev, pause = self.skin.button_rect("prev", LEFT), self.skin.button_rect("pause", LEFT)
        self.gap = ((prev[2] + pause[0]) // 2, (prev[1] + prev[3]) // 2)
        self.d.move(*self.gap)
        self.d.start()
        self.d.wait_bar()

    def assert_still_there(self, after):
        time.sleep(self.d.END_GRACE)
        self.assertTrue(self.d.running(), f"brivel ended after {after}")
        self.assertIsNotNone(self.d.bar_rect(), f"the bar is gone after {after}")

    def assert_ended_quietly(self):
        self.assertEqual(self.d.wait_exit(), 0)
        if (console := self.d.console()) is not None:
            self.assertEqual(console, "")

    def centre(self, name):
        return shell.centre(self.skin.button_rect(name, LEFT))

    def test_pairs_of_presses_on_the_background(self):
        for name, pair in PAIRS.items():
            with self.subTest(name):
                x, y = self.gap
                self.d.move(x, y)
                self.d.gesture(("click", pair.button), ("move", x + pair.second_dx, y + pair.second_dy),
                               ("wait", pair.gap_ms), ("click", pair.button))
                if pair.ends:
                    self.assert_ended_quietly()
                    self.setUp()  # a new bar for the pairs after this one
                else:
                    self.assert_still_there(name)
                    time.sleep(APART)

    def test_only_the_background_ends_it(self):
        self.d.click(*self.gap)
        self.assert_still_there("a single click on the background")
        for name in ("play", "prev"):
            self.d.double_click(*self.centre(name))
            self.assert_still_there(f"a double-click on the {name} button")
        # A press on a button between two on the background breaks the pair.
        self.d.gesture(("click", 1), ("move", *self.centre("prev")), ("click", 1), ("move", *self.gap),
                       ("click", 1))
        self.assert_still_there("background, button, background")
        time.sleep(APART)
        self.d.double_click(*self.gap)
        self.assert_ended_quietly()


if __name__ == "__main__":
    unittest.main()

"""Only a left double-click on the bar's own background ends it: within 500 ms, within 2 px of the
first press either way, with no other press between."""
import pathlib
import sys
import time
import unittest
from typing import NamedTuple

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import desktop  # noqa: E402
from desktop import e2e  # noqa: E402

LEFT = 50
# Long enough for a wrongly ended bar to be gone.
GRACE = 0.7


class Pair(NamedTuple):
    ends: bool
    gap_ms: int = 80
    second_dx: int = 0  # where the second press is, from the first
    second_dy: int = 0
    button: int = 1


PAIRS = {
    "a_double_click": Pair(True),
    "two_pixels_apart_either_way": Pair(True, second_dx=2, second_dy=-2),
    "three_pixels_apart": Pair(False, second_dx=3),
    "three_pixels_apart_vertically": Pair(False, second_dy=3),
    "too_slow": Pair(False, gap_ms=650),
    "with_the_right_button": Pair(False, button=3),
    "with_the_middle_button": Pair(False, button=2),
}


class DoubleClick(unittest.TestCase):
    def setUp(self):
        self.desk = self.enterContext(desktop.Desktop())
        self.skin = e2e.TestSkin()
        self.skin.write(self.desk.config / "skins" / "t")
        e2e.write_ini(self.desk.config / "settings.ini",
                      {"gen": {"skin": "t", "padding": "8"}, "pos": {"x": LEFT}})
        # Between the prev and pause buttons: background.
        prev, pause = self.skin.button_rect("prev", LEFT), self.skin.button_rect("pause", LEFT)
        self.gap = ((prev[2] + pause[0]) // 2, (prev[1] + prev[3]) // 2)
        self.desk.move(*self.gap)
        self.desk.start()
        self.desk.wait_bar()

    def assert_still_there(self, after):
        time.sleep(GRACE)
        self.assertTrue(self.desk.running(), f"brivel ended after {after}")
        self.assertIsNotNone(self.desk.bar(), f"the bar is gone after {after}")

    def centre(self, name):
        left, top, right, bottom = self.skin.button_rect(name, LEFT)
        return (left + right) // 2, (top + bottom) // 2

    def test_pairs_of_presses_on_the_background(self):
        for name, pair in PAIRS.items():
            with self.subTest(name):
                x, y = self.gap
                self.desk.move(x, y)
                self.desk.xte(f"mouseclick {pair.button}",
                              f"mousemove {x + pair.second_dx} {y + pair.second_dy}",
                              f"usleep {pair.gap_ms * 1000}", f"mouseclick {pair.button}")
                if pair.ends:
                    self.assertEqual(self.desk.wait_exit(), 0)
                    self.assertEqual(self.desk.stderr(), "")
                    self.setUp()  # a new bar for the pairs after this one
                else:
                    self.assert_still_there(name)
                    time.sleep(0.6)  # the next pair's first press must not pair with this one's last

    def test_only_the_background_ends_it(self):
        self.desk.click(*self.gap)
        self.assert_still_there("a single click on the background")
        for name in ("play", "prev"):
            self.desk.double_click(*self.centre(name))
            self.assert_still_there(f"a double-click on the {name} button")
        # A press on a button between two on the background breaks the pair.
        px, py = self.centre("prev")
        self.desk.xte("mouseclick 1", f"mousemove {px} {py}", "mouseclick 1",
                      f"mousemove {self.gap[0]} {self.gap[1]}", "mouseclick 1")
        self.assert_still_there("background, button, background")
        time.sleep(0.6)
        self.desk.double_click(*self.gap)
        self.assertEqual(self.desk.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()

"""The mouse on the bar: only a double-click on its own background ends it."""
import pathlib
import sys
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import e2e  # noqa: E402

LEFT = 50
# Long enough for a wrongly ended bar to be gone: it disappears within a fraction of a second.
GRACE = 1.0


class DoubleClick(unittest.TestCase):
    def setUp(self):
        self.desk = self.enterContext(e2e.Desktop())
        self.skin = e2e.TestSkin()
        self.skin.write(self.desk.app / "skins" / "t")
        e2e.write_ini(self.desk.app / "settings.ini", {"gen": {"skin": "t", "padding": "8"}, "pos": {"x": LEFT}})
        # Between the prev and pause buttons: background.
        prev = self.skin.button_rect("prev", LEFT)
        pause = self.skin.button_rect("pause", LEFT)
        self.gap = ((prev[2] + pause[0]) // 2, (prev[1] + prev[3]) // 2)
        self.desk.move(*self.gap)
        self.desk.start()
        self.desk.wait_bar()

    def assert_still_there(self, after):
        time.sleep(GRACE)
        self.assertIsNotNone(self.desk.bar(), f"the bar is gone after {after}")
        self.assertTrue(self.desk.running(), f"brivel ended after {after}")

    def test_only_a_double_click_on_the_background_ends_the_bar(self):
        self.desk.click(*self.gap)
        self.assert_still_there("a single click on the background")
        for name in ("play", "prev"):
            left, top, right, bottom = self.skin.button_rect(name, LEFT)
            self.desk.double_click((left + right) // 2, (top + bottom) // 2)
            self.assert_still_there(f"a double-click on the {name} button")
        self.desk.double_click(*self.gap)
        self.assertEqual(self.desk.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()

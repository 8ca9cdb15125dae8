"""The bar's window as every shell shows it: the background's size, at the top, at the left edge the
settings give, and on screen the skin's pixels with pure magenta see-through and a near miss of it
drawn. (What kind of window it is, and what else the window system says of it, is each shell's:
tests/e2e/test_window.py, tests/linux/test_window.py.)"""
import unittest

import shell
from shell import e2e

Driver = shell.driver()

NEAR_MAGENTA = e2e.NEAR_MAGENTA
skin_with_holes = e2e.skin_with_holes


class BarWindow(unittest.TestCase):
    shared_desktop = True
    LEFT = 37

    @classmethod
    def setUpClass(cls):
        cls.d = cls.enterClassContext(Driver())
        cls.skin = skin_with_holes()
        cls.skin.write(cls.d.folder / "skins" / "t")
        e2e.write_ini(cls.d.folder / "settings.ini",
                      {"gen": {"skin": "t", "padding": "8"}, "pos": {"x": cls.LEFT}})
        cls.d.move(cls.LEFT + 38, 14)  # on the bar, so that it stays shown
        cls.d.start()
        cls.rect = cls.d.wait_bar()

    def test_window_has_the_background_size_at_the_top_left_from_settings(self):
        self.assertEqual(self.rect, [self.LEFT, 0, self.LEFT + 201, 29])

    def test_screen_shows_the_skin_with_magenta_see_through(self):
        # The top of the screen, wider and taller than the bar: nothing may show beside or below it.
        rect = [0, 0, self.LEFT + 260, 40]
        shot = shell.assert_looks(self, self.d, rect, lambda x, y: self.skin.looks(x, y, self.LEFT))
        e2e.keep(shot, "bar_window")
        colours = shot.colours(rect)
        self.assertFalse({e2e.PRESSED[name] for name in e2e.BUTTONS} & colours, "a pressed frame shows")
        # The comparison has teeth only if the skin's special pixels are on screen.
        self.assertIn(NEAR_MAGENTA, colours)
        self.assertNotIn(e2e.MAGENTA, colours)


if __name__ == "__main__":
    unittest.main()

"""Skins from the wild come in every kind of BMP: each of the six bitmaps in another kind shows the
same pixels an image viewer shows, pressed frames and see-through pixels included. Two bars cover
the kinds (16-bit ones hold none of the test skin's colours)."""
import unittest

from PIL import Image

import shell
from shell import e2e

Driver = shell.driver()

LEFT = 40
ON_BAR = (LEFT + 190, 14)
BARS = {
    "": {"bg": "rgb24-top-down", "prev": "pal1", "pause": "rle4", "stop": "rle8", "play": "core8",
         "next": "rgb32-fields-v5"},
    "Paletted": {"bg": "rle4", "prev": "pal4", "pause": "core24", "stop": "pal8", "play": "rgb24", "next": "rle8"},
}


class BitmapKinds:
    shared_desktop = True
    kinds = {}

    @classmethod
    def setUpClass(cls):
        cls.d = cls.enterClassContext(Driver())
        cls.skin = e2e.TestSkin()
        cls.skin.kinds = dict(cls.kinds)
        cls.skin.bg_patches += [(184, 0, 200, 28, e2e.MAGENTA), (0, 0, 3, 3, (255, 255, 255))]
        cls.skin.button_patches["stop"] += [(0, 0, 6, 6, e2e.MAGENTA)]
        cls.skin.button_patches["play"] += [(18, 0, 24, 6, e2e.MAGENTA)]
        cls.folder = cls.skin.write(cls.d.folder / "skins" / "t")
        e2e.write_ini(cls.d.folder / "settings.ini", {"gen": {"skin": "t", "padding": "8"}, "pos": {"x": LEFT}})
        cls.d.move(*ON_BAR)
        cls.d.start()
        cls.d.wait_bar()

    def test_files_are_the_kinds_they_claim(self):
        # The fixture's own check: an image library reads each file as the picture meant.
        for name, kind in self.kinds.items():
            with Image.open(self.folder / f"{name}.bmp") as image:
                rgb = image.convert("RGB")
            w, h = rgb.size
            self.assertEqual((w, h), self.skin.size if name == "bg" else (2 * self.skin.frame[0], self.skin.frame[1]))
            if name == "bg":
                self.assertEqual(rgb.getpixel((0, 0)), (255, 255, 255), kind)
                self.assertEqual(rgb.getpixel((w - 1, h - 1)), e2e.MAGENTA, kind)
            else:
                self.assertEqual(rgb.getpixel((w - 1, h - 1)), e2e.PRESSED[name], kind)

    def test_screen_shows_every_kind_exactly(self):
        shell.assert_looks(self, self.d, [0, 0, LEFT + 240, 40], lambda x, y: self.skin.looks(x, y, LEFT))

    def test_each_held_button_shows_its_pressed_frame(self):
        shell.assert_each_button_presses(self.d, self.skin, LEFT, ON_BAR,
                                         lambda name: f" ({self.kinds[name]})")


for _suffix, _kinds in BARS.items():
    globals()["BitmapKinds" + _suffix] = type("BitmapKinds" + _suffix, (BitmapKinds, unittest.TestCase),
                                              {"kinds": _kinds})


if __name__ == "__main__":
    unittest.main()

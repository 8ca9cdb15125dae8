"""Skins whose pictures are PNG files, on every shell: each platform decodes them with its own
decoder, and the screen shows the same pixels a BMP of them gives, colour key and alpha included;
a BMP beside a PNG is the one drawn; a damaged PNG ends start-up with a report naming the file and
why; a PNG saved while the bar runs loads; the skin tool names the files it took. The files are
made by tests/support/pngkinds.py."""
import unittest

import pngkinds
import shell
import test_alpha as alpha
from shell import e2e

Driver = shell.driver()

LEFT = 40
ON_BAR = (LEFT + 190, 14)
# A colour-key skin of every sort of PNG that holds its colours: 16-bit channels, palettes of 1 and
# 2 bits, interlacing, a gamma and a profile the bars must not apply. Play stays a BMP, with a PNG
# of another colour beside it.
KINDS = {"bg": "rgb16", "prev": "pal2", "pause": "rgba16", "stop": "pal4-interlaced", "next": "rgba8-gamma"}
DECOY = (1, 2, 3)
# The alpha skin of test_alpha, its alpha pictures as 8- and 16-bit PNGs with alpha, its others
# without (their magenta is see-through as in a 24-bit BMP).
ALPHA_KINDS = {"bg": "rgba8", "play": "rgba16", "prev": "pal4", "pause": "rgb16", "stop": "pal2",
               "next": "rgb8"}


def as_png(folder, name, kind):
    """The skin's picture `name` saved as a PNG of `kind` in place of its BMP."""
    bmp = folder / f"{name}.bmp"
    width, height, pixels = e2e.read_picture(bmp)
    bmp.unlink()
    pngkinds.write(str(folder / f"{name}.png"), width, height, lambda x, y: pixels[y * width + x] + (255,),
                   kind)


def png_skin(folder):
    skin = e2e.TestSkin()
    skin.bg_patches += [(184, 0, 200, 28, e2e.MAGENTA), (0, 0, 3, 3, (255, 255, 255))]
    skin.button_patches["prev"] += [(0, 0, 5, 5, e2e.MAGENTA)]
    skin.button_patches["stop"] += [(0, 0, 6, 6, e2e.MAGENTA)]
    skin.write(folder)
    for name, kind in KINDS.items():
        as_png(folder, name, kind)
    w, h = skin.frame
    pngkinds.write(str(folder / "play.png"), 2 * w, h, lambda x, y: DECOY + (255,), "rgb8")
    return skin


def start(d, write):
    folder = d.folder / "skins" / "t"
    made = write(folder)
    e2e.write_ini(d.folder / "settings.ini", {"gen": {"skin": "t", "padding": "8"}, "pos": {"x": str(LEFT)}})
    d.move(*ON_BAR)
    d.start()
    return folder, made


class PngSkin(unittest.TestCase):
    shared_desktop = True

    @classmethod
    def setUpClass(cls):
        cls.d = cls.enterClassContext(Driver())
        cls.folder, cls.skin = start(cls.d, png_skin)
        cls.d.wait_bar()

    def test_files_are_the_kinds_they_claim(self):
        # The fixture's own check: the files are PNGs (no BMP left to draw) of the colour types named.
        for name, kind in KINDS.items():
            self.assertFalse((self.folder / f"{name}.bmp").exists(), name)
            data = (self.folder / f"{name}.png").read_bytes()
            self.assertEqual(data[:8], pngkinds.SIGNATURE, name)
            # Bit depth and colour type, in IHDR.
            self.assertEqual((data[24], data[25]), pngkinds.KINDS[kind][1::-1], name)

    def test_screen_shows_every_kind_exactly(self):
        shell.assert_looks(self, self.d, [0, 0, LEFT + 240, 40], lambda x, y: self.skin.looks(x, y, LEFT))

    def test_a_bmp_beside_a_png_is_the_one_drawn(self):
        self.assertTrue((self.folder / "play.png").exists())
        box = self.skin.button_rect("play", LEFT)
        shell.wait_for(lambda: self.d.stable_shot(box).colours(box) == {e2e.NORMAL["play"]}, 10,
                       "play.bmp's colour on its button, not play.png's")

    def test_the_skin_tool_names_the_file_it_took(self):
        status, lines = self.d.skin_tool("check", self.folder)
        self.assertEqual(status, 0, lines)
        for name in ("bg",) + e2e.BUTTONS:
            taken = self.folder / f"{name}.{'bmp' if name == 'play' else 'png'}"
            ok = f"ok: {self.d.shown_path(taken)}: "
            self.assertTrue(any(line.startswith(ok) for line in lines), f"no {ok!r} line in {lines}")

    def test_each_held_button_shows_its_pressed_frame(self):
        shell.assert_each_button_presses(self.d, self.skin, LEFT, ON_BAR)


def alpha_png_skin(folder):
    alpha.write_skin(folder)
    w, h = alpha.FRAME
    for name in ALPHA_KINDS:
        (folder / f"{name}.bmp").unlink()

    def write(name, width, height, pixel):
        pngkinds.write(str(folder / f"{name}.png"), width, height,
                       lambda x, y: (*pixel(x, y)[0], pixel(x, y)[1]), ALPHA_KINDS[name])
    write("bg", *alpha.SIZE, alpha.bg_pixel)
    write("play", 2 * w, h, lambda x, y: alpha.play_pixel(x % w, y, x >= w))
    for name in ("prev", "pause", "stop", "next"):
        write(name, 2 * w, h, lambda x, y, n=name: (alpha.opaque_pixel(n, x % w, y, x >= w)[0], 255))


class PngAlphaSkin:
    """test_alpha's skin from PNGs, on one of the shell's blendings; a class for each below."""
    shared_desktop = True
    blending = ""

    @classmethod
    def setUpClass(cls):
        cls.d = cls.enterClassContext(Driver(blending=cls.blending))
        cls.how = Driver.BLENDINGS[cls.blending]
        cls.d.move(*alpha.centre("next"))
        alpha.start(cls.d, alpha_png_skin)

    def test_screen_shows_the_skin_over_the_desktop(self):
        alpha.assert_screen(self, self.d, self.how, alpha.screen_rect())

    def test_the_held_round_button_shows_its_pressed_frame(self):
        self.d.press(*alpha.centre("play"))
        try:
            alpha.assert_screen(self, self.d, self.how, held="play")
        finally:
            self.d.release()


for _blending in Driver.BLENDINGS:
    _name = "PngAlphaSkin" + _blending
    globals()[_name] = type(_name, (PngAlphaSkin, unittest.TestCase), {"blending": _blending})


# A damage of pngkinds.DAMAGES that only the platform's decoder sees, and the picture it is put in.
DAMAGED = {"bad_data": ("bg", "bad-data"), "not_enough_data": ("pause", "not-enough-data")}


class DamagedPng(unittest.TestCase):
    def check(self, name, damage):
        d = self.enterContext(Driver())

        def write(folder):
            skin = e2e.TestSkin()
            skin.write(folder)
            (folder / f"{name}.bmp").unlink()
            width, height = skin.size if name == "bg" else (2 * skin.frame[0], skin.frame[1])
            return pngkinds.write_damaged(str(folder / f"{name}.png"), width, height,
                                          lambda x, y: (10, 20, 30, 255), damage)
        folder, reason = start(d, write)
        shown = d.wait_report()
        self.assertFalse(d.bar_exists(), "a bar window exists beside the report")
        self.assertEqual(shown.title, "brivel")
        self.assertEqual(shown.text, f"Invalid picture: {d.shown_path(folder / f'{name}.png')}: {reason}")
        if d.REPORT_HOLDS:
            d.close_report(0)
        self.assertEqual(d.wait_exit(), 1)


for _test, (_picture, _damage) in DAMAGED.items():
    setattr(DamagedPng, f"test_{_test}", lambda self, p=_picture, g=_damage: self.check(p, g))


NEW_BG = (250, 130, 20)  # a colour no part of the test skin has


class PngSaved(unittest.TestCase):
    """A bg.png saved while the bar runs loads; a bg.bmp saved beside it then takes its place."""

    def test_a_saved_png_loads_and_a_bmp_beside_it_wins(self):
        d = self.enterContext(Driver())
        skin = e2e.TestSkin()

        def write(folder):
            skin.write(folder)
            as_png(folder, "bg", "rgb8")
            return skin
        folder, _ = start(d, write)
        d.wait_bar()
        rect = [0, 0, LEFT + 240, 40]
        shell.assert_looks(self, d, rect, lambda x, y: skin.looks(x, y, LEFT))
        bmp = folder / "bg.bmp"
        pngkinds.write(str(folder / "bg.png"), *skin.size, lambda x, y: NEW_BG + (255,), "pal1")
        orange = e2e.TestSkin()
        orange.bg_patches = [(0, 0, *skin.size, NEW_BG)]
        shell.assert_looks(self, d, rect, lambda x, y: orange.looks(x, y, LEFT), timeout=30)
        skin.write(folder)  # bg.bmp again, beside the new bg.png
        self.assertTrue(bmp.exists())
        shell.assert_looks(self, d, rect, lambda x, y: skin.looks(x, y, LEFT), timeout=30)


if __name__ == "__main__":
    unittest.main()

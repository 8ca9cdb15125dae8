"""The Linux bar's buttons as X and the bus see them: sd-bus is loaded only once a button is
pressed, and a held frame's see-through pixels change the window's shape. (What every shell's
buttons do is in tests/scenarios/test_buttons.py.)"""
import pathlib
import sys
import unittest

from PIL import Image
from Xlib.ext import shape

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import desktop  # noqa: E402
from desktop import e2e  # noqa: E402

BAR_LEFT = 60


class Bar:
    def __init__(self, desk, skin=None):
        self.desk = desk
        self.skin = skin or e2e.TestSkin()
        self.skin.write(desk.config / "skins" / "t")
        e2e.write_ini(desk.config / "settings.ini",
                      {"gen": {"skin": "t", "padding": "8"}, "pos": {"x": str(BAR_LEFT)}})
        desk.move(*self.centre("stop"))  # on the bar, so it stays shown
        desk.start()
        self.window = desk.wait_bar()

    def centre(self, name):
        left, top, right, bottom = self.skin.button_rect(name, BAR_LEFT)
        return (left + right) // 2, (top + bottom) // 2

    def colours(self, name):
        rect = self.skin.button_rect(name, BAR_LEFT)
        return self.desk.screenshot(rect).colours(rect)

    def wait_frame(self, name, colour):
        desktop.wait_for(lambda: self.colours(name) == {colour}, 10, f"{name} showing {colour}")


class HeldHoleSkin(e2e.TestSkin):
    """The test skin, with a see-through hole (left, top, right, bottom) in play's pressed frame only."""

    def __init__(self, hole):
        super().__init__()
        self.hole = hole

    def write(self, folder):
        folder = super().write(folder)
        strip = Image.open(folder / "play.bmp").convert("RGB")
        left, top, right, bottom = self.hole
        for x in range(left, right):
            for y in range(top, bottom):
                strip.putpixel((self.frame[0] + x, y), e2e.MAGENTA)
        strip.save(folder / "play.bmp", "BMP")
        return folder


class Buttons(unittest.TestCase):
    def setUp(self):
        self.desk = self.enterContext(desktop.Desktop())
        self.player = self.desk.own(desktop.Player(self.desk))

    def test_the_bus_library_is_loaded_only_once_a_button_is_pressed(self):
        bar = Bar(self.desk)
        maps = pathlib.Path(f"/proc/{self.desk.process.pid}/maps")
        bar.wait_frame("play", e2e.NORMAL["play"])
        self.assertNotIn("libsystemd", maps.read_text())
        self.desk.click(*bar.centre("play"))
        self.assertEqual(self.player.wait_calls(1), ["Play"])
        self.assertIn("libsystemd", maps.read_text())

    def test_the_held_frame_changes_the_shape_where_it_differs(self):
        hole = (6, 4, 12, 10)
        skin = HeldHoleSkin(hole)
        bar = Bar(self.desk, skin)
        px, py = skin.positions["play"]
        hole_pixels = {(px + x, py + y) for x in range(hole[0], hole[2]) for y in range(hole[1], hole[3])}
        for kind in (shape.SK.Bounding, shape.SK.Input):
            self.assertLessEqual(hole_pixels, desktop.shape_rects(bar.window, kind))
        self.desk.press(*bar.centre("play"))
        bar_shape = lambda kind: desktop.shape_rects(bar.window, kind)  # noqa: E731
        desktop.wait_for(lambda: not hole_pixels & bar_shape(shape.SK.Bounding), 10, "the hole in the shape")
        self.assertFalse(hole_pixels & bar_shape(shape.SK.Input))
        # Only the hole changed: every other pixel of the bar is still there.
        everything = {(x, y) for x in range(skin.size[0]) for y in range(skin.size[1])}
        self.assertEqual(bar_shape(shape.SK.Bounding), everything - hole_pixels)
        self.desk.release()
        desktop.wait_for(lambda: bar_shape(shape.SK.Input) == everything, 10, "the hole to close")
        self.assertEqual(bar_shape(shape.SK.Bounding), everything)


if __name__ == "__main__":
    unittest.main()

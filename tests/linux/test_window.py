"""The bar's window as the X server sees it: its name, what kind of window, and its shape (pure
magenta neither drawn nor clickable). (Its place and its pixels, on every shell, are in
tests/scenarios/test_window.py.)"""
import pathlib
import signal
import sys
import unittest

from Xlib import X
from Xlib.ext import shape

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import desktop  # noqa: E402
from desktop import e2e  # noqa: E402

NEAR_MAGENTA = e2e.NEAR_MAGENTA
skin_with_holes = e2e.skin_with_holes


def start_bar(test_case, skin, left, pointer, desk=None):
    desk = desk or test_case.enterClassContext(desktop.Desktop())
    skin.write(desk.config / "skins" / "t")
    e2e.write_ini(desk.config / "settings.ini", {"gen": {"skin": "t", "padding": "8"}, "pos": {"x": left}})
    desk.move(*pointer)  # on the bar, so that it stays shown
    desk.start()
    return desk, desk.wait_bar()


def solid(skin, left):
    """The bar's pixels that are not see-through, relative to the bar."""
    return {(x, y) for x in range(skin.size[0]) for y in range(skin.size[1])
            if not skin.looks(left + x, y, left)[1].endswith("magenta")}


class BarWindow(unittest.TestCase):
    shared_desktop = True
    LEFT = 37

    @classmethod
    def setUpClass(cls):
        cls.skin = skin_with_holes()
        cls.desk, cls.window = start_bar(cls, cls.skin, cls.LEFT, pointer=(cls.LEFT + 38, 14))

    def test_window_is_named_brivel(self):
        self.assertEqual(self.window.get_wm_name(), "brivel")

    def test_window_is_override_redirect_so_no_frame_and_no_task_list(self):
        self.assertTrue(self.window.get_attributes().override_redirect)
        # Task lists show the windows a window manager manages; this one it never sees.
        self.assertEqual(self.window.get_geometry().border_width, 0)

    def test_both_shapes_are_exactly_the_pixels_that_are_not_magenta(self):
        wanted = solid(self.skin, self.LEFT)
        self.assertEqual(len(wanted), 201 * 29 - 17 * 29 - 36)
        for kind, name in ((shape.SK.Bounding, "bounding"), (shape.SK.Input, "input")):
            got = desktop.shape_rects(self.window, kind)
            self.assertEqual(sorted(got - wanted)[:5], [], f"{name} shape has see-through pixels")
            self.assertEqual(sorted(wanted - got)[:5], [], f"{name} shape lacks solid pixels")


class ClickThrough(unittest.TestCase):
    LEFT = 300

    def test_presses_on_magenta_reach_the_window_beneath_and_others_do_not(self):
        with desktop.Desktop() as desk:
            skin = skin_with_holes()
            beneath = desk.own(desktop.Catcher(desk, [self.LEFT, 0, self.LEFT + 201, 29]))
            _, bar = start_bar(self, skin, self.LEFT, pointer=(self.LEFT + 38, 14), desk=desk)
            # The window beneath shows through the holes, not just the root window.
            shot = desk.stable_shot([self.LEFT, 0, self.LEFT + 201, 29])
            self.assertEqual(shot.pixel(self.LEFT + 190, 10), (0x40, 0x40, 0x40))
            self.assertEqual(shot.pixel(self.LEFT + 8 + 2, 4 + 2), (0x40, 0x40, 0x40))  # prev's corner
            for x, y, through in ((190, 10, True), (200, 28, True), (10, 6, True), (150, 1, False),
                                  (20, 10, False), (183, 10, False)):
                before = len(beneath.read())
                desk.click(self.LEFT + x, y)
                if through:
                    desktop.wait_for(lambda: len(beneath.read()) > before, 10,
                                     f"the press at {(x, y)} beneath")
                else:
                    desk.x.sync()
                    desk.move(self.LEFT + 38, 14)  # a round trip after the click: it has been handled
                    self.assertEqual(len(beneath.read()), before, f"the press at {(x, y)} went through")
            self.assertTrue(desk.running())

class Uncovered(unittest.TestCase):
    LEFT = 120

    def test_the_server_repaints_the_bar_while_the_bar_is_busy(self):
        # A load maps the new window over the old one, and the bar may not answer its exposure at
        # once on a busy machine: the window must show its picture without the bar's help, not what
        # was there before it (as a covering window gone while the bar is stopped shows).
        with desktop.Desktop() as desk:
            skin = e2e.TestSkin()
            rect = [self.LEFT, 0, self.LEFT + skin.size[0], skin.size[1]]
            start_bar(self, skin, self.LEFT, pointer=(self.LEFT + 100, 14), desk=desk)
            desk.stable_shot(rect)
            desk.process.send_signal(signal.SIGSTOP)
            try:
                cover = desktop.Catcher(desk, rect, colour=(0x40, 0x40, 0x40))
                cover.window.destroy()
                cover.close()
                found = e2e.mismatches(desk.stable_shot(rect), lambda x, y: skin.looks(x, y, self.LEFT))
                if found:
                    self.fail("the uncovered bar differs from the skin:\n" + e2e.describe(found))
            finally:
                desk.process.send_signal(signal.SIGCONT)
            self.assertTrue(desk.running())


if __name__ == "__main__":
    unittest.main()

"""The bar window as Win32 sees it: its class and caption, what kind of window it is, and its button
containers. (Its place and its pixels, on every shell, are in tests/scenarios/test_window.py.)"""
import pathlib
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import e2e  # noqa: E402

WS_EX_TOPMOST = 0x8
WS_EX_TOOLWINDOW = 0x80
WS_EX_APPWINDOW = 0x40000
WS_EX_LAYERED = 0x80000
WS_POPUP = 0x80000000
WS_CAPTION = 0xC00000
WS_THICKFRAME = 0x40000
LWA_COLORKEY = 1
NEAR_MAGENTA = e2e.NEAR_MAGENTA


def start_bar(test_case, settings, skin, pointer):
    """A desktop for the whole class with the bar shown; the pointer stays over it so it stays down."""
    desk = test_case.enterClassContext(e2e.Desktop())
    skin.write(desk.app / "skins" / "t")
    e2e.write_ini(desk.app / "settings.ini", settings)
    desk.move(*pointer)
    desk.start()
    return desk, desk.wait_bar()


class BarWindow(unittest.TestCase):
    shared_desktop = True
    LEFT = 37

    @classmethod
    def setUpClass(cls):
        cls.skin = e2e.skin_with_holes()
        cls.desk, cls.window = start_bar(cls, {"gen": {"skin": "t", "padding": "8"}, "pos": {"x": cls.LEFT}},
                                         cls.skin, pointer=(cls.LEFT + 38, 14))

    def test_window_is_a_brivelForm_captioned_Form1(self):
        w = self.window
        self.assertEqual(w["class"], "brivelForm")
        self.assertEqual(w["text"], "Form1")

    def test_window_is_a_borderless_layered_topmost_tool_window(self):
        w = self.window
        self.assertTrue(w["style"] & WS_POPUP, hex(w["style"]))
        self.assertFalse(w["style"] & (WS_CAPTION | WS_THICKFRAME), hex(w["style"]))
        self.assertTrue(w["layered"] and w["exstyle"] & WS_EX_LAYERED, hex(w["exstyle"]))
        self.assertEqual(w["key"], list(e2e.MAGENTA))
        self.assertEqual(w["lwa"], LWA_COLORKEY)
        self.assertTrue(w["topmost"] and w["exstyle"] & WS_EX_TOPMOST, hex(w["exstyle"]))
        # Out of the taskbar: a tool window, and nothing that would put it back there.
        self.assertTrue(w["toolwindow"], hex(w["exstyle"]))
        self.assertFalse(w["appwindow"], hex(w["exstyle"]))
        self.assertEqual(w["owner"], 0)

    def test_each_button_is_a_container_one_frame_wide(self):
        boxes = e2e.buttons(self.window)
        self.assertEqual(len(boxes), 5)
        # Which box is which shows in the pixels; here every skin position has exactly one box.
        wanted = sorted([x, y, x + 24, y + 20] for x, y in self.skin.positions.values())
        self.assertEqual(sorted(b["relative"] for b in boxes), wanted)
        for box in boxes:
            self.assertTrue(box["visible"], box["relative"])
        # The images are drawn by their containers (the strip inside each shows in the pixels and
        # when a button is pressed): the bar has no other windows.
        self.assertEqual(len(self.window["children"]), 5)


class KeysComeFromTheirOwnFile(unittest.TestCase):
    """Each key is read from one file; the same key in the other file must change nothing. The
    decoys are numbers that would move things, or text that would stop the program if read."""
    shared_desktop = True
    LEFT = 60

    @classmethod
    def setUpClass(cls):
        cls.skin = e2e.TestSkin()
        cls.skin.ini["pos"]["x"] = "300"
        cls.skin.ini["gen"] = {"padding": "abc", "skin": "missing"}
        settings = {"gen": {"skin": "t", "padding": "4"}, "pos": {"x": cls.LEFT, "prevX": "120", "prevY": "9"},
                    "ops": {"handle": "abc"}}
        x, y = cls.skin.positions["pause"]
        cls.desk, cls.window = start_bar(cls, settings, cls.skin, pointer=(cls.LEFT + x + 30, y + 10))

    def test_left_comes_from_settings_and_buttons_from_the_skin(self):
        self.assertEqual(self.window["rect"][:2], [self.LEFT, 0])
        rect = [0, 0, 400, 40]
        shot = self.desk.stable_shot(rect)
        found = e2e.mismatches(shot, lambda x, y: self.skin.looks(x, y, self.LEFT))
        if found:
            self.fail("the screen differs from the skin:\n" + e2e.describe(found))


if __name__ == "__main__":
    unittest.main()

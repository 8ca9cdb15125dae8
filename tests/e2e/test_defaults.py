"""Missing files read as "1" for every key: skin folder "1", left edge 1 px, buttons at (1, 1)."""
import pathlib
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import e2e  # noqa: E402


class MissingFiles(unittest.TestCase):
    def setUp(self):
        self.desk = self.enterContext(e2e.Desktop())

    def show(self, pointer):
        self.desk.move(*pointer)
        self.desk.start()
        return self.desk.wait_bar()

    def test_without_settings_the_skin_in_folder_1_shows_at_1_px(self):
        skin = e2e.TestSkin()
        skin.write(self.desk.app / "skins" / "1")
        self.assertFalse((self.desk.app / "settings.ini").exists())
        window = self.show(pointer=(1 + 38, 14))
        self.assertEqual(window["rect"], [1, 0, 1 + skin.size[0], skin.size[1]])
        rect = [0, 0, skin.size[0] + 40, skin.size[1] + 10]
        found = e2e.mismatches(self.desk.stable_shot(rect), lambda x, y: skin.looks(x, y, 1))
        if found:
            self.fail("the screen differs from the skin:\n" + e2e.describe(found))

    def test_without_skin_ini_every_button_is_at_1_1(self):
        skin = e2e.TestSkin(positions={name: (1, 1) for name in e2e.BUTTONS})
        skin.ini = None
        skin.write(self.desk.app / "skins" / "t")
        e2e.write_ini(self.desk.app / "settings.ini", {"gen": {"skin": "t"}, "pos": {"x": 30}})
        window = self.show(pointer=(30 + 100, 14))
        boxes = e2e.buttons(window)
        self.assertEqual([b["relative"] for b in boxes], [[1, 1, 25, 21]] * 5)
        # The buttons cover each other exactly: one of them shows there, the background around.
        rect = [0, 0, 30 + skin.size[0] + 10, skin.size[1] + 10]
        shot = self.desk.stable_shot(rect)
        stack = skin.button_rect("next", 30)
        shown = shot.colours(stack)
        self.assertEqual(len(shown), 1, [e2e.colour_name(c) for c in shown])
        self.assertIn(shown.pop(), e2e.NORMAL.values())
        found = e2e.mismatches(shot, lambda x, y: skin.looks(x, y, 30))
        found.pop("next button", None)  # which one is on top is not the point here
        if found:
            self.fail("the screen differs from the skin:\n" + e2e.describe(found))


if __name__ == "__main__":
    unittest.main()

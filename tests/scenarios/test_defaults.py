"""Missing files read as "1" for every key: skin folder "1", left edge 1 px, buttons at (1, 1), a
1 px handle."""
import time
import unittest

import shell
from shell import e2e

Driver = shell.driver()


class MissingFiles(unittest.TestCase):
    def setUp(self):
        self.d = self.enterContext(Driver())

    def show(self, pointer):
        self.d.move(*pointer)
        self.d.start()
        return self.d.wait_bar()

    def test_without_settings_the_skin_in_folder_1_shows_at_1_px(self):
        skin = e2e.TestSkin()
        skin.write(self.d.program_folder / "skins" / "1")
        self.assertFalse((self.d.folder / "settings.ini").exists())
        self.assertEqual(self.show(pointer=(1 + 38, 14)), [1, 0, 1 + skin.size[0], skin.size[1]])
        shell.assert_looks(self, self.d, [0, 0, skin.size[0] + 40, skin.size[1] + 10],
                           lambda x, y: skin.looks(x, y, 1))

    def test_without_skin_ini_every_button_is_at_1_1_and_the_handle_is_1_px(self):
        skin = e2e.TestSkin(positions={name: (1, 1) for name in e2e.BUTTONS})
        skin.ini = None
        skin.write(self.d.folder / "skins" / "t")
        e2e.write_ini(self.d.folder / "settings.ini", {"gen": {"skin": "t"}, "pos": {"x": 30}})
        self.show(pointer=(30 + 100, 14))
        # The buttons cover each other exactly, the first made (next) on top.
        shot = shell.assert_looks(self, self.d, [0, 0, 30 + skin.size[0] + 10, skin.size[1] + 10],
                                  lambda x, y: skin.looks(x, y, 30))
        self.assertEqual(shot.colours(skin.button_rect("next", 30)), {e2e.NORMAL["next"]})
        self.d.move(600, 500)
        shell.wait_top(self.d, 1 - skin.size[1], what="the bar hidden to 1 row")
        time.sleep(self.d.GRACE)
        self.assertEqual(self.d.bar_rect()[1], 1 - skin.size[1])


if __name__ == "__main__":
    unittest.main()

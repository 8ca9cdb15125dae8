"""Where the bar finds its files, and what a missing file reads as: "1" for every key."""
import pathlib
import sys
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import desktop  # noqa: E402
from desktop import e2e  # noqa: E402


def show(desk, pointer, env=None):
    desk.move(*pointer)
    desk.start(env)
    return desk.wait_bar()


class Places(unittest.TestCase):
    def setUp(self):
        self.desk = self.enterContext(desktop.Desktop())

    def test_settings_in_the_config_folder_win_over_those_beside_the_program(self):
        for folder, left in ((self.desk.app, 70), (self.desk.config, 130)):
            e2e.TestSkin().write(folder / "skins" / "t")
            e2e.write_ini(folder / "settings.ini", {"gen": {"skin": "t"}, "pos": {"x": left}})
        self.assertEqual(desktop.rect(show(self.desk, (150, 14)))[:2], [130, 0])

    def test_settings_beside_the_program_when_the_config_folder_has_none(self):
        e2e.TestSkin().write(self.desk.app / "skins" / "t")
        e2e.write_ini(self.desk.app / "settings.ini", {"gen": {"skin": "t"}, "pos": {"x": 70}})
        self.assertEqual(desktop.rect(show(self.desk, (90, 14)))[:2], [70, 0])

    def test_the_systems_settings_when_neither_the_user_nor_the_program_has_any(self):
        # A packaged bar's first start: settings from the system's folder, skins beside them.
        e2e.TestSkin().write(self.desk.system_config / "skins" / "t")
        e2e.write_ini(self.desk.system_config / "settings.ini", {"gen": {"skin": "t"}, "pos": {"x": 110}})
        self.assertEqual(desktop.rect(show(self.desk, (120, 14)))[:2], [110, 0])

    def test_the_config_folder_is_in_home_when_xdg_config_home_is_unset(self):
        config = self.desk.dir / "home" / ".config" / "brivel"
        e2e.TestSkin().write(config / "skins" / "t")
        e2e.write_ini(config / "settings.ini", {"gen": {"skin": "t"}, "pos": {"x": 90}})
        self.assertEqual(desktop.rect(show(self.desk, (100, 14), env={"XDG_CONFIG_HOME": ""}))[:2], [90, 0])


class MissingFiles(unittest.TestCase):
    def setUp(self):
        self.desk = self.enterContext(desktop.Desktop())

    def test_without_settings_the_skin_in_folder_1_shows_at_1_px(self):
        skin = e2e.TestSkin()
        skin.write(self.desk.app / "skins" / "1")
        window = show(self.desk, (1 + 38, 14))
        self.assertEqual(desktop.rect(window), [1, 0, 1 + skin.size[0], skin.size[1]])
        rect = [0, 0, skin.size[0] + 40, skin.size[1] + 10]
        found = e2e.mismatches(self.desk.stable_shot(rect), lambda x, y: skin.looks(x, y, 1))
        if found:
            self.fail("the screen differs from the skin:\n" + e2e.describe(found))

    def test_without_skin_ini_every_button_is_at_1_1_and_the_handle_is_1_px(self):
        skin = e2e.TestSkin(positions={name: (1, 1) for name in e2e.BUTTONS})
        skin.ini = None
        skin.write(self.desk.config / "skins" / "t")
        e2e.write_ini(self.desk.config / "settings.ini", {"gen": {"skin": "t"}, "pos": {"x": 30}})
        window = show(self.desk, (30 + 100, 14))
        rect = [0, 0, 30 + skin.size[0] + 10, skin.size[1] + 10]
        shot = self.desk.stable_shot(rect)
        # The buttons cover each other exactly, the first made (next) on top.
        found = e2e.mismatches(shot, lambda x, y: skin.looks(x, y, 30))
        if found:
            self.fail("the screen differs from the skin:\n" + e2e.describe(found))
        self.assertEqual(shot.colours(skin.button_rect("next", 30)), {e2e.NORMAL["next"]})
        self.desk.move(600, 500)
        desktop.wait_for(lambda: desktop.rect(window)[1] == 1 - skin.size[1], 30, "the bar hidden to 1 row")
        time.sleep(0.3)
        self.assertEqual(desktop.rect(window)[1], 1 - skin.size[1])


if __name__ == "__main__":
    unittest.main()

"""Where the Linux bar finds its files: the XDG places, beside the program, the system's. (What a
missing file reads as, on every shell, is in tests/scenarios/test_defaults.py.)"""
import pathlib
import sys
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


if __name__ == "__main__":
    unittest.main()

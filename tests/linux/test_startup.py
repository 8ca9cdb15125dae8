"""Where the Linux bar finds its files: the XDG places, beside the program, the system's; and that
the suite's start-up cases see only their own files, whatever the machine and its user have. (What
a missing file reads as, on every shell, is in tests/scenarios/test_defaults.py.)"""
import os
import pathlib
import subprocess
import sys
import tempfile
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

    def test_skins_beside_the_settings_then_the_users_data_folder_then_the_systems(self):
        places = [lambda d: d.system_data / "skins", lambda d: d.data / "skins", lambda d: d.config / "skins"]
        sizes = [(120, 24), (140, 26), (160, 28)]
        for planted in range(1, len(places) + 1):  # each place planted wins over those before it
            with self.subTest(places=planted), desktop.Desktop() as desk:
                e2e.write_ini(desk.config / "settings.ini", {"gen": {"skin": "t"}, "pos": {"x": 50}})
                for place, size in zip(places[:planted], sizes):
                    e2e.TestSkin(size=size).write(place(desk) / "t")
                size = sizes[planted - 1]
                self.assertEqual(desktop.rect(show(desk, (60, 14))), [50, 0, 50 + size[0], size[1]])

    def test_a_missing_skin_is_named_where_the_user_would_put_it(self):
        e2e.write_ini(self.desk.config / "settings.ini", {"gen": {"skin": "gone"}})
        self.desk.start(env={"DISPLAY": ""})  # the report on stderr alone
        self.assertEqual(self.desk.wait_exit(), 1)
        self.assertEqual(self.desk.stderr(),
                         f"brivel: File not found: {self.desk.config / 'skins' / 'gone' / 'bg.bmp'}\n")

    def test_the_bar_is_told_every_place_inside_its_run(self):
        # Unset, the data folders fall back to the machine's own (/usr/share): none may be left so.
        e2e.TestSkin().write(self.desk.config / "skins" / "t")
        e2e.write_ini(self.desk.config / "settings.ini", {"gen": {"skin": "t"}})
        show(self.desk, (30, 14))
        raw = pathlib.Path(f"/proc/{self.desk.process.pid}/environ").read_bytes()
        given = dict(entry.split("=", 1) for entry in raw.decode().split("\0") if "=" in entry)
        for name in ("HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"):
            self.assertIn(name, given)
            self.assertTrue(pathlib.Path(given[name]).is_relative_to(self.desk.dir), f"{name}={given[name]}")


# The suite's own start-up cases, which must pass whatever the developer's machine holds.
STARTUP_CASES = ["test_startup.Places", "test_defaults.MissingFiles"]


class TheMachinesOwnBrivel(unittest.TestCase):
    """A developer who has brivel installed and settings of their own: skins named 1 and t and
    settings in every place the bar looks, a temporary HOME standing in for theirs and the installed
    folders named by the variables. The start-up cases run under that and still see only their own."""

    def test_the_start_up_cases_see_only_their_own_files(self):
        with tempfile.TemporaryDirectory(prefix="brivel-machine-") as machine:
            machine = pathlib.Path(machine)
            places = {"HOME": machine / "home", "XDG_CONFIG_HOME": machine / "home/.config",
                      "XDG_DATA_HOME": machine / "home/.local/share", "XDG_CONFIG_DIRS": machine / "etc/xdg",
                      "XDG_DATA_DIRS": machine / "usr/share"}
            for folder in {places["HOME"] / ".config", *places.values()}:
                brivel = folder / "brivel"
                # Skins unlike any a case makes, and settings at x=333 that choose one.
                for skin in ("1", "t", "gone"):
                    e2e.TestSkin(size=(77, 33)).write(brivel / "skins" / skin)
                e2e.write_ini(brivel / "settings.ini", {"gen": {"skin": "1"}, "pos": {"x": 333}})
            here = pathlib.Path(__file__).resolve().parent
            env = {**os.environ, **{k: str(v) for k, v in places.items()},
                   "BRIVEL_DRIVER": str(here / "driver.py"),
                   "PYTHONPATH": os.pathsep.join([str(here), str(here.parent / "scenarios")])}
            run = subprocess.run([sys.executable, "-m", "unittest", *STARTUP_CASES], env=env, cwd=here,
                                 capture_output=True, text=True, timeout=600)
            self.assertEqual(run.returncode, 0, run.stderr[-3000:])
            self.assertRegex(run.stderr, r"Ran [1-9]\d* tests")


if __name__ == "__main__":
    unittest.main()

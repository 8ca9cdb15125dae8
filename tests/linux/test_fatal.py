"""Without a display the Linux bar can show no report window: the report goes to stderr alone, and
brivel exits 1; so does the launcher's own report of a bar missing beside it. (The table of broken settings and skins every shell shares, with the report each
produces, is tests/scenarios/test_bad_input.py.)"""
import pathlib
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import desktop  # noqa: E402
from desktop import e2e  # noqa: E402


class Fatal(unittest.TestCase):
    def test_without_a_display_the_report_goes_to_stderr_alone(self):
        # A good skin, then one without next.bmp: the display is the first thing it misses.
        for name, missing, message in (("good", None, 'Cannot open the X display "".'),
                                       ("broken", "next.bmp", "File not found: {skin}/next.bmp")):
            with self.subTest(name), desktop.Desktop() as desk:
                folder = e2e.TestSkin().write(desk.config / "skins" / "t")
                if missing:
                    (folder / missing).unlink()
                e2e.write_ini(desk.config / "settings.ini",
                              {"gen": {"skin": "t", "padding": "8"}, "pos": {"x": "40"}})
                desk.start(env={"DISPLAY": ""})
                self.assertEqual(desk.wait_exit(), 1)
                self.assertEqual(desk.stderr(), f"brivel: {message.format(skin=folder)}\n")

    def test_a_bar_missing_beside_the_launcher_is_named(self):
        # An installation that lost a program: brivel says which, whichever display it was for.
        for bar, env, kind in (("brivel-x11", {"WAYLAND_DISPLAY": None}, "X11"),
                               ("brivel-wayland", {"WAYLAND_DISPLAY": "wayland-9"}, "Wayland")):
            with self.subTest(bar), desktop.Desktop() as desk:
                (desk.app / bar).unlink()
                desk.start(env=env)
                self.assertEqual(desk.wait_exit(), 1)
                self.assertEqual(desk.stderr(), f"brivel: Cannot start the {kind} bar {desk.app / bar}: "
                                                "No such file or directory.\n")


if __name__ == "__main__":
    unittest.main()

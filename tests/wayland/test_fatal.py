"""A Wayland bar that cannot run says why on stderr, in one line, and in a desktop notification,
and exits 1: a forced Wayland shell with no compositor to reach, a value of BRIVEL_BACKEND it does
not know, and a compositor that goes away under a bar it showed. No X display is there to fall
back on. (The broken settings and skins every shell shares are tests/scenarios/test_bad_input.py.)"""
import unittest

import driver
from driver import shell
from wayland_desk import e2e

LEFT = 40

# name: (the variables changed, what the report names, "..." any text)
CANNOT_START = {
    "wayland_forced_without_a_wayland_display": ({"BRIVEL_BACKEND": "wayland", "WAYLAND_DISPLAY": None},
                                                 "..."),
    "wayland_forced_and_the_display_is_not_there": (
        {"BRIVEL_BACKEND": "wayland", "WAYLAND_DISPLAY": "wayland-none"}, "...wayland-none..."),
    "an_unknown_backend": ({"BRIVEL_BACKEND": "mir"}, '...BRIVEL_BACKEND...mir...'),
}


class Fatal(unittest.TestCase):
    def start(self, d, env=None):
        e2e.TestSkin().write(d.folder / "skins" / "t")
        e2e.write_ini(d.folder / "settings.ini", {"gen": {"skin": "t", "padding": "8"}, "pos": {"x": LEFT}})
        d.move(LEFT + 30, 10)
        d.start(env)

    def check(self, env, names):
        with driver.Driver() as d:
            self.start(d, env)
            report = d.wait_report()  # the notification, and the same text as stderr's one line
            self.assertEqual(report.title, "brivel")
            self.assertTrue(shell.matches(names, report.text), f"{report.text!r} does not name {names!r}")
            self.assertEqual(d.wait_exit(), 1)
            self.assertFalse(d.trace.update().created, "a bar surface was made")

    def test_the_compositor_going_away_ends_the_shown_bar_with_a_report(self):
        with driver.Driver() as d:
            self.start(d)
            d.wait_bar()
            d.desk.sway.close()
            self.assertEqual(d.wait_exit(), 1)
            report = d.wait_report()
            self.assertEqual(report.title, "brivel")


for _name, (_env, _names) in CANNOT_START.items():
    setattr(Fatal, f"test_{_name}", lambda self, e=_env, n=_names: self.check(e, n))


if __name__ == "__main__":
    unittest.main()

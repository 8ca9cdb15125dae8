"""A Wayland bar that cannot run says why on stderr, in one line, and in a desktop notification,
and exits 1: a forced Wayland shell with no compositor to reach, a value of BRIVEL_BACKEND it does
not know, a compositor passed over for X11 where DISPLAY names no X display, and a compositor that
goes away under a bar it showed. No X display is there to fall back on. (The broken settings and
skins every shell shares are tests/scenarios/test_bad_input.py.)"""
import unittest

import driver
import wayland_desk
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

    def test_a_compositor_passed_over_is_named_beside_the_missing_x_display(self):
        # The X11 bar reports, with what the Wayland bar tried before it: alone, "no X display"
        # would leave whoever set WAYLAND_DISPLAY wondering why it was not used.
        for name, compositor, names in (
                ("without_the_layer_shell", "bare",
                 'No X display to show the bar on: DISPLAY is not set; Wayland was passed over: the '
                 'compositor at WAYLAND_DISPLAY "..." offers no zwlr_layer_shell_v1.'),
                ("not_there", "missing",
                 'No X display to show the bar on: DISPLAY is not set; Wayland was passed over: no Wayland '
                 'compositor answers at WAYLAND_DISPLAY "wayland-none" (No such file or directory).')):
            with self.subTest(name), driver.Driver() as d:
                if compositor == "bare":
                    env = d.desk.own(wayland_desk.BareCompositor(d.desk.dir)).env
                else:
                    env = {"WAYLAND_DISPLAY": "wayland-none"}
                self.start(d, {**env, "DISPLAY": None})
                report = d.wait_report()
                self.assertTrue(shell.matches(names, report.text), f"{report.text!r} does not name {names!r}")
                self.assertEqual(d.wait_exit(), 1)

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

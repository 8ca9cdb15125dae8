"""A Linux bar that cannot show its report window (no X display, or one that failed it) says why on
stderr, in one line after "brivel: ", and in a desktop notification over the session bus, and exits
1; the launcher's own report of a bar missing beside it goes to stderr. (The table of broken
settings and skins every shell shares, with the report each produces, is
tests/scenarios/test_bad_input.py; a Wayland compositor passed over for a missing X display is
tests/wayland/test_fatal.py.)"""
import pathlib
import re
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import desktop  # noqa: E402
from desktop import e2e  # noqa: E402
import pngkinds  # noqa: E402

LEFT = 40


def start(desk, missing=None, env=None, damaged_png=None):
    """The test skin, without the file `missing`, or with its background a PNG of the damage
    `damaged_png` (pngkinds.DAMAGES) in place of bg.bmp; the reason that PNG is refused with."""
    folder = e2e.TestSkin().write(desk.config / "skins" / "t")
    if missing:
        (folder / missing).unlink()
    reason = None
    if damaged_png:
        (folder / "bg.bmp").unlink()
        reason = pngkinds.write_damaged(folder / "bg.png", 200, 28, lambda x, y: (*e2e.BG, 255), damaged_png)
    e2e.write_ini(desk.config / "settings.ini", {"gen": {"skin": "t", "padding": "8"}, "pos": {"x": LEFT}})
    desk.start(env=env)
    return folder, reason


def kill_the_server(desk):
    desk.x.close()
    desk.x = None
    desk.xvfb.kill()
    desk.xvfb.wait(timeout=30)


def destroy_the_bar_window(desk):
    desk.bar().destroy()
    desk.x.sync()
    desk.move(LEFT + 600, 500)  # the slide up moves a window that is no more


class Fatal(unittest.TestCase):
    def assert_reported(self, desk, notifications, pattern):
        """The one line on stderr is "brivel: " and text matching `pattern` (a regular expression), and
        the one notification says the same; returns the text."""
        self.assertEqual(desk.wait_exit(), 1)
        err = desk.stderr()
        self.assertRegex(err, r"\Abrivel: [^\n]*\n\Z", "stderr is not one report line")
        text = err[len("brivel: "):-1]
        self.assertRegex(text, r"\A" + pattern + r"\Z")
        self.assertEqual(notifications.wait_received(1), [("brivel", "0", desktop.STOPPED, text)])
        return text

    def test_without_a_display_the_report_goes_to_stderr_and_the_desktop(self):
        # A good skin, then one without next.bmp: the display is the first thing it misses. A PNG
        # background damaged where only the decoder sees it (its checksums right), or where the core
        # does, is named with the reason every platform gives.
        for name, display, missing, damaged_png, message in (
                ("unset", None, None, None, "No X display to show the bar on: DISPLAY is not set."),
                ("empty", "", None, None, "No X display to show the bar on: DISPLAY is empty."),
                ("a broken skin", None, "next.bmp", None, "File not found: {skin}/next.bmp"),
                ("bad deflate data", None, None, "bad-data", "Invalid picture: {skin}/bg.png: {reason}"),
                ("too few rows", None, None, "not-enough-data", "Invalid picture: {skin}/bg.png: {reason}"),
                ("a PNG cut short", None, None, "cut-short", "Invalid picture: {skin}/bg.png: {reason}")):
            with self.subTest(name), desktop.Desktop() as desk:
                notifications = desk.own(desktop.NotificationServer(desk))
                folder, reason = start(desk, missing, {"DISPLAY": display}, damaged_png)
                text = message.format(skin=folder, reason=reason)
                self.assert_reported(desk, notifications, re.escape(text))

    def test_an_x_server_that_fails_the_shown_bar_ends_it_with_a_report(self):
        # Xlib's own handlers would print their own words, and nothing would reach the desktop.
        for name, fail, pattern in (
                ("gone", kill_the_server, r'The connection to the X display "{display}" is lost \(.+\)\.'),
                ("a request refused", destroy_the_bar_window,
                 r'''The X display "{display}" refused one of the bar's requests: BadWindow .+\.''')):
            with self.subTest(name), desktop.Desktop() as desk:
                notifications = desk.own(desktop.NotificationServer(desk))
                desk.move(LEFT + 30, 5)
                start(desk)
                desk.wait_bar()
                fail(desk)
                self.assert_reported(desk, notifications, pattern.format(display=re.escape(desk.display)))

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

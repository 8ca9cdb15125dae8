"""The Wayland bar follows its files as they are edited while it runs, as the X11 one does
(tests/linux/test_reload.py has the rules at length): a good save shows the new skin, of another
size at another place, on a surface of the new size; a broken one keeps the skin shown and says
why on stderr and in a notification, until a good save loads."""
import unittest

import driver
from driver import shell
from wayland_desk import e2e

LEFT = 60
RING = 8
SUMMARY = "brivel keeps the skin it shows"


class Reload(unittest.TestCase):
    def test_a_good_save_resizes_the_surface_and_a_broken_one_keeps_the_skin_until_fixed(self):
        with driver.Driver() as d:
            old = e2e.TestSkin()
            folder = old.write(d.folder / "skins" / "t")
            settings = {"gen": {"skin": "t", "padding": str(RING)}, "pos": {"x": str(LEFT)}}
            e2e.write_ini(d.folder / "settings.ini", settings)
            d.move(LEFT + 150, 14)  # on the bar, old and new alike
            d.start()
            d.wait_bar()
            everything = [0, 0, LEFT + 300, 60]  # both skins and their rings

            new = e2e.TestSkin(size=(240, 40), positions={name: (10 + 40 * i, 8) for i, name in
                                                          enumerate(e2e.BUTTONS)})
            new.write(folder.parent / "u")
            settings["gen"]["skin"], settings["pos"]["x"] = "u", str(LEFT + 20)
            e2e.write_ini(d.folder / "settings.ini", settings)
            shell.wait_for(lambda: d.bar_rect() == [LEFT + 20, 0, LEFT + 260, 40], 30, "the new skin's place")
            self.assertEqual(d.trace.update().surface_rect(),
                             [LEFT + 20 - RING, 0, LEFT + 260 + RING, 40 + RING])
            shell.assert_looks(self, d, everything, lambda x, y: new.looks(x, y, LEFT + 20))

            (folder.parent / "u" / "play.bmp").write_bytes(b"")
            report = shell.wait_for(lambda: d.console(), 30, "the report on stderr")
            self.assertEqual(report, "brivel: Invalid picture: " + str(folder.parent / "u" / "play.bmp")
                             + ": the file is empty\n")
            app, _, summary, body = d.notifications.wait_received(1)[-1]
            self.assertEqual((app, summary, "brivel: " + body + "\n"), ("brivel", SUMMARY, report))
            self.assertTrue(d.running())
            shell.assert_looks(self, d, everything, lambda x, y: new.looks(x, y, LEFT + 20))

            new.write(folder.parent / "u")
            e2e.write_ini(d.folder / "settings.ini", {**settings, "pos": {"x": str(LEFT)}})
            shell.wait_for(lambda: d.bar_rect() == [LEFT, 0, LEFT + 240, 40], 30, "the fixed skin's place")
            shell.assert_looks(self, d, everything, lambda x, y: new.looks(x, y, LEFT))


if __name__ == "__main__":
    unittest.main()

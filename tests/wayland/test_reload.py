"""The Wayland bar follows its files as they are edited while it runs, as every shell does
(tests/scenarios/test_reload.py, broken saves too): here the compositor's view, a good save's new
skin of another size at another place on a surface of the new size."""
import unittest

import driver
from driver import shell
from wayland_desk import e2e

LEFT = 60
PADDING = 8
RING = PADDING + 1  # the pixel past the margin is near too


class Reload(unittest.TestCase):
    def test_a_good_save_resizes_the_surface(self):
        with driver.Driver() as d:
            old = e2e.TestSkin()
            folder = old.write(d.folder / "skins" / "t")
            settings = {"gen": {"skin": "t", "padding": str(PADDING)}, "pos": {"x": str(LEFT)}}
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


if __name__ == "__main__":
    unittest.main()

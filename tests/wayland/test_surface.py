"""The bar's layer surface as the compositor gets it, and what shows and what takes a press on it:
the surface is the bar plus a see-through ring as wide as the hover margin reaches, and pure magenta is
neither drawn nor clickable, so a press there reaches the surface beneath."""
import unittest

import driver
from driver import shell
import wayland_desk
from wayland_desk import e2e
from test_window import skin_with_holes  # the X11 tests' skin: holes, near misses, a button's corner

LEFT = 300
AWAY = (700, 500)


def requests(d, interface):
    """(id, message, arguments) of each request the bar sent on objects of the interface."""
    return [(oid, message, args) for obj, oid, message, args, sent in d.desk.trace()
            if sent and obj == interface]


class LayerSurface(unittest.TestCase):
    def test_one_top_layer_surface_of_the_bar_and_its_ring_anchored_top_left_without_the_keyboard(self):
        with driver.Driver() as d:
            skin = e2e.TestSkin(size=(201, 29))
            skin.write(d.folder / "skins" / "t")
            e2e.write_ini(d.folder / "settings.ini",
                          {"gen": {"skin": "t", "padding": "7.2"}, "pos": {"x": LEFT}})
            d.move(LEFT + 100, 10)
            d.start()
            self.assertEqual(d.wait_bar(), [LEFT, 0, LEFT + 201, 29])
            made = [args for _, message, args in requests(d, "zwlr_layer_shell_v1")
                    if message == "get_layer_surface"]
            self.assertEqual(len(made), 1, made)
            # Layer 2 is the top layer: above windows, below full-screen overlays; on the one output
            # there is, named, never left to the compositor's choice.
            self.assertRegex(made[0],
                             r'^new id zwlr_layer_surface_v1@\d+, wl_surface@\d+, wl_output@\d+, 2, "brivel"$')
            sent = {}
            for _, message, args in requests(d, "zwlr_layer_surface_v1"):
                sent[message] = args
            ring = 8  # 7.2 px: 7 whole pixels, and the one past them that the near test takes
            self.assertEqual(sent["set_size"], f"{201 + 2 * ring}, {29 + ring}")
            self.assertEqual(sent["set_margin"], f"0, 0, 0, {LEFT - ring}")
            self.assertEqual(int(sent["set_anchor"]), 1 | 4)  # top | left
            self.assertIn(sent["set_exclusive_zone"], ("-1", "0"))
            self.assertEqual(sent.get("set_keyboard_interactivity", "0"), "0")
            # The ring is see-through: the backdrop shows all around the bar.
            rect = [LEFT - ring - 4, 0, LEFT + 201 + ring + 4, 29 + ring + 4]
            found = e2e.mismatches(d.stable_shot(rect), lambda x, y: skin.looks(x, y, LEFT))
            self.assertFalse(found, e2e.describe(found))


class SeeThrough(unittest.TestCase):
    def test_presses_on_magenta_reach_the_surface_beneath_and_others_do_not(self):
        with driver.Driver() as d:
            skin = skin_with_holes()
            beneath = wayland_desk.catcher(d.desk, [LEFT, 0, LEFT + 201, 29])
            skin.write(d.folder / "skins" / "t")
            # No margin: the bar takes presses on its own pixels alone.
            e2e.write_ini(d.folder / "settings.ini",
                          {"gen": {"skin": "t", "padding": "0"}, "pos": {"x": LEFT}})
            on_bar = (LEFT + 38, 14)
            d.move(*on_bar)
            d.start()
            d.wait_bar()
            shot = d.stable_shot([LEFT, 0, LEFT + 201, 29])
            # What shows through the holes is the surface beneath, not just the backdrop.
            self.assertEqual(shot.pixel(LEFT + 190, 10), (0x40, 0x40, 0x40))
            self.assertEqual(shot.pixel(LEFT + 8 + 2, 4 + 2), (0x40, 0x40, 0x40))  # prev's corner
            self.assertEqual(shot.pixel(LEFT + 1, 10), (254, 0, 255))  # near magenta is drawn
            through = []
            for x, y, goes_through in ((190, 10, True), (10, 6, True), (150, 1, False), (20, 10, False),
                                       (183, 10, False), (1, 10, False), (200, 28, True)):
                d.move(*on_bar)  # the bar down, whatever the last press's place did to it
                shell.wait_top(d, 0)
                d.click(LEFT + x, y)
                if goes_through:
                    through.append((LEFT + x, y))
            # The last press beneath comes after every other: once it is there, any press that went
            # through the bar's own pixels would be there too.
            e2e.wait_for(lambda: len(beneath.read()) >= len(through), 10, "the presses beneath")
            self.assertEqual(beneath.read(), through)
            self.assertTrue(d.running())


if __name__ == "__main__":
    unittest.main()

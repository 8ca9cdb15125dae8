"""brivel-skin's preview against the real bar: a skin with what is easy to draw wrong (see-through
corners and a cut-out, an odd strip whose pressed frame ends in the button face, a button over
another and one cut off by the bar's edge). The preview and screenshots of the bar showing the same
skin agree pixel for pixel: shown, with each button held, and hidden."""
import unittest

import shell
from shell import e2e

Driver = shell.driver()

LEFT = 60
GAP, GAP_COLOUR = 4, (64, 64, 64)  # between the preview's rows
CHECKER, SQUARE = ((255, 255, 255), (204, 204, 204)), 8  # under see-through pixels
ODD = [e2e.NORMAL["prev"]] * 12 + [(250, 250, 0)] + [e2e.PRESSED["prev"]] * 12  # 25 columns
# Where to hold each button: inside the part of it that shows, on no see-through pixel.
HOLDS = {"prev": (14, 14), "pause": (52, 14), "stop": (88, 16), "play": (110, 14), "next": (194, 14)}


def checker(x, y):
    return CHECKER[(x // SQUARE + y // SQUARE) % 2]


class PreviewMatchesTheBar(unittest.TestCase):
    shared_desktop = True

    @classmethod
    def setUpClass(cls):
        cls.d = cls.enterClassContext(Driver())
        skin = e2e.TestSkin(positions={"prev": (8, 4), "pause": (40, 4), "stop": (80, 4), "play": (96, 4),
                                       "next": (188, 4)})
        skin.bg_patches += [(0, 0, 3, 3, e2e.MAGENTA), (197, 25, 200, 28, e2e.MAGENTA)]
        skin.button_patches["stop"] += [(0, 0, 6, 6, e2e.MAGENTA)]
        cls.skin = skin.write(cls.d.folder / "skins" / "t")
        e2e.write_bmp(cls.skin / "prev.bmp", len(ODD), 20, lambda x, y: ODD[x])
        e2e.write_ini(cls.d.folder / "settings.ini", {"gen": {"skin": "t", "padding": "8"}, "pos": {"x": LEFT}})
        out = cls.d.folder / "preview.png"
        cls.status, cls.lines = cls.d.skin_tool("preview", cls.skin, out)
        cls.width, cls.height, cls.pixels = e2e.read_picture(out) if out.exists() else (0, 0, [])
        cls.d.move(LEFT + 150, 26)  # on the bar's background: it stays shown
        cls.d.start()
        cls.d.wait_bar()

    def row(self, index, rows=28):
        """The preview's row `index` as the screen should show it with the bar at (LEFT, 0), its
        first `rows` rows: {(x, y): colour}, see-through pixels showing the backdrop."""
        top = index * (28 + GAP)
        looks = {}
        for y in range(rows):
            for x in range(self.width):
                colour = self.pixels[(top + y) * self.width + x]
                at = (LEFT + x, y)
                looks[at] = e2e.backdrop(*at) if colour == checker(x, top + y) else colour
        return looks

    def assert_screen_shows(self, looks, what):
        xs, ys = [x for x, _ in looks], [y for _, y in looks]
        rect = [min(xs), min(ys), max(xs) + 1, max(ys) + 1]

        def wrong():
            shot = self.d.screenshot(rect)
            return {at: (colour, shot.pixel(*at)) for at, colour in looks.items() if shot.pixel(*at) != colour}
        try:
            shell.wait_for(lambda: not wrong(), 10, what)
        except AssertionError:
            found = wrong()
            examples = "; ".join(f"{at} preview {w}, screen {g}" for at, (w, g) in list(found.items())[:5])
            self.fail(f"{what}: {len(found)} pixels differ, e.g. {examples}")

    def test_the_preview_says_what_check_says_and_is_laid_out_in_rows(self):
        self.assertEqual(self.status, 0, self.lines)
        self.assertEqual(self.d.skin_tool("check", self.skin), (0, self.lines))
        warned = " ".join(line for line in self.lines if line.startswith("warning: "))
        for what in ("an odd number", "see-through pixels of the button", "partly outside", "overlap"):
            self.assertIn(what, warned)
        self.assertEqual((self.width, self.height), (200, 6 * (28 + GAP) + 4))
        gap = {self.pixels[(28 + y) * self.width + x] for y in range(GAP) for x in range(self.width)}
        self.assertEqual(gap, {GAP_COLOUR})

    def test_shown_and_each_button_held(self):
        self.assertEqual(self.status, 0, self.lines)
        self.assert_screen_shows(self.row(0), "the shown bar")
        for index, name in enumerate(e2e.BUTTONS, start=1):
            self.d.press(LEFT + HOLDS[name][0], HOLDS[name][1])
            try:
                self.assert_screen_shows(self.row(index), f"the bar with {name} held")
            finally:
                self.d.release()
            self.d.move(LEFT + 150, 26)
            self.assert_screen_shows(self.row(0), f"the shown bar after {name}")

    def test_hidden(self):
        self.assertEqual(self.status, 0, self.lines)
        try:
            self.d.move(LEFT + 100, 400)
            shell.wait_top(self.d, 4 - 28, what="the bar hidden to its handle")
            self.assert_screen_shows(self.row(6, rows=4), "the hidden bar's strip")
        finally:
            self.d.move(LEFT + 100, 2)
            shell.wait_top(self.d, 0, what="the bar back")
            self.d.move(LEFT + 150, 26)


if __name__ == "__main__":
    unittest.main()

"""The X11 bar at a scale: `[gen] scale=auto` takes Xft.dpi / 96 (again when a desktop changes it
while the bar runs), a number fixes it. Its window is the skin's size times the scale at x times
the scale; a skin's @2x pictures show pixel for pixel at 2, each skin pixel a block of whole pixels
without them, and 1.5 is 2 taken down to size: every screen pixel the colour of the skin pixels
under it, blended only where two meet. Alpha edges stay blended by the compositor, and a click at
each button's scaled centre reaches the player."""
import pathlib
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import desktop  # noqa: E402
import driver  # noqa: E402
from desktop import e2e  # noqa: E402

X = 40  # [pos] x, skin pixels
SIZE = (200, 28)
AWAY = (900, 600)
BUTTONS = list(e2e.BUTTONS)


class TwiceSkin(e2e.TestSkin):
    """The test skin with @2x pictures whose pixels are not blocks of the 1x ones: each 2x2 block
    has a darker pixel at its bottom right, so that a block drawn from the 1x picture shows."""

    def write(self, folder):
        folder = super().write(folder)
        for path in list(folder.glob("*.bmp")):
            w, h, pixels = e2e.read_picture(path)
            e2e.write_bmp(path.with_name(path.stem + "@2x.bmp"), 2 * w, 2 * h,
                          lambda x, y, w=w, p=pixels: twice(p[(y // 2) * w + x // 2], x, y))
        return folder

    def looks_twice(self, x, y, left):
        colour, part = self.looks(left + (x - left) // 2, y // 2, left)
        return (twice(colour, x - left, y), part) if part != "desktop" else (colour, part)


def twice(colour, x, y):
    return tuple(c // 2 for c in colour) if x % 2 and y % 2 else colour


def start(desk, skin, gen):
    skin.write(desk.config / "skins" / "t")
    e2e.write_ini(desk.config / "settings.ini",
                  {"gen": {"skin": "t", "padding": "8", **gen}, "pos": {"x": str(X)}})
    desk.move(X * 3, 10)  # on the bar at every scale here, so that it stays shown
    desk.start()
    return desk.wait_bar()


def wait_size(bar, scale):
    want = [round(X * scale), 0, round(X * scale) + round(SIZE[0] * scale), round(SIZE[1] * scale)]
    desktop.wait_for(lambda: desktop.rect(bar) == want, 10, f"the bar at {want}, not {desktop.rect(bar)}")
    return want


def under(skin, x, y, left, scale):
    """The skin's colours under screen pixel (x, y)'s footprint on a bar at `left`, drawn at `scale`."""
    x0, x1 = (x - left) / scale, (x + 1 - left) / scale
    y0, y1 = y / scale, (y + 1) / scale
    return {skin.looks(X + sx, sy, X)[0] for sx in range(int(x0), -int(-x1 // 1))
            for sy in range(int(y0), -int(-y1 // 1))}


class Scales(unittest.TestCase):
    # (name, Xft.dpi, [gen] scale, the scale it is drawn at)
    ROWS = [
        ("absent: 1, whatever the dpi", 192, None, 1),
        ("auto at 96 dpi", None, "auto", 1),
        ("auto at Xft.dpi 192", 192, "auto", 2),
        ("fixed 2", None, "2", 2),
        ("auto at Xft.dpi 144", 144, "auto", 1.5),
        ("fixed 1.5", None, "1.5", 1.5),
    ]

    def test_the_window_is_the_skin_times_the_scale_and_blocks_are_exact(self):
        for name, xft_dpi, scale, drawn in self.ROWS:
            with self.subTest(name), desktop.Desktop(xft_dpi=xft_dpi) as desk:
                skin = e2e.TestSkin()
                bar = start(desk, skin, {"scale": scale} if scale else {})
                rect = wait_size(bar, drawn)
                shot = desk.stable_shot(rect)
                left = rect[0]
                if drawn == int(drawn):
                    def blocks(x, y):
                        return skin.looks(left + (x - left) // drawn, y // drawn, left)
                    found = e2e.mismatches(shot, blocks, rect)
                    if found:
                        self.fail("not blocks of the skin's pixels:\n" + e2e.describe(found))
                    continue
                wrong = []
                for y in range(rect[1], rect[3]):
                    for x in range(rect[0], rect[2]):
                        colours, got = under(skin, x, y, left, drawn), shot.pixel(x, y)
                        low = [min(c[i] for c in colours) for i in range(3)]
                        high = [max(c[i] for c in colours) for i in range(3)]
                        off = len(colours) == 1 and got != next(iter(colours))
                        if off or not all(lo <= g <= hi for lo, g, hi in zip(low, got, high)):
                            wrong.append(((x, y), got, sorted(colours)))
                self.assertEqual(wrong[:3], [], f"{len(wrong)} pixels not of the skin's under them")

    def test_a_skins_twice_pictures_show_pixel_for_pixel_at_2(self):
        with desktop.Desktop() as desk:
            skin = TwiceSkin()
            bar = start(desk, skin, {"scale": "2"})
            rect = wait_size(bar, 2)
            found = e2e.mismatches(desk.stable_shot(rect), lambda x, y: skin.looks_twice(x, y, rect[0]), rect)
            if found:
                self.fail("not the @2x pixels:\n" + e2e.describe(found))

    def test_auto_follows_xft_dpi_set_while_the_bar_runs(self):
        with desktop.Desktop() as desk:
            bar = start(desk, e2e.TestSkin(), {"scale": "auto"})
            wait_size(bar, 1)
            desk.set_xft_dpi(192)
            desk.move(X * 3, 12)  # the pointer stays on the bar wherever it is remade
            desktop.wait_for(lambda: desk.bar() and desktop.rect(desk.bar())[2] == 2 * X + 2 * SIZE[0], 10,
                             "the bar at scale 2")
            wait_size(desk.bar(), 2)


class Clicks(unittest.TestCase):
    def test_a_click_at_each_buttons_scaled_centre_reaches_the_player(self):
        for scale in (2, 1.5):
            with self.subTest(scale=scale), desktop.Desktop() as desk:
                player = desk.own(desktop.Player(desk))
                skin = e2e.TestSkin()
                bar = start(desk, skin, {"scale": str(scale)})
                rect = wait_size(bar, scale)
                for name in BUTTONS:
                    left, top, right, bottom = skin.button_rect(name, 0)
                    desk.click(rect[0] + round((left + right) / 2 * scale), round((top + bottom) / 2 * scale))
                self.assertEqual([desktop_call(c) for c in player.wait_calls(len(BUTTONS))], BUTTONS)


def desktop_call(call):
    return {"Previous": "prev", "Pause": "pause", "Stop": "stop", "Play": "play", "Next": "next"}[call]


class AlphaEdges(unittest.TestCase):
    EDGE = 6  # the background's left columns, of alpha 128

    def test_alpha_edges_blend_over_the_desktop_at_2(self):
        with desktop.Desktop() as desk:
            desk.own(driver.Backdrop(desk))  # what picom draws beneath: not the root's own background
            desk.own(desktop.Compositor(desk))
            skin = e2e.TestSkin()
            skin.bg_alpha = lambda x, y: 128 if x < self.EDGE else 255
            bar = start(desk, skin, {"scale": "2"})
            rect = wait_size(bar, 2)
            left = rect[0]
            shot = desk.stable_shot(rect)
            wrong = []
            for y in range(rect[1] + 4, rect[3] - 4):
                for x in range(left, left + 2 * self.EDGE):
                    want = tuple(round(b * 128 / 255 + d * (1 - 128 / 255))
                                 for b, d in zip(e2e.BG, e2e.backdrop(x, y)))
                    got = shot.pixel(x, y)
                    if any(abs(g - w) > 3 for g, w in zip(got, want)):
                        wrong.append(((x, y), got, want))
            self.assertEqual(wrong[:3], [], f"{len(wrong)} edge pixels not blended")
            inside = shot.pixel(left + 2 * self.EDGE + 1, rect[1] + 2)
            self.assertEqual(inside, e2e.BG)


if __name__ == "__main__":
    unittest.main()

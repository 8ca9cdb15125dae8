"""Skins with an alpha channel on X: blended by a compositing manager when one runs (a 32-bit ARGB
window shaped to the pixels of alpha above 0), drawn opaque and shaped to alpha 128 or more when
none does, and the bar following a compositor that starts or stops under it. Colour-key skins stay
as they are under a compositor. (The screen and the presses under both, the round button, the
slides and the end are every shell's: tests/scenarios/test_alpha.py.)"""
import math
import pathlib
import sys
import time
import unittest

from Xlib import X
from Xlib.ext import shape

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import desktop  # noqa: E402
from desktop import e2e  # noqa: E402
from test_idle import switches  # noqa: E402

LEFT = 120
SIZE = (200, 30)
FRAME = (20, 20)
POSITIONS = {"prev": (10, 5), "pause": (40, 5), "stop": (70, 5), "play": (100, 5), "next": (150, 5)}
DESK = (200, 180, 90)  # the window under the bar: neither black nor any of the skin's colours
EDGE = (60, 127, 128, 200)  # the background's alpha 0, 1, 2 and 3 pixels in from its edge
CORNER = 5  # the corners' squares are wholly see-through
PARTIAL_TOLERANCE = 3  # a channel's rounding steps: composing, premultiplying, the compositor's blend


def bg_pixel(x, y):
    w, h = SIZE
    colour = (30 + x // 4, 60, 120 + y)  # a gradient: every pixel's own colour counts
    if (x < CORNER or x >= w - CORNER) and (y < CORNER or y >= h - CORNER):
        return (255, 255, 255), 0  # a colour that must not show through alpha 0
    edge = min(x, w - 1 - x, y, h - 1 - y)
    return colour, EDGE[edge] if edge < len(EDGE) else 255


def play_pixel(x, y, held):
    """The round button: a disc with a soft rim on a 32-bit strip, and an opaque magenta dot in its
    normal frame (in a picture with alpha, magenta is a colour like any other)."""
    dist = math.hypot(x + 0.5 - 10, y + 0.5 - 10)
    alpha = 255 if dist <= 7 else 0 if dist >= 10 else round(255 * (10 - dist) / 3)
    if alpha == 0:
        return (255, 255, 255), 0
    if not held and 9 <= x <= 10 and 9 <= y <= 10:
        return e2e.MAGENTA, 255
    return (e2e.PRESSED if held else e2e.NORMAL)["play"], alpha


def opaque_pixel(name, x, y, held):
    """The other strips are 24-bit; prev's normal frame has magenta 3 x 3 corners."""
    if name == "prev" and not held and (x < 3 or x >= FRAME[0] - 3) and (y < 3 or y >= FRAME[1] - 3):
        return e2e.MAGENTA, 0
    return (e2e.PRESSED if held else e2e.NORMAL)[name], 255


def frame_pixel(name, x, y, held):
    return play_pixel(x, y, held) if name == "play" else opaque_pixel(name, x, y, held)


def write_skin(folder):
    folder.mkdir(parents=True, exist_ok=True)
    def rgba(pixel):
        colour, alpha = pixel
        return (*colour, alpha)
    e2e.write_bmp_alpha(folder / "bg.bmp", *SIZE, lambda x, y: rgba(bg_pixel(x, y)), "v5")
    w, h = FRAME
    e2e.write_bmp_alpha(folder / "play.bmp", 2 * w, h, lambda x, y: rgba(play_pixel(x % w, y, x >= w)),
                        "rgb32")
    for name in ("prev", "pause", "stop", "next"):  # 24-bit: their see-through pixels are magenta
        e2e.write_bmp(folder / f"{name}.bmp", 2 * w, h,
                      lambda x, y, n=name: opaque_pixel(n, x % w, y, x >= w)[0])
    ini = {"pos": {}, "ops": {"handle": "4"}}
    for name, (x, y) in POSITIONS.items():
        ini["pos"][name + "X"], ini["pos"][name + "Y"] = str(x), str(y)
    e2e.write_ini(folder / "skin.ini", ini)


def composed(x, y, held=None):
    """The bar's pixel (x, y) by the over rule in real numbers: (premultiplied colour 0..255, alpha
    0..1, whether every layer there is wholly opaque or wholly see-through)."""
    layers = [bg_pixel(x, y)]
    for name, (bx, by) in POSITIONS.items():  # in button order: later ones over earlier ones
        if bx <= x < bx + FRAME[0] and by <= y < by + FRAME[1]:
            layers.append(frame_pixel(name, x - bx, y - by, held == name))
    colour, alpha = [0.0, 0.0, 0.0], 0.0
    for c, a in layers:
        f = a / 255
        colour = [c[i] * f + colour[i] * (1 - f) for i in range(3)]
        alpha = f + alpha * (1 - f)
    return colour, alpha, all(a in (0, 255) for _, a in layers)


def alpha_byte(x, y):
    return round(composed(x, y)[1] * 255)


def shown_by_alpha(test):
    return {(x, y) for x in range(SIZE[0]) for y in range(SIZE[1]) if test(alpha_byte(x, y))}


def blended_looks(x, y, held=None):
    """What a compositor shows: the premultiplied colour plus the desktop through what is left."""
    colour, alpha, exact = composed(x, y, held)
    return tuple(colour[i] + DESK[i] * (1 - alpha) for i in range(3)), exact


def opaque_looks(x, y, held=None):
    """What shows without a compositor: the straight colour where alpha is 128 or more, else the
    window beneath."""
    colour, alpha, exact = composed(x, y, held)
    if round(alpha * 255) < 128:
        return DESK, True
    return tuple(c / alpha for c in colour), exact


def differences(shot, looks, held=None):
    """Pixels of the bar's rectangle off by more than their rounding allows: exact where every layer
    is opaque or see-through, PARTIAL_TOLERANCE a channel elsewhere."""
    found = []
    for y in range(SIZE[1]):
        for x in range(SIZE[0]):
            want, exact = looks(x, y, held)
            got = shot.pixel(LEFT + x, y)
            allowed = 0 if exact else PARTIAL_TOLERANCE
            if any(abs(g - w) > allowed for g, w in zip(got, want)):
                found.append(((x, y), tuple(round(w) for w in want), got))
    return found


def bar_rect():
    return [LEFT, 0, LEFT + SIZE[0], SIZE[1]]


def play_centre():
    x, y = POSITIONS["play"]
    return LEFT + x + 5, y + 10  # in the disc, off the magenta dot


def one_bar(desk, depth, timeout=30):
    """The one bar window shown, once it has the depth (32 blended, the root's otherwise)."""
    def found():
        shown = desk.windows(override_redirect=True)
        return len(shown) == 1 and shown[0].get_geometry().depth == depth and shown[0]
    return desktop.wait_for(found, timeout, f"one bar window of depth {depth}")


def start(test_case, desk):
    """The alpha skin's bar over a window of the desktop colour, the pointer on the bar."""
    beneath = desk.own(desktop.Catcher(desk, bar_rect(), colour=DESK))
    write_skin(desk.config / "skins" / "a")
    e2e.write_ini(desk.config / "settings.ini", {"gen": {"skin": "a", "padding": "8"}, "pos": {"x": LEFT}})
    desk.move(LEFT + 30, 15)
    desk.start()
    desk.wait_bar()
    return beneath


class Checks:
    """What both renditions are asked."""

    def assert_screen(self, looks, held=None):
        def matches():
            shot = self.desk.stable_shot(bar_rect())
            return not differences(shot, looks, held) and shot
        try:
            desktop.wait_for(matches, 10, "the screen to show the bar")
        except AssertionError:
            found = differences(self.desk.screenshot(bar_rect()), looks, held)
            self.fail(f"{len(found)} pixels differ (bar pixel, wanted, got), e.g. {found[:6]}")

    def assert_shapes(self, window, wanted, kinds=(shape.SK.Bounding, shape.SK.Input)):
        for kind in kinds:
            got = desktop.shape_rects(window, kind)
            self.assertEqual(sorted(got - wanted)[:5], [], f"shape {kind} has pixels it should not")
            self.assertEqual(sorted(wanted - got)[:5], [], f"shape {kind} lacks pixels")


class WithoutCompositor(Checks, unittest.TestCase):
    shared_desktop = True

    @classmethod
    def setUpClass(cls):
        cls.desk = cls.enterClassContext(desktop.Desktop())
        cls.beneath = start(cls, cls.desk)
        cls.window = one_bar(cls.desk, cls.desk.x.screen().root_depth)

    def test_the_window_is_on_the_default_visual(self):
        self.assertEqual(self.window.get_attributes().visual, self.desk.x.screen().root_visual)
        self.assertEqual(desktop.rect(self.window), bar_rect())

    def test_both_shapes_are_the_pixels_of_alpha_128_or_more(self):
        wanted = shown_by_alpha(lambda a: a >= 128)
        # The skin's edges straddle the threshold: 127 is out, 128 in.
        self.assertIn((2, 15), wanted)
        self.assertNotIn((1, 15), wanted)
        self.assert_shapes(self.window, wanted)


class WithCompositor(Checks, unittest.TestCase):
    shared_desktop = True

    @classmethod
    def setUpClass(cls):
        cls.desk = cls.enterClassContext(desktop.Desktop())
        cls.compositor = cls.desk.own(desktop.Compositor(cls.desk))
        cls.beneath = start(cls, cls.desk)
        cls.window = one_bar(cls.desk, 32)

    def test_the_window_is_32_bit_argb_with_a_colormap_of_its_own(self):
        attributes = self.window.get_attributes()
        self.assertNotEqual(attributes.visual, self.desk.x.screen().root_visual)
        self.assertNotEqual(attributes.colormap, self.desk.x.screen().default_colormap.id)
        self.assertEqual(desktop.rect(self.window), bar_rect())

    def test_both_shapes_are_the_pixels_of_alpha_above_0(self):
        wanted = shown_by_alpha(lambda a: a > 0)
        self.assertIn((0, 15), wanted)
        self.assertNotIn((0, 0), wanted)
        self.assert_shapes(self.window, wanted)


class FollowsTheCompositor(Checks, unittest.TestCase):
    def test_a_compositor_started_and_stopped_under_the_bar_switches_its_visual(self):
        self.desk = self.enterContext(desktop.Desktop())
        player = self.desk.own(desktop.Player(self.desk))
        start(self, self.desk)
        depth = self.desk.x.screen().root_depth
        first = one_bar(self.desk, depth)
        # Held across the switch: the pressed frame stays and the release still comes to the bar.
        self.desk.press(*play_centre())
        self.assert_screen(opaque_looks, held="play")
        compositor = desktop.Compositor(self.desk)
        try:
            blended = one_bar(self.desk, 32)
            self.assertEqual(desktop.rect(blended), bar_rect())
            self.assert_screen(blended_looks, held="play")
        finally:
            self.desk.release()
        self.assertEqual(player.wait_calls(1), ["Play"])
        self.assert_screen(blended_looks)
        self.assert_shapes(blended, shown_by_alpha(lambda a: a > 0))

        # A still pointer still costs nothing: the compositor is watched by events alone.
        time.sleep(0.3)
        before = switches(self.desk.process.pid)
        time.sleep(1.0)
        self.assertEqual(switches(self.desk.process.pid), before, "the blended bar woke up")

        compositor.close()
        again = one_bar(self.desk, depth)
        self.assertNotEqual(again.id, first.id)  # a window made anew, where the first was
        self.assertEqual(desktop.rect(again), bar_rect())
        self.assert_shapes(again, shown_by_alpha(lambda a: a >= 128))
        self.assert_screen(opaque_looks)
        # And it works on: it slides away and back, and its buttons send.
        self.desk.move(600, 500)
        desktop.wait_for(lambda: desktop.rect(again)[1] == 4 - SIZE[1], 30, "the bar to slide up")
        self.desk.move(LEFT + 30, 1)
        desktop.wait_for(lambda: desktop.rect(again)[1] == 0, 30, "the bar to come down")
        self.desk.click(*play_centre())
        self.assertEqual(player.wait_calls(2), ["Play", "Play"])


class ColourKeyUnderCompositor(unittest.TestCase):
    def test_a_colour_key_skin_keeps_the_default_visual_and_its_looks(self):
        with desktop.Desktop() as desk:
            desk.own(desktop.Compositor(desk))
            skin = e2e.TestSkin()
            skin.bg_patches.append((190, 0, 200, 28, e2e.MAGENTA))
            desk.own(desktop.Catcher(desk, [LEFT, 0, LEFT + 200, 28], colour=DESK))
            skin.write(desk.config / "skins" / "t")
            e2e.write_ini(desk.config / "settings.ini", {"gen": {"skin": "t"}, "pos": {"x": LEFT}})
            desk.move(LEFT + 30, 10)
            desk.start()
            window = one_bar(desk, desk.x.screen().root_depth)
            self.assertEqual(window.get_attributes().visual, desk.x.screen().root_visual)
            def looks(x, y):
                colour, part = skin.looks(x, y, LEFT)
                return (DESK, part) if part.endswith("magenta") else (colour, part)
            shot = desk.stable_shot([LEFT, 0, LEFT + 200, 28])
            found = e2e.mismatches(shot, looks)
            self.assertEqual(found, {}, e2e.describe(found))
            solid = {(x, y) for x in range(200) for y in range(28) if x < 190}
            for kind in (shape.SK.Bounding, shape.SK.Input):
                self.assertEqual(desktop.shape_rects(window, kind), solid)


if __name__ == "__main__":
    unittest.main()

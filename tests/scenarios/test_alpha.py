"""A skin with per-pixel alpha, on every shell and every way its desktop shows such a skin
(Driver.BLENDINGS): the bar composes its pictures itself, premultiplied, and hands them to the window
system; what the screen shows of a pixel of partial alpha is the desktop's (blended by a compositor,
the premultiplied colour as it is, or cut to the solid pixels), a pixel of alpha 0 shows the desktop
and passes presses to it, and the bar slides, presses and ends as a colour-key bar does. (What one
window system alone says of such a window stays with it: tests/e2e/test_alpha.py, Win32's layered
window; tests/linux/test_alpha.py, X's visuals and shapes and a compositor starting and stopping.)"""
import math
import unittest

import shell
from shell import e2e

Driver = shell.driver()

LEFT = 60
SIZE = (200, 30)
FRAME = (20, 20)
HANDLE = 4
# In button order, later ones over earlier ones. Stop's top-right corner lies on the background's
# see-through corner, where its picture is magenta too.
POSITIONS = {"prev": (10, 5), "pause": (40, 5), "stop": (180, 0), "play": (100, 5), "next": (150, 5)}
EDGE = (60, 127, 128, 200)  # the background's alpha 0, 1, 2 and 3 pixels in from its edge
CORNER = 5  # the background's corners' squares are wholly see-through
PARTIAL_TOLERANCE = 3  # a channel's rounding steps: composing, premultiplying, the compositor's blend
# Where presses pass to the desktop beneath: alpha below this.
PASSES_BELOW = {"premultiplied": 1, "blend": 1, "cut": 128}


# -- the skin --------------------------------------------------------------------------------------

def bg_pixel(x, y):
    """(colour, alpha) of the background: a gradient, every pixel's own colour counting."""
    w, h = SIZE
    if (x < CORNER or x >= w - CORNER) and (y < CORNER or y >= h - CORNER):
        return (255, 255, 255), 0  # a colour that must not show through alpha 0
    edge = min(x, w - 1 - x, y, h - 1 - y)
    return (30 + x // 4, 60, 120 + y), EDGE[edge] if edge < len(EDGE) else 255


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
    """The other strips are 24-bit, their see-through pixels magenta: prev's normal frame has 3 x 3
    magenta corners, both of stop's frames 4 x 4 ones."""
    w, h = FRAME
    corner = {"prev": 3 if not held else 0, "stop": 4}.get(name, 0)
    if min(x, w - 1 - x) < corner and min(y, h - 1 - y) < corner:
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
    for name in ("prev", "pause", "stop", "next"):
        e2e.write_bmp(folder / f"{name}.bmp", 2 * w, h,
                      lambda x, y, n=name: opaque_pixel(n, x % w, y, x >= w)[0])
    ini = {"pos": {}, "ops": {"handle": str(HANDLE)}}
    for name, (x, y) in POSITIONS.items():
        ini["pos"][name + "X"], ini["pos"][name + "Y"] = str(x), str(y)
    e2e.write_ini(folder / "skin.ini", ini)


def layers(x, y, held=None):
    """The (colour, alpha) of each picture at the bar's pixel (x, y), bottom first."""
    found = [bg_pixel(x, y)]
    for name in e2e.BUTTONS:
        bx, by = POSITIONS[name]
        if bx <= x < bx + FRAME[0] and by <= y < by + FRAME[1]:
            found.append(frame_pixel(name, x - bx, y - by, held == name))
    return found


# -- the bar's pixels, in whole numbers as the bar rounds them -------------------------------------

def scale(a, b):
    t = a * b + 128
    return (t + (t >> 8)) >> 8


def window_pixel(x, y, held=None):
    """The bar's premultiplied (r, g, b, a) at (x, y), by the over rule."""
    out = (0, 0, 0, 0)
    for colour, alpha in layers(x, y, held):
        top = (*(scale(c, alpha) for c in colour), alpha)
        out = tuple(min(255, t + scale(u, 255 - alpha)) for t, u in zip(top, out))
    return out


# -- the same in real numbers ----------------------------------------------------------------------

def composed(x, y, held=None):
    """(premultiplied colour 0..255, alpha 0..1, whether every layer there is wholly opaque or
    wholly see-through)."""
    colour, alpha = [0.0, 0.0, 0.0], 0.0
    found = layers(x, y, held)
    for c, a in found:
        f = a / 255
        colour = [c[i] * f + colour[i] * (1 - f) for i in range(3)]
        alpha = f + alpha * (1 - f)
    return colour, alpha, all(a in (0, 255) for _, a in found)


def alpha_byte(x, y):
    return round(composed(x, y)[1] * 255)


# -- what the screen shows -------------------------------------------------------------------------

def wanted(blending, x, y, held=None):
    """(the colours screen pixel (x, y) may show, channel tolerance) with the bar at (LEFT, 0) over
    the desktop's backdrop, for the desktop's blending:
      premultiplied  no compositor blends (Wine on Xvfb): the premultiplied colour as it is, which is
                     the bar over black, or the blend where the system does it; exact numbers both
      blend          a compositor blends the premultiplied pixel over the desktop
      cut            no compositor (X): the straight colour where alpha is 128 or more, else the desktop
    Exact wherever every layer is wholly opaque or see-through."""
    below = e2e.backdrop(x, y)
    bx, by = x - LEFT, y
    if not (0 <= bx < SIZE[0] and 0 <= by < SIZE[1]):
        return [below], 0
    if blending == "premultiplied":
        p = window_pixel(bx, by, held)
        blended = tuple(min(255, c + scale(d, 255 - p[3])) for c, d in zip(p[:3], below))
        return ([blended] if p[3] in (0, 255) else [blended, p[:3]]), 0
    colour, alpha, exact = composed(bx, by, held)
    allowed = 0 if exact else PARTIAL_TOLERANCE
    if blending == "blend":
        return [tuple(colour[i] + below[i] * (1 - alpha) for i in range(3))], allowed
    if round(alpha * 255) < 128:
        return [below], 0
    return [tuple(c / alpha for c in colour)], allowed


def differences(blending, shot, held=None):
    """The pixels of the shot that show what the bar cannot: [(x, y, wanted, got)]."""
    found = []
    for (x, y), got in shot.pixels(shot.rect).items():
        colours, allowed = wanted(blending, x, y, held)
        if not any(all(abs(g - w) <= allowed for g, w in zip(got, c)) for c in colours):
            found.append((x, y, [tuple(round(v) for v in c) for c in colours], got))
    return found


def screen_rect():
    """Wider and taller than the bar: nothing may show beside or below it."""
    return [0, 0, LEFT + SIZE[0] + 20, SIZE[1] + 10]


def assert_screen(test, d, blending, rect=None, held=None):
    """The screen in rect (the bar's by default) shows the bar, within a deadline; the shot."""
    rect = rect or [LEFT, 0, LEFT + SIZE[0], SIZE[1]]
    last = []

    def matches():
        last[:] = [d.stable_shot(rect)]
        return not differences(blending, last[0], held) and last[0]
    try:
        return shell.wait_for(matches, 10, "the screen to show the bar")
    except AssertionError:
        if not last:
            raise
        found = differences(blending, last[0], held)
        test.fail(f"{len(found)} pixels differ (x, y, wanted, got), e.g. {found[:6]}")


def centre(name):
    x, y = POSITIONS[name]
    if name == "play":
        return LEFT + x + 5, y + 10  # in the disc, off the magenta dot
    return LEFT + x + FRAME[0] // 2, y + FRAME[1] // 2


BACKGROUND = (LEFT + 130, 25)  # opaque, on no button
SEE_THROUGH = (LEFT + SIZE[0] - 2, 1)  # the top-right corner, inside stop's box, magenta there too
# Presses in a row where the bar may take them (bar x, y): two on the background must be far apart,
# or they are the double-click that ends the bar.
# Where the bar hears the pointer through the window system's input region alone (Wayland), that
# region is its solid pixels and the hover margin around them, which keeps the bar shown while the
# pointer is over a see-through pixel beside them: the presses there are the bar's too.
NO_PRESSES_THROUGH = "the hover margin takes the presses on see-through pixels near solid ones"
PRESSES = ((1, 1), (0, 15), (60, 2), (1, 15), (199, 22), (2, 15), (198, 28), (199, 29), (198, 1), (1, 28))


def start(d, skin=write_skin):
    skin(d.folder / "skins" / "a")
    e2e.write_ini(d.folder / "settings.ini", {"gen": {"skin": "a", "padding": "8"}, "pos": {"x": LEFT}})
    d.move(*centre("next"))  # on the bar, so it stays shown
    d.start()
    return d.wait_bar()


class AlphaBar:
    """The bar on one of the shell's blendings; a class for each below."""
    shared_desktop = True
    blending = ""

    @classmethod
    def setUpClass(cls):
        cls.d = cls.enterClassContext(Driver(blending=cls.blending))
        cls.how = Driver.BLENDINGS[cls.blending]
        cls.player = cls.d.player()
        cls.rect = start(cls.d)

    def received_after(self, before, count):
        return self.player.wait_received(before + count)[before:]

    def test_window_has_the_background_size_at_the_top_left_from_settings(self):
        self.assertEqual(self.rect, [LEFT, 0, LEFT + SIZE[0], SIZE[1]])

    def test_screen_shows_the_skin_over_the_desktop(self):
        shot = assert_screen(self, self.d, self.how, screen_rect())
        e2e.keep(shot, f"alpha_bar_{self.how}")
        # Teeth: every kind of pixel is there to compare.
        alphas = {alpha_byte(x - LEFT, y) for (x, y) in shot.pixels([LEFT, 0, LEFT + SIZE[0], SIZE[1]])}
        self.assertTrue({0, 255, *EDGE} <= alphas, alphas)
        # The round button's soft rim over the opaque background: blended by the bar itself, exact.
        rim = window_pixel(100 + 1, 5 + 10)
        self.assertEqual(rim[3], 255)
        self.assertNotIn(rim[:3], {bg_pixel(101, 15)[0], e2e.NORMAL["play"]})
        self.assertEqual(shot.pixel(LEFT + 101, 15), rim[:3])
        x, y = POSITIONS["play"]
        self.assertEqual(shot.pixel(LEFT + x + 9, y + 9), e2e.MAGENTA)  # a colour in an alpha picture
        self.assertEqual(shot.pixel(LEFT + 10, 5), bg_pixel(10, 5)[0])  # prev's magenta corner
        if self.how == "cut":
            # Alpha 200: its own colour, within a premultiplied byte's rounding, not darkened to black.
            got = shot.pixel(LEFT + 3, 15)
            self.assertLessEqual(max(abs(g - w) for g, w in zip(got, bg_pixel(3, 15)[0])), 1, got)

    def test_any_mouse_button_presses_the_round_button_and_its_release_sends_play(self):
        for button in (1, 3, 2):
            with self.subTest(button=button):
                before = len(self.player.received())
                self.d.press(*centre("play"), button)
                try:
                    assert_screen(self, self.d, self.how, held="play")
                finally:
                    self.d.release(button)
                assert_screen(self, self.d, self.how)
                self.assertEqual(self.received_after(before, 1), ["play"])

    def test_a_quick_second_press_on_a_button_is_a_press(self):
        before = len(self.player.received())
        self.d.double_click(*centre("pause"))
        self.assertEqual(self.received_after(before, 2), ["pause", "pause"])
        self.assertTrue(self.d.running())

    def test_the_release_goes_to_the_pressed_button_wherever_it_is(self):
        before = len(self.player.received())
        self.d.press(*centre("prev"))
        self.d.move(*centre("next"))
        self.d.release()
        self.assertEqual(self.received_after(before, 1), ["prev"])

    @unittest.skipIf(Driver.MARGIN_TAKES_PRESSES, NO_PRESSES_THROUGH)
    def test_see_through_pixels_pass_presses_to_the_desktop_and_the_others_do_not(self):
        # The skin's edges straddle the cut: 127 out, 128 in.
        self.assertEqual([alpha_byte(x, 15) for x in range(4)], list(EDGE))
        before = len(self.player.received())
        through = [(LEFT + x, y) for x, y in PRESSES if alpha_byte(x, y) < PASSES_BELOW[self.how]]
        self.assertTrue(0 < len(through) < len(PRESSES))
        beneath = self.d.beneath()
        for x, y in PRESSES:
            self.d.click(LEFT + x, y)
        # Then a press the bar takes: once its command is in, the ones before it would be too.
        self.d.click(*centre("next"))
        self.assertEqual(self.received_after(before, 1), ["next"])
        self.assertEqual(beneath.presses(len(through)), through)
        self.assertEqual(self.player.received()[before:], ["next"])
        self.assertTrue(self.d.running())

    def test_a_see_through_pixel_of_a_buttons_picture_over_the_solid_background_takes_the_press(self):
        before = len(self.player.received())
        beneath = self.d.beneath()
        x, y = POSITIONS["prev"]
        self.d.click(LEFT + x + 1, y + 1)
        self.d.click(*centre("next"))
        shell.wait_for(lambda: "next" in self.player.received()[before:], 30, "next's command")
        self.assertEqual(beneath.presses(0), [])


def slide_up_and_down(d):
    """Every position the bar's window takes while it slides up and back down."""
    log = d.move_log()
    d.move(600, 500)
    shell.wait_top(d, HANDLE - SIZE[1])
    d.move(LEFT + 50, 1)  # on the strip
    shell.wait_top(d, 0)
    return log.positions()


class AlphaBarSlides:
    blending = ""

    def test_slides_as_a_colour_key_bar_and_keeps_its_pixels(self):
        with Driver(blending=self.blending) as d:
            start(d, e2e.TestSkin(size=SIZE, handle=str(HANDLE)).write)
            keyed = slide_up_and_down(d)
        with Driver(blending=self.blending) as d:
            start(d)
            moves = slide_up_and_down(d)
            self.assertEqual(moves, keyed)
            self.assertIn((LEFT, HANDLE - SIZE[1]), moves)
            assert_screen(self, d, Driver.BLENDINGS[self.blending], screen_rect())


class AlphaBarEnds:
    blending = ""

    @unittest.skipIf(Driver.MARGIN_TAKES_PRESSES, NO_PRESSES_THROUGH)
    def test_background_double_click_ends_it_see_through_one_does_not(self):
        with Driver(blending=self.blending) as d:
            start(d)
            player = d.player()
            beneath = d.beneath()
            d.double_click(*SEE_THROUGH)
            d.click(*centre("stop"))  # the bar is there once this comes
            self.assertEqual(player.wait_received(1), ["stop"])
            self.assertEqual(beneath.presses(2), [SEE_THROUGH] * 2)
            d.double_click(*BACKGROUND)
            self.assertEqual(d.wait_exit(), 0)
            self.assertEqual(player.received(), ["stop"])


for _blending in Driver.BLENDINGS:  # one class of each for each way the shell shows alpha
    for _base in (AlphaBar, AlphaBarSlides, AlphaBarEnds):
        _name = _base.__name__ + _blending
        globals()[_name] = type(_name, (_base, unittest.TestCase), {"blending": _blending})


if __name__ == "__main__":
    unittest.main()

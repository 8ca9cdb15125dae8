"""The Windows bar drawn at a scale fixed in settings.ini (Wine gives every monitor 96 dpi, so `auto`
is 1 there): its pixels read back from the screen, its hit areas and its held frame.

At a whole scale each skin pixel is a block of whole screen pixels, exactly, and a skin's @2x set
is drawn pixel for pixel at 2. At 1.5 a screen pixel is the area average of the skin pixels (or
the @2x pixels) under it: one under a single skin colour is that
colour exactly; one over several lies between them, channel by channel; a colour-key skin's pixel
at least half over see-through pixels is see-through (the backdrop shows, never the key). An
alpha skin is a layered window: Wine on Xvfb puts its premultiplied pixels on the screen as they
are (test_alpha.py), averaged at 1.5 so that its soft edges stay soft."""
import fractions
import pathlib
import sys
import unittest

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[0] / "support"))
sys.path.insert(0, str(HERE))
import driver  # noqa: E402
import e2e  # noqa: E402
import test_alpha  # noqa: E402

LEFT = 60  # settings.ini's x, in skin pixels


class ColourKey:
    """The test skin with see-through holes, and what each of its pixels shows."""
    folder = "t"

    def __init__(self):
        self.skin = e2e.skin_with_holes()
        self.size = self.drawn = self.skin.size
        self.positions = self.skin.positions
        self.frames = {name: self.skin.frame for name in e2e.BUTTONS}

    def write(self, folder):
        self.skin.write(folder)

    def source(self, x, y, held=None):
        """The bar's pixel (x, y) as (r, g, b, a): see-through pixels have alpha 0."""
        for name in reversed(e2e.BUTTONS):  # the topmost button first, as looks() takes them
            bx, by = self.positions[name]
            if bx <= x < bx + self.skin.frame[0] and by <= y < by + self.skin.frame[1]:
                if name == held:  # the pressed frame is flat
                    return e2e.PRESSED[name] + (255,)
                break
        colour, part = self.skin.looks(x, y, 0, 0)
        return (0, 0, 0, 0) if part.endswith("magenta") else colour + (255,)


def shaded(colour, x, y):
    """A @2x picture's pixel: its 1× pixel's colour, darker on every other pixel of a checker, so
    that it shows whether the bar drew the @2x or the 1× blocks; the key stays the key."""
    if colour == e2e.MAGENTA or (x + y) % 2 == 0:
        return colour
    return tuple(c * 3 // 4 for c in colour)


class TwiceKey(ColourKey):
    """The colour-key skin with a @2x set: each picture at twice the size, checkered."""

    def __init__(self):
        super().__init__()
        self.drawn = (2 * self.size[0], 2 * self.size[1])

    def write(self, folder):
        super().write(folder)
        bg = e2e._painter(e2e.BG, self.skin.bg_patches)
        w, h = self.size
        e2e.write_bmp(folder / "bg@2x.bmp", 2 * w, 2 * h, lambda x, y: shaded(bg(x // 2, y // 2), x, y))
        fw, fh = self.skin.frame
        for b in e2e.button_table.BUTTONS:
            normal = e2e._painter(e2e.NORMAL[b.name], self.skin.button_patches[b.name])

            def strip(x, y, n=normal, p=e2e.PRESSED[b.name]):
                return shaded(n(x // 2, y // 2) if x < 2 * fw else p, x, y)
            e2e.write_bmp(folder / b.bitmap.replace(".bmp", "@2x.bmp"), 4 * fw, 2 * fh, strip)

    def source(self, x, y, held=None):
        """The pixel (x, y) of the bar drawn from its @2x set."""
        p = super().source(x // 2, y // 2, held)
        return p if p[3] == 0 else shaded(p[:3], x, y) + (255,)


class Alpha:
    """test_alpha.py's skin: soft edges, a round button with a soft rim, magenta corners drawn."""
    folder = "a"
    size = drawn = test_alpha.SIZE  # no @2x set
    positions = {name: pos for name, (pos, _, _) in test_alpha.BUTTONS.items()}
    frames = {name: frame for name, (_, frame, _) in test_alpha.BUTTONS.items()}

    def write(self, folder):
        test_alpha.write_skin(folder)

    def source(self, x, y, held=None):
        return test_alpha.window_pixel(x, y, held)


def covering(screen, size, bar):
    """{skin pixel: its share} under screen pixel `screen` of a bar of `size` skin pixels drawn `bar`
    screen pixels long (one axis); the shares add up to 1."""
    lo, hi = fractions.Fraction(screen * size, bar), fractions.Fraction((screen + 1) * size, bar)
    out = {}
    for i in range(int(lo), min(size, -(-hi.numerator // hi.denominator))):
        part = min(hi, i + 1) - max(lo, i)
        if part > 0:
            out[i] = part / (hi - lo)
    return out


def wanted(kind, shown, x, y, held=None):
    """What screen pixel (x, y) may show, as a test of the colour got, with the bar's window at
    shown = [left, top, right, bottom]; and the skin colours it lies between, if several."""
    left, top, right, bottom = shown
    (w, h), below = kind.drawn, e2e.backdrop(x, y)
    across, down = covering(x - left, w, right - left), covering(y - top, h, bottom - top)
    under = {}
    for sx, wx in across.items():
        for sy, wy in down.items():
            p = kind.source(sx, sy, held)
            under[p] = under.get(p, 0) + wx * wy
    if isinstance(kind, ColourKey):
        if sum(share for p, share in under.items() if p[3] == 0) * 2 >= 1:  # at least half see-through
            return (lambda got: got == below), ()
        colours = {p[:3] for p in under if p[3]}
    else:
        alpha = sum(p[3] * share for p, share in under.items())
        if alpha < 1:
            return (lambda got: got == below), ()
        colours = {p[:3] for p in under}
    if len(colours) == 1:
        return (lambda got, c=next(iter(colours)): got == c), ()
    lo = [min(c[i] for c in colours) for i in range(3)]
    hi = [max(c[i] for c in colours) for i in range(3)]
    return (lambda got: all(a <= g <= b for a, g, b in zip(lo, got, hi)) and got != e2e.MAGENTA), colours


def differences(desk, kind, shown, held=None):
    """The pixels on screen that are not what the bar shows: [(x, y, got)]; and how many lie
    between several skin colours, equal to none of them."""
    wrong, between = [], 0
    for (x, y), got in desk.stable_shot(shown).pixels(shown).items():
        ok, colours = wanted(kind, shown, x, y, held)
        between += bool(colours) and got not in colours
        if not ok(got):
            wrong.append((x, y, got))
    return wrong, between


def centre(kind, scale, button):
    """The screen pixel at the middle of a button's frame, on the bar at `scale`."""
    (bx, by), (fw, fh) = kind.positions[button], kind.frames[button]
    return round((LEFT + bx + fw / 2) * scale), round((by + fh / 2) * scale)


# On both skins' bars at every scale here: the pointer rests there while the scale changes, so the
# bar stays down.
STILL = (130, 10)

# Each: the skin and the scale fixed in settings.ini.
ROWS = {
    "colour_key_at_2": (ColourKey, "2"),
    "colour_key_at_1.5": (ColourKey, "1.5"),
    "colour_key_with_its_2x_set_at_2": (TwiceKey, "2"),
    "colour_key_with_its_2x_set_at_1.5": (TwiceKey, "1.5"),
    "alpha_at_2": (Alpha, "2"),
    "alpha_at_1.5": (Alpha, "1.5"),
}


class Scaled(unittest.TestCase):
    def assert_shows(self, desk, kind, shown, held=None):
        seen = []
        try:
            e2e.wait_for(lambda: seen.append(differences(desk, kind, shown, held)) or not seen[-1][0], 10,
                         f"the bar's pixels with {held or 'no button'} held")
        except AssertionError as e:
            wrong = seen[-1][0]
            raise AssertionError(f"{e}: {len(wrong)} wrong, e.g. {wrong[:4]}") from None
        return seen[-1][1]

    def start(self, desk, kind, factor, pointer=None):
        kind.write(desk.app / "skins" / kind.folder)
        self.save(desk, kind, factor)
        desk.move(*(pointer or centre(kind, float(factor), "next")))  # on the bar, so it stays shown
        desk.start()
        return desk.wait_bar()["rect"]

    @staticmethod
    def save(desk, kind, factor):
        gen = {"skin": kind.folder, "padding": "8", "scale": factor}
        e2e.write_ini(desk.app / "settings.ini", {"gen": gen, "pos": {"x": str(LEFT)}})

    def test_a_scale_saved_in_settings_redraws_the_running_bar_at_it(self):
        # From the bar's own composition to the controls' pictures at 1 and back, and between two
        # compositions.
        for name, make in (("colour_key", ColourKey), ("alpha", Alpha)):
            with self.subTest(name), e2e.Desktop() as desk:
                kind = make()
                self.start(desk, kind, "2", STILL)
                for factor in ("1.5", "1", "2"):
                    self.save(desk, kind, factor)
                    scale, (w, h) = float(factor), kind.size
                    shown = [round(LEFT * scale), 0, round((LEFT + w) * scale), round(h * scale)]
                    seen = []
                    try:
                        e2e.wait_for(lambda: seen.append((desk.bar() or {}).get("rect")) or seen[-1] == shown,
                                     10, f"the bar at {shown} at scale {factor}")
                    except AssertionError as e:
                        raise AssertionError(f"{e}: it is at {seen[-1]}; {desk.stderr()}") from None
                    self.assert_shows(desk, kind, shown)

    def test_pixels_hit_areas_held_frames_and_strip_at_each_scale(self):
        for name, (make, factor) in ROWS.items():
            with self.subTest(name), e2e.Desktop() as desk:
                kind, scale = make(), float(factor)
                shown = self.start(desk, kind, factor)
                w, h = kind.size
                self.assertEqual(shown, [round(LEFT * scale), 0, round((LEFT + w) * scale), round(h * scale)])
                between = self.assert_shows(desk, kind, shown)
                # Reduced by area average: some pixels lie between two colours (none at a whole scale).
                if scale != int(scale):
                    self.assertGreater(between, 0, "no pixel between two skin colours")
                player = driver.Player(desk)
                for i, button in enumerate(e2e.BUTTONS):
                    desk.press(*centre(kind, scale, button))
                    self.assert_shows(desk, kind, shown, button)
                    desk.release()
                    self.assertEqual(player.wait_received(i + 1)[i:], [button])
                self.assert_shows(desk, kind, shown)
                # The strip the hidden bar leaves is the skin's handle (4 skin pixels) at the scale,
                # and the pointer on it brings the bar down.
                desk.move(700, 400)
                strip = round(4 * scale)
                hidden = [shown[0], strip - shown[3], shown[2], strip]
                e2e.wait_for(lambda: desk.bar()["rect"] == hidden, 10, f"the bar hidden at {hidden}")
                desk.move(shown[0] + 2, strip - 1)
                e2e.wait_for(lambda: desk.bar()["rect"] == shown, 10, f"the bar down at {shown}")
                self.assert_shows(desk, kind, shown)


if __name__ == "__main__":
    unittest.main()

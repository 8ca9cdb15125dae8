"""A skin with per-pixel alpha as Win32 has its window: a layered window given its premultiplied
pixels. (Its pixels on screen, its presses, slides and end are every shell's:
tests/scenarios/test_alpha.py.)"""
import pathlib
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import e2e  # noqa: E402

WS_EX_TOPMOST = 0x8
LEFT = 50
SIZE = (160, 36)
HANDLE = 4
ORDER = e2e.BUTTONS  # later ones over earlier ones
# Each button: (left, top), frame size, and how its strip is written.
BUTTONS = {
    "prev": ((8, 8), (20, 20), "flat"),
    "pause": ((32, 8), (20, 20), "flat"),
    "stop": ((140, 0), (20, 20), "magenta corners"),  # its top-right corner on the bar's see-through one
    "play": ((60, 6), (24, 24), "round"),
    "next": ((100, 8), (20, 20), "flat"),
}
CORNER = 5  # the background's corners are see-through, CORNER x CORNER
EDGE_ALPHA = (96, 192)  # the background's outermost rows and columns, then 255 inside


def background_alpha(x, y):
    w, h = SIZE
    if min(x, w - 1 - x) < CORNER and min(y, h - 1 - y) < CORNER:
        return 0
    d = min(x, y, w - 1 - x, h - 1 - y)
    return EDGE_ALPHA[d] if d < len(EDGE_ALPHA) else 255


def round_alpha(x, y, size):
    """A disc with a soft rim: opaque inside, half see-through on the rim, see-through outside."""
    c = (size - 1) / 2
    r2 = (x - c) ** 2 + (y - c) ** 2
    return 255 if r2 <= 8 ** 2 else 128 if r2 <= 11 ** 2 else 0


def frame_pixel(name, held, x, y):
    """(r, g, b, a) of a button's frame, normal or held."""
    kind, (w, h) = BUTTONS[name][2], BUTTONS[name][1]
    colour = (e2e.PRESSED if held else e2e.NORMAL)[name]
    if kind == "round":
        return colour + (round_alpha(x, y, w),)
    if kind == "magenta corners" and min(x, w - 1 - x) < 4 and min(y, h - 1 - y) < 4:
        return e2e.MAGENTA + (0,)
    return colour + (255,)


def write_skin(folder):
    folder.mkdir(parents=True, exist_ok=True)
    e2e.write_bmp_alpha(folder / "bg.bmp", *SIZE, lambda x, y: e2e.BG + (background_alpha(x, y),))
    for name, (_, (w, h), kind) in BUTTONS.items():
        def strip(x, y, n=name, w=w):
            return frame_pixel(n, x >= w, x % w, y)
        if kind == "round":
            e2e.write_bmp_alpha(folder / f"{name}.bmp", 2 * w, h, strip)
        else:
            e2e.write_bmp(folder / f"{name}.bmp", 2 * w, h, lambda x, y, s=strip: s(x, y)[:3])
    ini = {"pos": {}, "ops": {"handle": str(HANDLE)}}
    for name, ((x, y), _, _) in BUTTONS.items():
        ini["pos"][name + "X"], ini["pos"][name + "Y"] = str(x), str(y)
    e2e.write_ini(folder / "skin.ini", ini)


# The bar's pixels over the desktop, also for test_reload's switch to this skin and back.
# The over rule on premultiplied (r, g, b, a), in whole numbers as the bar rounds them.
def scale(a, b):
    t = a * b + 128
    return (t + (t >> 8)) >> 8


def premultiplied(r, g, b, a):
    return scale(r, a), scale(g, a), scale(b, a), a


def over(top, bottom):
    keep = 255 - top[3]
    return tuple(min(255, t + scale(u, keep)) for t, u in zip(top, bottom))


def window_pixel(x, y, held=None):
    """The bar's premultiplied pixel at (x, y) of the window."""
    out = premultiplied(*e2e.BG, background_alpha(x, y))
    for name in ORDER:
        (bx, by), (w, h), _ = BUTTONS[name]
        if bx <= x < bx + w and by <= y < by + h:
            out = over(premultiplied(*frame_pixel(name, held == name, x - bx, y - by)), out)
    return out


def shown(x, y, held=None):
    """(alpha, what may show) at screen pixel (x, y) with the bar at (LEFT, 0) over the backdrop.
    Alpha 0 shows the backdrop and alpha 255 the bar's colour, exactly. A pixel in between is the
    bar's premultiplied pixel over the backdrop where the system blends; Wine on Xvfb without a
    compositor does not blend: it puts the premultiplied colour on screen as it is, which is the
    bar over black. Both are exact numbers, so either is taken, nothing else."""
    rx, ry = x - LEFT, y
    below = e2e.backdrop(x, y)
    if not (0 <= rx < SIZE[0] and 0 <= ry < SIZE[1]):
        return 0, {below}
    p = window_pixel(rx, ry, held)
    blended = tuple(min(255, c + scale(d, 255 - p[3])) for c, d in zip(p[:3], below))
    return p[3], {blended} if p[3] in (0, 255) else {blended, p[:3]}


def differences(shot, held=None):
    """The pixels of the shot that show what the bar cannot: [(x, y, alpha, wanted, got)]."""
    found = []
    for (x, y), got in shot.pixels(shot.rect).items():
        alpha, wanted = shown(x, y, held)
        if got not in wanted:
            found.append((x, y, alpha, sorted(wanted), got))
    return found


def centre(name):
    (x, y), (w, h), _ = BUTTONS[name]
    return LEFT + x + w // 2, y + h // 2


def button_rect(name):
    (x, y), (w, h), _ = BUTTONS[name]
    return [LEFT + x, y, LEFT + x + w, y + h]


def start(test_case):
    desk = test_case.enterClassContext(e2e.Desktop())
    write_skin(desk.app / "skins" / "a")
    e2e.write_ini(desk.app / "settings.ini", {"gen": {"skin": "a", "padding": "8"}, "pos": {"x": str(LEFT)}})
    desk.move(*centre("next"))  # on the bar, so it stays shown
    desk.start()
    return desk, desk.wait_bar()


class AlphaBar(unittest.TestCase):
    shared_desktop = True

    @classmethod
    def setUpClass(cls):
        cls.desk, cls.window = start(cls)

    def test_window_is_a_topmost_tool_window_with_per_pixel_alpha(self):
        w = self.window
        self.assertEqual(w["rect"], [LEFT, 0, LEFT + SIZE[0], SIZE[1]])
        self.assertTrue(w["layered"])
        # Given its pixels by UpdateLayeredWindow: no colour key or constant alpha to read back.
        self.assertIsNone(w["key"])
        self.assertTrue(w["topmost"] and w["exstyle"] & WS_EX_TOPMOST, hex(w["exstyle"]))
        self.assertTrue(w["toolwindow"])
        self.assertFalse(w["appwindow"])
        # Such a window draws no child window: the containers stay, hidden, for their places.
        boxes = e2e.buttons(w)
        self.assertEqual(sorted(b["relative"] for b in boxes),
                         sorted([x, y, x + fw, y + fh] for (x, y), (fw, fh), _ in BUTTONS.values()))
        self.assertFalse(any(b["visible"] for b in boxes))


if __name__ == "__main__":
    unittest.main()

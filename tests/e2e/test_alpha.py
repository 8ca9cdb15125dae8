"""A skin with per-pixel alpha: its background's alpha channel makes the bar draw its pixels itself
and hand them to the window premultiplied; pixels of alpha 0 show and take what lies beneath."""
import pathlib
import re
import subprocess
import sys
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import e2e  # noqa: E402
from driver import MoveLog, Player  # noqa: E402

WS_EX_TOPMOST = 0x8
LEFT = 50
SIZE = (160, 36)
HANDLE = 4
# Each button: (left, top), frame size, and how its strip is written.
BUTTONS = {
    "prev": ((8, 8), (20, 20), "flat"),
    "pause": ((32, 8), (20, 20), "flat"),
    "stop": ((140, 0), (20, 20), "magenta corners"),  # its top-right corner on the bar's see-through one
    "play": ((60, 6), (24, 24), "round"),
    "next": ((100, 8), (20, 20), "flat"),
}
ORDER = e2e.BUTTONS  # later ones over earlier ones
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


BACKGROUND = (LEFT + 130, 30)  # opaque, on no button
# See-through: the top-right corner (inside Stop's box, where its strip is magenta too) and the
# bottom-left one.
SEE_THROUGH = ((LEFT + SIZE[0] - 2, 1), (LEFT + 1, SIZE[1] - 2))


def start(test_case, desk=None):
    desk = desk or test_case.enterClassContext(e2e.Desktop())
    write_skin(desk.app / "skins" / "a")
    e2e.write_ini(desk.app / "settings.ini", {"gen": {"skin": "a", "padding": "8"}, "pos": {"x": str(LEFT)}})
    desk.move(*centre("next"))  # on the bar, so it stays shown
    desk.start()
    return desk, desk.wait_bar()


class RootClicks:
    """The button presses that reach the root window, that is nothing of Wine's, from xev."""

    def __init__(self, desk):
        self.xev = subprocess.Popen(["xev", "-root", "-event", "button"], env=desk.session.env,
                                    stdout=subprocess.PIPE, text=True)
        time.sleep(0.3)  # xev selects its events before anything is pressed

    def presses(self):
        self.xev.terminate()
        out, _ = self.xev.communicate(timeout=10)
        return [tuple(map(int, m)) for m in
                re.findall(r"ButtonPress event.*?root:\((-?\d+),(-?\d+)\)", out, re.S)]


class AlphaBar(unittest.TestCase):
    shared_desktop = True

    @classmethod
    def setUpClass(cls):
        cls.desk, cls.window = start(cls)
        cls.player = Player(cls.desk)

    def received_after(self, before, count):
        lines = self.player.wait_received(before + count)
        return lines[before:]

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

    def test_screen_shows_the_skin_over_the_desktop(self):
        # Wider and taller than the bar: nothing may show beside or below it.
        shot = self.desk.stable_shot([0, 0, LEFT + SIZE[0] + 20, SIZE[1] + 10])
        e2e.keep(shot, "alpha_bar")
        wrong = differences(shot)
        self.assertFalse(wrong, f"{len(wrong)} pixels differ, e.g. {wrong[:4]}")
        # Teeth: every kind of pixel is there to compare, the round button's soft rim over the
        # background (opaque: blended by the bar itself) among them.
        alphas = {shown(x, y)[0] for (x, y) in shot.pixels(shot.rect)}
        self.assertTrue({0, 255, *EDGE_ALPHA} <= alphas, alphas)
        rim = window_pixel(60 + 12, 6 + 1)
        self.assertEqual(rim[3], 255)
        self.assertNotIn(rim[:3], {e2e.BG, e2e.NORMAL["play"]})
        self.assertEqual(shot.pixel(LEFT + 60 + 12, 6 + 1), rim[:3])

    def test_any_mouse_button_presses_the_round_button_and_its_release_sends_play(self):
        rect = button_rect("play")
        for button in (1, 3, 2):
            with self.subTest(button=button):
                before = len(self.player.lines())
                self.desk.press(*centre("play"), button)
                e2e.wait_for(lambda: not differences(self.desk.screenshot(rect), held="play"), 10,
                             "the pressed frame")
                self.desk.release(button)
                e2e.wait_for(lambda: not differences(self.desk.screenshot(rect)), 10, "the normal frame")
                self.assertEqual(self.received_after(before, 1), ["play"])

    def test_a_quick_second_press_on_a_button_is_a_press(self):
        before = len(self.player.lines())
        self.desk.double_click(*centre("pause"))
        self.assertEqual(self.received_after(before, 2), ["pause", "pause"])
        self.assertTrue(self.desk.running())

    def test_the_release_goes_to_the_pressed_button_wherever_it_is(self):
        before = len(self.player.lines())
        self.desk.press(*centre("prev"))
        self.desk.move(*centre("next"))
        self.desk.release()
        self.assertEqual(self.received_after(before, 1), ["prev"])

    def test_see_through_pixels_pass_presses_to_what_is_beneath(self):
        before = len(self.player.lines())
        root = RootClicks(self.desk)
        for x, y in SEE_THROUGH:
            self.desk.click(x, y)
        # Then a press the bar takes: once its command is in, the ones before it would be too.
        self.desk.click(*centre("next"))
        self.assertEqual(self.received_after(before, 1), ["next"])
        presses = root.presses()
        self.assertEqual(presses, list(SEE_THROUGH))
        self.assertEqual(self.player.received()[before:], ["next"])


def wait_top(desk, top):
    def there():
        bar = desk.bar()
        return bar and bar["rect"][1] == top
    return e2e.wait_for(there, 30, f"the bar's top at {top}")


def slide_up_and_down(desk):
    """Every position the bar's window takes while it slides up and back down."""
    log = MoveLog(desk)
    desk.move(600, 500)
    wait_top(desk, HANDLE - SIZE[1])
    desk.move(LEFT + 50, 1)  # on the strip
    wait_top(desk, 0)
    return log.positions()


class AlphaBarSlides(unittest.TestCase):
    def test_slides_as_a_colour_key_bar_and_keeps_its_pixels(self):
        with e2e.Desktop() as desk:
            e2e.TestSkin(size=SIZE, handle=str(HANDLE)).write(desk.app / "skins" / "a")
            e2e.write_ini(desk.app / "settings.ini",
                          {"gen": {"skin": "a", "padding": "8"}, "pos": {"x": str(LEFT)}})
            desk.move(*centre("next"))
            desk.start()
            desk.wait_bar()
            keyed = slide_up_and_down(desk)
        with e2e.Desktop() as desk:
            start(self, desk)
            moves = slide_up_and_down(desk)
            self.assertEqual(moves, keyed)
            self.assertIn((LEFT, HANDLE - SIZE[1]), moves)
            shot = desk.stable_shot([0, 0, LEFT + SIZE[0] + 20, SIZE[1] + 10])
            wrong = differences(shot)
            self.assertFalse(wrong, f"{len(wrong)} pixels differ after the slides, e.g. {wrong[:4]}")


class AlphaBarEnds(unittest.TestCase):
    def test_background_double_click_ends_it_see_through_one_does_not(self):
        desk, _ = start(self)
        player = Player(desk)
        root = RootClicks(desk)
        desk.double_click(*SEE_THROUGH[0])
        desk.click(*centre("stop"))  # the bar is there once this comes
        self.assertEqual(player.wait_received(1), ["stop"])
        self.assertEqual(root.presses(), [SEE_THROUGH[0]] * 2)
        desk.double_click(*BACKGROUND)
        self.assertEqual(desk.wait_exit(), 0)
        self.assertEqual(player.received(), ["stop"])


if __name__ == "__main__":
    unittest.main()

"""What the Linux bar does about other X windows and the X server's own ways: it raises itself over
a window mapped over it as it comes down, and a warped pointer brings it down by the crossing
alone. (The slides and the margins every shell shares are in tests/scenarios/test_autohide.py.)"""
import pathlib
import subprocess
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import desktop  # noqa: E402
from desktop import e2e  # noqa: E402

BAR_LEFT = 100
SIZE = (200, 120)
HANDLE = 4
HIDDEN_TOP = HANDLE - SIZE[1]
AWAY = (600, 500)


def start_hidden(desk):
    """The bar started with the pointer on it, then slid up out of the way by a pointer that left."""
    e2e.TestSkin(size=SIZE, handle=str(HANDLE)).write(desk.config / "skins" / "t")
    e2e.write_ini(desk.config / "settings.ini",
                  {"gen": {"skin": "t", "padding": "6"}, "pos": {"x": str(BAR_LEFT)}})
    desk.move(BAR_LEFT + 50, 30)
    desk.start()
    bar = desk.wait_bar()
    desk.move(*AWAY)
    wait_top(desk, bar, HIDDEN_TOP)
    return bar


def wait_top(desk, bar, wanted, timeout=30):
    desktop.wait_for(lambda: desktop.rect(bar)[1] == wanted, timeout, f"the bar's top at {wanted}")


class Raise(unittest.TestCase):
    def test_each_slide_down_puts_the_bar_above_a_window_mapped_over_it(self):
        with desktop.Desktop() as desk:
            bar = start_hidden(desk)
            for _ in range(2):
                cover = desk.own(desktop.Catcher(desk, [BAR_LEFT + 150, 0, BAR_LEFT + 400, 60]))
                stacking = lambda: [w.id for w in desk.root.query_tree().children]  # noqa: E731
                self.assertLess(stacking().index(bar.id), stacking().index(cover.window.id))
                desk.move(BAR_LEFT + 50, 1)
                wait_top(desk, bar, 0)
                self.assertGreater(stacking().index(bar.id), stacking().index(cover.window.id))
                desk.move(*AWAY)
                wait_top(desk, bar, HIDDEN_TOP)


class Warp(unittest.TestCase):
    def test_a_pointer_warped_onto_the_strip_brings_it_down_by_the_crossing_alone(self):
        with desktop.Desktop() as desk:
            bar = start_hidden(desk)
            # xdotool warps the pointer: no motion event, only the crossing into the window.
            warp = lambda x, y: subprocess.run(["xdotool", "mousemove", str(x), str(y)],  # noqa: E731
                                               env=desk.env, check=True, timeout=30)
            warp(BAR_LEFT + 50, 1)
            wait_top(desk, bar, 0)
            warp(*AWAY)
            wait_top(desk, bar, HIDDEN_TOP)


if __name__ == "__main__":
    unittest.main()

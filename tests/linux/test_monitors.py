"""The X11 bar on a desktop of several monitors, as RandR 1.5 lists them: at the top of the monitor
under x (or the one settings.ini names), its strip showing and reachable there; waiting for the
pointer to rest where another monitor lies above the strip; and following monitors that go, come
back and move while it runs.

The layouts are RandR 1.5 monitors on one big Xvfb screen (`xrandr --setmonitor`): any place and
size, and a monitor set or deleted while the bar runs is announced to it as on a real desktop. (Xvfb
with +xinerama places its screens side by side at y = 0 only, and has no RandR to announce changes.)"""
import pathlib
import subprocess
import sys
import time
import unittest
from typing import NamedTuple

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import desktop  # noqa: E402
from desktop import Monitor, e2e  # noqa: E402

SCREEN = (2200, 1500)
SIZE = (200, 28)
HANDLE = 4
HIDDEN = HANDLE - SIZE[1]  # the hidden bar's top, from its monitor's
PADDING = 6
A = Monitor("A", (0, 0, 1000, 700), primary=True)


class Layout(NamedTuple):
    name: str
    monitors: tuple
    pos: dict  # [pos] of settings.ini
    monitor: str  # where the bar goes
    left: int  # its left edge, screen pixels
    scale: int = 1  # [gen] scale


LAYOUTS = [
    Layout("one monitor: as ever", (Monitor("A", (0, 0, 2200, 1500)),), {"x": "300"}, "A", 300),
    Layout("side by side at different heights, x on the lower",
           (A, Monitor("B", (1000, 200, 2000, 900))), {"x": "1300"}, "B", 1300),
    Layout("side by side at different heights, x on the higher",
           (A, Monitor("B", (1000, 200, 2000, 900))), {"x": "300"}, "A", 300),
    Layout("one offset downwards", (A, Monitor("B", (1000, 650, 2200, 1500))), {"x": "1900"}, "B", 1900),
    Layout("stacked: the higher of the two", (A, Monitor("B", (0, 700, 1000, 1400))), {"x": "300"}, "A", 300),
    Layout("named, x from its left edge",
           (A, Monitor("B", (1000, 200, 2000, 900))), {"x": "50", "monitor": "B"}, "B", 1050),
    Layout("the primary by name",
           (Monitor("A", (0, 0, 1000, 700)), Monitor("B", (1000, 200, 2000, 900), primary=True)),
           {"x": "50", "monitor": "primary"}, "B", 1050),
    Layout("named but not there: the primary",
           (A, Monitor("B", (1000, 200, 2000, 900))), {"x": "50", "monitor": "C"}, "A", 50),
    Layout("named, at scale 2: x in skin pixels from its left edge",
           (A, Monitor("B", (1000, 200, 2000, 900))), {"x": "50", "monitor": "B"}, "B", 1100, 2),
    Layout("side by side at scale 2, x on the lower: as far from its left edge in skin pixels",
           (A, Monitor("B", (1000, 200, 2000, 900))), {"x": "1300"}, "B", 1600, 2),
]


def start(desk, pos, gen=None, skin=None):
    """The bar started with the pointer away from it, which sends it up."""
    skin = skin or e2e.TestSkin(size=SIZE, handle=str(HANDLE))
    skin.write(desk.config / "skins" / "t")
    e2e.write_ini(desk.config / "settings.ini",
                  {"gen": {"skin": "t", "padding": str(PADDING), **(gen or {})}, "pos": pos})
    desk.move(*away(desk))
    desk.start()
    return skin, desk.wait_bar()


def away(desk):
    """A pointer far from every bar of these layouts: the bottom right of the screen."""
    return desk.screen[0] - 5, desk.screen[1] - 5


def top_of(desk, name):
    return next(m for m in desk.monitors if m.name == name).area[1]


def wait_rect(bar, left, top, what):
    desktop.wait_for(lambda: desktop.rect(bar)[:2] == [left, top], 10,
                     f"{what}: the bar at ({left}, {top}), not {desktop.rect(bar)[:2]}")


def check_strip(test, desk, skin, bar, left, top, scale=1):
    """Hidden at `top`, its strip showing the skin's bottom rows; the pointer on the strip brings it
    down, and away sends it up again."""
    wait_rect(bar, left, top + HIDDEN * scale, "hidden")
    strip = [left, top, left + SIZE[0] * scale, top + HANDLE * scale]
    hidden = top + HIDDEN * scale
    found = e2e.mismatches(desk.stable_shot(strip),
                           lambda x, y: skin.looks(left + (x - left) // scale, (y - hidden) // scale, left))
    if found:
        test.fail("the strip shows otherwise:\n" + e2e.describe(found))
    desk.move(left + 50, top + 1)
    wait_rect(bar, left, top, "down")
    desk.move(*away(desk))
    wait_rect(bar, left, top + HIDDEN * scale, "up again")


class Layouts(unittest.TestCase):
    def test_the_strip_shows_at_the_top_of_the_bars_monitor_and_brings_it_down(self):
        for layout in LAYOUTS:
            with self.subTest(layout.name), desktop.Desktop(screen=SCREEN, monitors=layout.monitors) as desk:
                skin, bar = start(desk, layout.pos, {"scale": str(layout.scale)})
                check_strip(self, desk, skin, bar, layout.left, top_of(desk, layout.monitor), layout.scale)


class Dwell(unittest.TestCase):
    """B under A; the bar on B's top edge, which the pointer crosses between the two."""
    DWELL_MS = 600

    def test_a_crossing_leaves_the_bar_up_and_a_rest_brings_it_down(self):
        monitors = (A, Monitor("B", (0, 700, 1000, 1400)))
        with desktop.Desktop(screen=SCREEN, monitors=monitors) as desk:
            _, bar = start(desk, {"x": "100", "monitor": "B"}, {"dwell": str(self.DWELL_MS)})
            wait_rect(bar, 100, 700 + HIDDEN, "hidden")
            log = desk.own(desktop.MoveLog(desk, bar))
            # Down from A through the strip onto B and back, with no stop on the way.
            x = 150
            for path in ((300, 690, 701, 760), (760, 701, 690, 300)):
                steps = [c for y in path for c in (f"mousemove {x} {y}", "usleep 20000")]
                desk.xte(*steps)
            time.sleep(3 * self.DWELL_MS / 1000)  # long past the dwell: had it been armed, it has run
            self.assertEqual(log.tops(), [], "the bar moved for a crossing")
            self.assertEqual(desktop.rect(bar)[1], 700 + HIDDEN)
            desk.move(x, 701)  # and rests there
            wait_rect(bar, 100, 700, "down after the rest")


class Follow(unittest.TestCase):
    """Monitors going, coming back and moving while the bar runs: within a second or so it is where the
    new layout puts it, no restart."""

    def test_the_bar_goes_to_the_primary_while_its_monitor_is_gone_and_back_when_it_returns(self):
        b = Monitor("B", (1000, 200, 2000, 900))
        with desktop.Desktop(screen=SCREEN, monitors=(A, b)) as desk:
            skin, bar = start(desk, {"x": "50", "monitor": "B"})
            wait_rect(bar, 1050, 200 + HIDDEN, "on B")
            desk.delete_monitor("B")
            self.assertEqual(desk.listed_monitors(), ["A"])
            bar = self.moved(desk, 50, 0 + HIDDEN, "B gone: on the primary")
            check_strip(self, desk, skin, bar, 50, 0)
            desk.set_monitor(b)
            bar = self.moved(desk, 1050, 200 + HIDDEN, "B back")
            moved = b._replace(area=(1200, 400, 2200, 1100))
            desk.set_monitor(moved)
            bar = self.moved(desk, 1250, 400 + HIDDEN, "B moved")
            desk.monitors = [A, moved]
            check_strip(self, desk, skin, bar, 1250, 400)
            self.assertTrue(desk.running())

    def test_a_change_that_leaves_the_bar_where_it_is_leaves_its_window_alone(self):
        with desktop.Desktop(screen=SCREEN, monitors=(A,)) as desk:
            _, bar = start(desk, {"x": "50"})
            wait_rect(bar, 50, HIDDEN, "hidden")
            desk.set_monitor(Monitor("C", (1000, 200, 2000, 900)))
            desktop.wait_for(lambda: "C" in desk.listed_monitors(), 10, "C listed")
            desk.move(60, 1)  # the bar's answer to this comes after it has read the change
            wait_rect(bar, 50, 0, "down")
            self.assertEqual(desk.bar().id, bar.id, "the window was made again")

    def moved(self, desk, left, top, what):
        def there():
            bar = desk.bar()
            return bar if bar and desktop.rect(bar)[:2] == [left, top] else None
        return desktop.wait_for(there, 10, what)


if __name__ == "__main__":
    unittest.main()

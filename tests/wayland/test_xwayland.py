"""The X11 bar through XWayland, as a desktop without the layer shell runs it (GNOME's): XWayland
knows where the pointer is only while it is over one of its windows, and elsewhere keeps the last
place it saw, over the bar. sway has the layer shell, so here brivel-x11 runs by itself, on the
DISPLAY of the XWayland that sway starts; the pointer is the Wayland virtual pointer, and what lies
around the bar is the backdrop's Wayland surface, where XWayland hears nothing of it. The bar's
place is its X window's, and grim's pictures show what the screen holds."""
import os
import subprocess
import unittest

from Xlib import X, display as xdisplay

import driver  # noqa: F401  (this folder's and the scenarios' helpers on the path)
import wayland_desk
from wayland_desk import e2e, wait_for

LEFT = 100
PADDING = 10
RING = PADDING + 1  # the margin's whole pixels and the one past them
SIZE = (200, 28)
HANDLE = 4
HIDDEN_TOP = HANDLE - SIZE[1]
ON_STRIP = (LEFT + 50, 1)
BELOW = (LEFT + 50, HANDLE + 60)  # 60 px below the strip: outside the shown bar's margin too
AWAY = (600, 500)
NOTCH = (184, 12) + SIZE  # a see-through corner of the bar, right of its last button and above the strip
IN_NOTCH = (LEFT + 190, 18)  # within the margin of the pixels beside it


# XWayland lets in its own user alone: sway's, nobody when the tests run as root. That user lets
# root in too, by XWayland's own rule for local users.
_LET_ROOT_IN = """
import sys
from Xlib import X, display
d = display.Display(sys.argv[1])
d.change_hosts(X.HostInsert, 5, b"localuser\\0root")  # 5: a host the server interprets
d.sync()
"""


class _Connection:
    def __init__(self, name):
        if os.geteuid() == 0:
            wait_for(lambda: subprocess.run([*wayland_desk._UNPRIVILEGED, "/usr/bin/python3", "-c", _LET_ROOT_IN,
                                             name], capture_output=True, timeout=30).returncode == 0,
                     30, "XWayland to let root in")
        self.x = wait_for(lambda: self._open(name), 30, "XWayland to take a connection")

    @staticmethod
    def _open(name):
        try:
            return xdisplay.Display(name)
        except Exception:  # not listening yet
            return None

    def close(self):
        self.x.close()


class XWaylandDesktop(wayland_desk.WaylandDesktop):
    """WaylandDesktop's sway with its XWayland; the bar started is brivel-x11 on its DISPLAY."""

    def _start_display(self):
        self.sway = self.own(wayland_desk.Sway(self.screen, xwayland=True))
        self.env = {**wayland_desk.clean_env(), **self.sway.env, "DISPLAY": self.sway.display}
        self.pointer_client = self.own(wayland_desk.Pointer(self.env))
        self.root = self.own(_Connection(self.sway.display)).x.screen().root

    def start(self, env=None):
        env = {k: v for k, v in {**self.env, **(env or {})}.items() if v is not None}
        self.stderr_path = self.dir / f"stderr-{len(list(self.dir.glob('stderr-*')))}.txt"
        with open(self.stderr_path, "wb") as err:
            self.process = subprocess.Popen([self.app / "brivel-x11"], env=env, stdin=subprocess.DEVNULL,
                                            stdout=subprocess.DEVNULL, stderr=err)

    def console(self):
        return self.stderr()

    def windows(self, override_redirect):
        """As on X11, and the bar's window inside the see-through one under it."""
        found = super().windows(override_redirect)
        if not override_redirect:
            return found
        for window in self.root.query_tree().children:
            try:
                for w in window.query_tree().children:
                    if (w.get_wm_class() == ("brivel", "Brivel")
                            and w.get_attributes().map_state == X.IsViewable):
                        found.append(w)
            except Exception:  # gone meanwhile
                pass
        return found

    def top(self):
        bar = self.bar()
        try:
            return self.root.translate_coords(bar, 0, 0).y if bar else None
        except Exception:  # gone meanwhile
            return None

    def wait_top(self, top, what):
        if not self.running():
            raise AssertionError(f"brivel-x11 ended with {self.process.returncode}: {self.stderr()}")
        return wait_for(lambda: self.top() == top, 10, f"{what} (its top is at {self.top()}, not {top})")


def start(desk, skin):
    skin.write(desk.config / "skins" / "t")
    e2e.write_ini(desk.config / "settings.ini",
                  {"gen": {"skin": "t", "padding": str(PADDING)}, "pos": {"x": str(LEFT)}})
    desk.start()
    desk.wait_bar()


def steps(start, end, step=3):
    """Moves from start to end, `step` pixels down at a time, as a hand goes."""
    (x, y0), (_, y1) = start, end
    return [("move", x, y) for y in range(y0 + step, y1, step)] + [("move", *end)]


class PointerThroughXWayland(unittest.TestCase):
    def test_the_bar_comes_down_on_its_strip_and_goes_up_however_the_pointer_leaves(self):
        with XWaylandDesktop() as desk:
            skin = e2e.TestSkin(size=SIZE, handle=str(HANDLE))
            skin.bg_patches.append(NOTCH + (e2e.MAGENTA,))
            desk.move(*AWAY)
            start(desk, skin)
            desk.wait_top(HIDDEN_TOP, "the bar up at the start, the pointer away")
            # XWayland's windows are the compositor's surfaces, whole boxes, stacked as it likes: the
            # pointer over a see-through pixel of the bar is in the bar's box and over the margin.
            leaving = {"60 px below in one jump": [("move", *BELOW)],
                       "60 px below in steps": steps(ON_STRIP, BELOW),
                       "far away": [("move", *AWAY)],
                       "far away from a see-through pixel of the bar": [("move", *IN_NOTCH), ("move", *AWAY)]}
            for how, gesture in leaving.items():
                with self.subTest(how):
                    desk.move(*ON_STRIP)
                    desk.wait_top(0, "the bar down, the pointer on its strip")
                    if how == "far away":
                        # What lies around it shows: the see-through window under it does not.
                        shot = desk.stable_shot([LEFT - RING - 2, 0, LEFT + SIZE[0] + RING + 2,
                                                 SIZE[1] + RING + 2])
                        found = e2e.mismatches(shot, lambda x, y: skin.looks(x, y, LEFT))
                        self.assertFalse(found, e2e.describe(found))
                    desk.gesture(*(" ".join(map(str, step)) for step in gesture))
                    desk.wait_top(HIDDEN_TOP, f"the bar up, the pointer {how}")
            # Within the margin beside the strip it comes down, as on X11.
            desk.move(LEFT - PADDING + 2, 1)
            desk.wait_top(0, "the bar down, the pointer within the margin left of the strip")

    def test_a_new_start_with_the_pointer_away_goes_up(self):
        with XWaylandDesktop() as desk:
            skin = e2e.TestSkin(size=SIZE, handle=str(HANDLE))
            desk.move(*AWAY)
            start(desk, skin)
            desk.move(*ON_STRIP)
            desk.wait_top(0, "the bar down, the pointer on its strip")
            # XWayland's pointer stays where it last saw it, on the bar, as the pointer goes.
            desk.move(*AWAY)
            desk.process.terminate()
            desk.wait_exit()
            start(desk, skin)
            desk.wait_top(HIDDEN_TOP, "the new bar up, the pointer away")


def swaymsg(desk, *command):
    socket = next(desk.sway.runtime.glob("sway-ipc.*.sock"))
    subprocess.run(["swaymsg", "-s", str(socket), *command], check=True, capture_output=True, timeout=30)


class MonitorsThroughXWayland(unittest.TestCase):
    """sway's outputs are XWayland's RandR monitors (XWAYLAND0, XWAYLAND1 ...): the bar and the
    see-through window under it go to the top of the one named, and follow it as it moves."""
    SECOND = (1024, 200)  # HEADLESS-2's place, right of HEADLESS-1 and lower

    def bar_at(self, desk, left, top, what):
        def there():
            bar = desk.bar()
            if not bar:
                return None
            at = desk.root.translate_coords(bar, 0, 0)
            under = bar.query_tree().parent
            margin = desk.root.translate_coords(under, 0, 0)
            return (at.x, at.y) == (left, top) and (margin.x, margin.y) == (left - RING, top)
        return wait_for(there, 10, what)

    def test_the_bar_goes_to_the_named_output_and_follows_it_as_it_moves(self):
        with XWaylandDesktop() as desk:
            swaymsg(desk, "create_output")
            swaymsg(desk, "output", "HEADLESS-2", "resolution", "800x600", "position", *map(str, self.SECOND))
            skin = e2e.TestSkin(size=SIZE, handle=str(HANDLE))
            skin.write(desk.config / "skins" / "t")
            e2e.write_ini(desk.config / "settings.ini", {"gen": {"skin": "t", "padding": str(PADDING)},
                                                        "pos": {"x": str(LEFT), "monitor": "XWAYLAND1"}})
            desk.move(*AWAY)
            desk.start()
            desk.wait_bar()
            x, y = self.SECOND
            # (The test's virtual pointer reaches the first output alone.)
            self.bar_at(desk, x + LEFT, y + HIDDEN_TOP, "up at the top of the second output")
            # (sway 1.7 takes no output away from XWayland 22.1: a disabled one stays listed.)
            swaymsg(desk, "output", "HEADLESS-2", "position", "1100", "300")
            self.bar_at(desk, 1100 + LEFT, 300 + HIDDEN_TOP, "at the top of the second output, moved")
            self.assertTrue(desk.running())


if __name__ == "__main__":
    unittest.main()

"""The bar on several monitors under Wine. Xvfb gives Wine one monitor only (its Xinerama heads all
lie at 0, 0, and Wine takes no RandR 1.5 monitors of `xrandr --setmonitor`), so these run Wine on
the Xwayland of a headless sway, whose outputs Wine lists as monitors (\\\\.\\DISPLAY1 …) wherever
sway puts them.

Monitors that change while the bar runs: Wine 8 lists them anew (EnumDisplayMonitors) within about
a second of sway changing its outputs, but sends no window WM_DISPLAYCHANGE, WM_SETTINGCHANGE or
WM_DEVICECHANGE for it, so Following sends the bar the WM_DISPLAYCHANGE Windows would, once Wine
lists the new layout: it proves the bar's handling of the message (monitors listed again, the bar
placed and moved), not that Wine delivers it. sway 1.7 cannot unplug a headless output, and one
disabled stays in Xwayland 22.1's RandR list: a monitor goes away in a sway nested in another,
whose outputs are windows there."""
import json
import pathlib
import subprocess
import sys
import unittest

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[0] / "support"))
# After this folder: test modules there share names with these.
sys.path.append(str(HERE.parents[0] / "wayland"))
import e2e  # noqa: E402
import wayland_desk  # noqa: E402

_NOBODY = ("setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups")
PRIMARY = (0, 0, 1024, 768)  # sway's first output, HEADLESS-1


class MonitorDesk(e2e.Desktop):
    """An e2e.Desktop on a headless sway's Xwayland with the outputs `others` beside its first one:
    {name: (left, top, width, height)}. With `nested`, that sway runs in another (its outputs
    WL-1, WL-2 ..., windows there): an output closed there goes, which a headless one never does."""

    def __init__(self, others, nested=False):
        self.parent = wayland_desk.Sway() if nested else None
        self.first = "WL-1" if nested else "HEADLESS-1"
        try:
            self.sway = wayland_desk.Sway(xwayland=True, parent=self.parent)
        except BaseException:
            if self.parent:
                self.parent.close()
            raise
        try:
            env = {**wayland_desk.clean_env(), **self.sway.env, "DISPLAY": self.sway.display}
            # sway runs as nobody, and so its Xwayland: it lets this user's programs in.
            subprocess.run([*_NOBODY, "xhost", "+si:localuser:" + pathlib.Path("~").expanduser().owner()],
                           env=env, check=True, capture_output=True, timeout=30)
            for name, area in others.items():
                if name != self.first:  # sway's own, moved
                    self.swaymsg("create_output")
                self.output(name, area)
            super().__init__(display={k: env[k] for k in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR")})
        except BaseException:
            self.close_sway()
            raise

    def close_sway(self):
        self.sway.close()
        if self.parent:
            self.parent.close()

    def swaymsg(self, *command):
        socket = next(self.sway.runtime.glob("sway-ipc.*.sock"))
        result = subprocess.run(["swaymsg", "-s", str(socket), *command], capture_output=True, text=True,
                                timeout=30)
        if result.returncode != 0 or '"success": false' in result.stdout:
            raise RuntimeError(f"swaymsg {command}: {result.stdout} {result.stderr}")

    def output(self, name, area):
        left, top, width, height = area
        self.swaymsg(f"output {name} enable resolution {width}x{height} position {left} {top}")

    def __exit__(self, *exc):
        try:
            return super().__exit__(*exc)
        finally:
            self.close_sway()

    def start_bar(self, x, monitor=None, dwell=None):
        skin = e2e.TestSkin()
        skin.write(self.app / "skins" / "t")
        pos = {"x": str(x), **({"monitor": monitor} if monitor else {})}
        gen = {"skin": "t", "padding": "8", **({"dwell": str(dwell)} if dwell else {})}
        e2e.write_ini(self.app / "settings.ini", {"gen": gen, "pos": pos})
        self.start()
        return skin

    def monitors(self):
        return [tuple(m["rect"]) for m in self._ask("monitors")]

    def change(self, *steps):
        """Runs sway's commands ("close NAME": a nested sway's output closed), waits for Wine to list
        the monitors they make, then tells the bar as Windows would."""
        for step in steps:
            if step.startswith("close "):
                name = step.split()[1]
                self.sway.close_output(name)
                e2e.wait_for(lambda: name not in self.sway.outputs(), 30, f"{name} to go")
            else:
                self.swaymsg(step)
        wanted = self.outputs()
        seen = []
        try:
            e2e.wait_for(lambda: seen.append(sorted(self.monitors())) or seen[-1] == wanted, 10,
                         "Wine to list the new monitors")
        except AssertionError as e:
            raise AssertionError(f"{e}: {wanted} wanted, {seen[-1]} listed") from None
        sent = self._ask("display-change")
        if sent != [{"sent": 1}]:
            raise AssertionError(f"WM_DISPLAYCHANGE went to {sent} bars, not one")

    def outputs(self):
        """sway's outputs as desktop rectangles, with its first (Wine's primary) at (0, 0) as Wine
        counts them."""
        socket = next(self.sway.runtime.glob("sway-ipc.*.sock"))
        result = subprocess.run(["swaymsg", "-s", str(socket), "-r", "-t", "get_outputs"],
                                capture_output=True,
                                text=True, timeout=30, check=True)
        outputs = [o for o in json.loads(result.stdout) if o["active"]]
        first = next(o["rect"] for o in outputs if o["name"] == self.first)
        x0, y0 = first["x"], first["y"]
        return sorted((r["x"] - x0, r["y"] - y0, r["x"] - x0 + r["width"], r["y"] - y0 + r["height"])
                      for r in (o["rect"] for o in outputs))

    def wait_rect(self, rect, what):
        seen = []
        try:
            e2e.wait_for(lambda: seen.append((self.bar() or {}).get("rect")) or seen[-1] == list(rect), 10,
                         what)
        except AssertionError as e:
            raise AssertionError(f"{e}: {list(rect)} wanted, the bar at {seen[-1]}") from None


# Each: the outputs beside the first, settings.ini's x, monitor and dwell, and where the bar comes
# down. An X pointer never goes above 0: a monitor above another is made by moving the first down.
LAYOUTS = {
    # Side by side at different heights: the strip is at the top of the lower one, x on the desktop.
    "beside_lower": ({"HEADLESS-2": (1024, 200, 800, 600)}, 1100, None, None, (1100, 200)),
    # One lower down, named: x counts from its left edge.
    "named_beside": ({"HEADLESS-2": (1024, 300, 800, 600)}, 60, r"\\.\DISPLAY2", None, (1084, 300)),
    # The primary named, the bar's x on another monitor's columns of the desktop.
    "named_primary": ({"HEADLESS-2": (1024, 0, 800, 600)}, 60, "primary", None, (60, 0)),
    # Stacked: the highest of the monitors whose columns hold x.
    "above": ({"HEADLESS-1": (0, 600, 1024, 768), "HEADLESS-2": (0, 0, 800, 600)}, 60, None, None, (60, 0)),
    # The lower one named, with the other above its strip: the bar comes down once the pointer
    # has rested there for the dwell (its one-shot timer fires).
    "dwell": ({"HEADLESS-1": (0, 600, 1024, 768), "HEADLESS-2": (0, 0, 800, 600)}, 60, r"\\.\DISPLAY2",
              300, (60, 600)),
}


class Layouts(unittest.TestCase):
    def test_the_strip_is_at_the_top_of_its_monitor_and_brings_the_bar_down(self):
        for name, (others, x, monitor, dwell, (left, top)) in LAYOUTS.items():
            with self.subTest(name), MonitorDesk(others) as desk:
                skin = desk.start_bar(x, monitor, dwell)
                width, height = skin.size
                hidden = top - (height - 4)  # the handle of 4 pixels shows
                desk.wait_rect((left, hidden, left + width, hidden + height), "the bar hidden at its monitor")
                desk.move(left + width // 2, top + 1)
                desk.wait_rect((left, top, left + width, top + height), "the bar down at its monitor")


# Each: the outputs beside the first, settings.ini's x and monitor, where the bar is at first, sway's
# commands while it runs, and where the bar is then.
CHANGES = {
    # Its monitor moved down: the bar goes with it.
    "moved": (False, {"HEADLESS-2": (1024, 200, 800, 600)}, 1100, None, (1100, 200),
              [(["output HEADLESS-2 position 1024 300"], (1100, 300))]),
    # The monitor it names comes: from the primary, where it waited, to there.
    "added": (False, {}, 60, r"\\.\DISPLAY2", (60, 0),
              [(["create_output", "output HEADLESS-2 enable resolution 800x600 position 1024 200"],
                (1084, 200))]),
    # The monitor it names goes: to the primary; one comes in its place: back there.
    "removed_then_added": (True, {"WL-2": (1024, 200, 800, 600)}, 60, r"\\.\DISPLAY2", (1084, 200),
                           [(["close WL-2"], (60, 0)),
                            (["create_output", "output WL-3 enable resolution 800x600 position 1024 200"],
                             (1084, 200))]),
}


class Following(unittest.TestCase):
    def test_the_bar_follows_its_monitor_when_told_the_monitors_changed(self):
        for name, (nested, others, x, monitor, (left, top), changes) in CHANGES.items():
            with self.subTest(name), MonitorDesk(others, nested) as desk:
                skin = desk.start_bar(x, monitor)
                width, height = skin.size
                hidden = top - (height - 4)
                desk.wait_rect((left, hidden, left + width, hidden + height), "the bar hidden at its monitor")
                for steps, (left, top) in changes:
                    desk.move(700, 700)
                    desk.change(*steps)
                    hidden = top - (height - 4)
                    desk.wait_rect((left, hidden, left + width, hidden + height),
                                   f"the bar hidden where it went after {steps}")
                    desk.move(left + width // 2, top + 1)
                    desk.wait_rect((left, top, left + width, top + height), "the bar down at its monitor")


if __name__ == "__main__":
    unittest.main()

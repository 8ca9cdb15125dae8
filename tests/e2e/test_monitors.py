"""The bar on several monitors under Wine. Xvfb gives Wine one monitor only (its Xinerama heads all
lie at 0, 0, and Wine takes no RandR 1.5 monitors of `xrandr --setmonitor`), so these run Wine on
the Xwayland of a headless sway, whose outputs Wine lists as monitors (\\\\.\\DISPLAY1 …) wherever
sway puts them. (Wine 8 lists a monitor moved while brivel runs, but brivel was not seen to follow:
no test here yet of monitors that change while it runs.)"""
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
    {name: (left, top, width, height)}."""

    def __init__(self, others):
        self.sway = wayland_desk.Sway(xwayland=True)
        try:
            env = {**wayland_desk.clean_env(), **self.sway.env, "DISPLAY": self.sway.display}
            # sway runs as nobody, and so its Xwayland: it lets this user's programs in.
            subprocess.run([*_NOBODY, "xhost", "+si:localuser:" + pathlib.Path("~").expanduser().owner()],
                           env=env, check=True, capture_output=True, timeout=30)
            for name, area in others.items():
                if name != "HEADLESS-1":  # sway's own, moved
                    self.swaymsg("create_output")
                self.output(name, area)
            super().__init__(display={k: env[k] for k in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR")})
        except BaseException:
            self.sway.close()
            raise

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
            self.sway.close()

    def start_bar(self, x, monitor=None, dwell=None):
        skin = e2e.TestSkin()
        skin.write(self.app / "skins" / "t")
        pos = {"x": str(x), **({"monitor": monitor} if monitor else {})}
        gen = {"skin": "t", "padding": "8", **({"dwell": str(dwell)} if dwell else {})}
        e2e.write_ini(self.app / "settings.ini", {"gen": gen, "pos": pos})
        self.start()
        return skin

    def wait_rect(self, rect, what):
        seen = []
        try:
            e2e.wait_for(lambda: seen.append((self.bar() or {}).get("rect")) or seen[-1] == list(rect), 10, what)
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


if __name__ == "__main__":
    unittest.main()

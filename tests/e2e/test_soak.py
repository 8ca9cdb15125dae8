"""A long day at the bar, made short: hundreds of slides and button presses with a real pointer
against the stand-in player, and hundreds of saves that load the skin again, with the bar's process
measured from outside before and after.

Each round brings the bar down over one button's column, presses that button and sends the
pointer away until the bar has slid up again. The figures are read after a warm-up and again at
the end, both times with the bar hidden and the pointer away, and must not grow beyond noise:
one leaked handle, window, bitmap or heap block per press, or a few bytes per poll tick (about
100 a second), adds up to far more than the bounds.

Under Wine, PrivateUsage, GetProcessHandleCount and GetGuiResources (GDI and USER objects) all
read 0, so they cannot show a leak there; they count wherever they are non-zero (on Windows).
Wine does report PagefileUsage (its RssAnon), and keeps the system's handle table; /proc's
RssAnon of the bar's process is a second witness for memory.
"""
import os
import pathlib
import sys
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import e2e  # noqa: E402
import pngkinds  # noqa: E402
from driver import IDS, Bar, Player, wine_processes  # noqa: E402

WARMUP = 50
ROUNDS = 500
HIDDEN_TOP = 4 - 28  # the test skin's handle minus its height
AWAY = (700, 500)
LOADS_WARMUP = 9
LOADS = 90
LOADS_CYCLE = ("a", "missing", "t")  # Bar's skin is "t"
PNG_LOADS_CYCLE = ("p", "missing", "t")  # "p": the alpha skin's pictures as PNG files
# A slide takes about 50 ms; the deadline is for a machine busy with other tests.
STATE_DEADLINE = 10

# Growth allowed from the warm-up to the end. The figures move in whole pages, if at all (they
# stayed put in every clean run); a leaked heap block a tick (some 12,000 ticks over the rounds)
# or 256 bytes a press would pass 64 KiB.
MEMORY_BOUND = 64 * 1024
OBJECT_BOUND = 10
# figure: (what it is, its unit's bound)
FIGURES = {
    "private": ("PrivateUsage, bytes", MEMORY_BOUND),
    "pagefile": ("PagefileUsage, bytes", MEMORY_BOUND),
    "rss_anon": ("RssAnon in /proc, bytes", MEMORY_BOUND),
    "handles": ("GetProcessHandleCount", OBJECT_BOUND),
    "handle_table": ("handles in the system's handle table", OBJECT_BOUND),
    "gdi": ("GDI objects", OBJECT_BOUND),
    "user": ("USER objects", OBJECT_BOUND),
}
MEMORY = ("private", "pagefile", "rss_anon")
OBJECTS = ("handles", "handle_table", "gdi", "user")


def bar_process(desk):
    """The unix pid of the Wine process that has the bar's exe mapped."""
    exe = os.path.realpath(desk.app / "brivel.exe")
    found = []
    for pid in wine_processes(desk):
        try:
            if exe in pathlib.Path(f"/proc/{pid}/maps").read_text():
                found.append(pid)
        except OSError:
            pass
    if len(found) != 1:
        raise AssertionError(f"{len(found)} processes run {exe}")
    return found[0]


def thread_count(pid):
    return len(os.listdir(f"/proc/{pid}/task"))


def usage(desk, pid):
    """The bar's process as seen from outside: the inspector's figures and /proc's RssAnon."""
    figures = desk._ask("usage")[0]
    if figures["pid"] == 0:
        raise AssertionError("the inspector found no bar process to measure")
    for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("RssAnon:"):
            figures["rss_anon"] = int(line.split()[1]) * 1024
    return figures


def alpha_skin():
    """The test skin with an alpha channel on its background: see-through corners and a half
    see-through bottom row. Every press composes and hands over the pixels of the button again."""
    skin = e2e.TestSkin()
    w, h = skin.size
    skin.bg_alpha = lambda x, y: 0 if min(x, w - 1 - x) < 3 and y < 3 else 128 if y == h - 1 else 255
    return skin


def write_png_skin(folder):
    """alpha_skin() with its pictures as PNG files: the background 8-bit RGBA, the strips 8-bit RGB.
    Every load decodes them with the system's imaging component."""
    skin = alpha_skin()
    skin.write(folder)
    for bmp in folder.glob("*.bmp"):
        width, height, pixels = e2e.read_picture(bmp)
        alpha = skin.bg_alpha if bmp.stem == "bg" else (lambda x, y: 255)
        kind = "rgba8" if bmp.stem == "bg" else "rgb8"
        pngkinds.write(str(bmp.with_suffix(".png")), width, height,
                       lambda x, y: (*pixels[y * width + x], alpha(x, y)), kind)
        bmp.unlink()


class Soak(unittest.TestCase):
    def test_hundreds_of_slides_and_presses_leave_the_process_as_it_was(self):
        self.soak(e2e.TestSkin())

    def test_so_do_they_with_an_alpha_skin(self):
        self.soak(alpha_skin())

    def soak(self, skin):
        with e2e.Desktop() as desk:
            player = Player(desk)
            bar = Bar(desk, skin)
            sent = []
            pid = bar_process(desk)
            self.day(desk, bar, WARMUP, sent)
            before = usage(desk, pid)
            started = time.monotonic()
            self.day(desk, bar, ROUNDS, sent)
            elapsed = time.monotonic() - started
            after = usage(desk, pid)
            self.assertEqual(player.wait_commands(len(sent)), sent)
            self.assertTrue(desk.running())
            print(f"\n{ROUNDS} rounds (slide down, press, slide up) in {elapsed:.1f} s, after {WARMUP} "
                  f"to warm up")
            self.compare(before, after, ROUNDS, elapsed, "a press")

    def test_hundreds_of_loads_of_the_skin_again_leave_the_process_as_it_was(self):
        # Each round saves settings.ini naming the next skin of LOADS_CYCLE: a colour-key skin, an
        # alpha one (their bitmaps, windows and watches made and let go), and one that is not there
        # (a load that fails, with its report box, which the next good load takes away). A round
        # ends once the bar is back to its own threads: a report box has a thread of its own, which
        # under Wine without a window manager ends two seconds after the box is taken away, and
        # boxes going at once would raise the heap's high-water mark (once, not with every load).
        self.soak_loads(LOADS_CYCLE, lambda folder: alpha_skin().write(folder))

    def test_so_do_loads_of_a_skin_of_pngs(self):
        self.soak_loads(PNG_LOADS_CYCLE, write_png_skin)

    def soak_loads(self, cycle, write_skin):
        """Loads of the skins of `cycle`, its first written by write_skin(folder)."""
        with e2e.Desktop() as desk:
            bar = Bar(desk)
            write_skin(desk.app / "skins" / cycle[0])
            pid = bar_process(desk)
            threads = thread_count(pid)
            self.loads(desk, bar, LOADS_WARMUP, pid, threads, cycle)
            before = usage(desk, pid)
            started = time.monotonic()
            self.loads(desk, bar, LOADS, pid, threads, cycle)
            elapsed = time.monotonic() - started
            after = usage(desk, pid)
            self.assertTrue(desk.running())
            print(f"\n{LOADS} loads in {elapsed:.1f} s, after {LOADS_WARMUP} to warm up")
            self.compare(before, after, LOADS, elapsed, "a load")

    def compare(self, before, after, rounds, elapsed, unit):
        used, grown = set(), []
        for key, (what, bound) in FIGURES.items():
            if not before.get(key) and not after.get(key):
                print(f"  {what}: reads {before.get(key)}, not counted")
                continue
            used.add(key)
            growth = after[key] - before[key]
            print(f"  {what}: {before[key]} -> {after[key]} ({growth:+d}; {growth / rounds:+.2f} {unit}, "
                  f"{growth / elapsed:+.2f} a second)")
            if growth > bound:
                grown.append(f"{what} by {growth}")
        self.assertEqual(grown, [], f"grew beyond {MEMORY_BOUND} bytes or {OBJECT_BOUND} objects")
        self.assertTrue(used & set(MEMORY), "no figure of the bar's memory could be read")
        self.assertTrue(used & set(OBJECTS), "no count of the bar's handles could be read")

    def loads(self, desk, bar, rounds, pid, threads, cycle):
        for i in range(rounds):
            skin = cycle[i % len(cycle)]
            e2e.write_ini(desk.app / "settings.ini",
                          {"gen": {"skin": skin, "padding": "8"}, "pos": {"x": str(Bar.BAR_LEFT)}})
            own = threads + (skin == "missing")  # and the box's
            e2e.wait_for(lambda: loaded(desk, skin) and thread_count(pid) == own, STATE_DEADLINE,
                         f"the skin {skin!r} in round {i}", interval=0.02)

    def day(self, desk, bar, rounds, sent):
        for i in range(rounds):
            name = e2e.BUTTONS[i % len(e2e.BUTTONS)]
            x, y = bar.centre(name)
            # xdotool without waiting for the pointer: the bar's own moves are what is waited for.
            desk.x(["xdotool", "mousemove", x, 1])
            wait_top(desk, 0, f"the bar to slide down in round {i}")
            desk.x(["xdotool", "mousemove", x, y, "click", "--delay", 0, 1, "mousemove", *AWAY])
            sent.append(IDS[name])
            wait_top(desk, HIDDEN_TOP, f"the bar to slide up in round {i}")


def loaded(desk, skin):
    """Whether the bar shows what loading `skin` of a cycle of loads leads to (the skins other than
    "t" and "missing" are alpha skins)."""
    reported = bool(desk.dialogs())
    if skin == "missing":
        return reported
    windows = desk.windows()
    keyed = len(windows) == 1 and windows[0]["key"] == list(e2e.MAGENTA)
    return not reported and len(windows) == 1 and keyed == (skin == "t")


def wait_top(desk, top, what):
    e2e.wait_for(lambda: desk.bar()["rect"][1] == top, STATE_DEADLINE, what, interval=0.005)


if __name__ == "__main__":
    unittest.main()

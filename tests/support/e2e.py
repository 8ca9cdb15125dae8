"""End-to-end harness: the real brivel.exe under Wine, observed and driven from outside.

A Desktop is one Wine session (its own Xvfb and prefix copy) with a program folder, a checkered
backdrop on the root window (so see-through pixels show something known), an inspector that
reports Win32 windows and dialogs, screenshots read as pixels, and the X pointer.

    with e2e.Desktop() as desk:
        e2e.TestSkin().write(desk.app / "skins" / "t")
        e2e.write_ini(desk.app / "settings.ini", {"gen": {"skin": "t"}, "pos": {"x": "40"}})
        desk.move(60, 5)               # the bar hides when the pointer is away from it
        desk.start()
        bar = desk.wait_bar()          # the inspector's view of the shown bar window
        shot = desk.stable_shot(bar["rect"])

Needs BRIVEL_EXE, BRIVEL_INSPECTOR and BRIVEL_WINE_BASE (CTest sets them). The prepared prefix
runs at 96 dpi: 15 twips per pixel. Wine keeps a process that showed a window alive about two
seconds after it ends, so wait for exit codes with room to spare.
"""
import json
import os
import pathlib
import shutil
import struct
import subprocess
import sys
import time
import unittest
from typing import NamedTuple

from PIL import Image

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tools"))
import bmpkinds  # noqa: E402
import buttons as button_table  # noqa: E402  (the bar's own table, src/core/Buttons.def)
import winenv  # noqa: E402

MAGENTA = (255, 0, 255)
BUTTONS = button_table.NAMES  # in the bar's order: a later one is drawn over an earlier one

# Flat colours that tell the parts apart in a screenshot; none is magenta or in the backdrop.
BG = (30, 60, 120)
NORMAL = {"prev": (200, 40, 40), "pause": (40, 200, 40), "stop": (40, 40, 230),
          "play": (220, 200, 40), "next": (40, 200, 210)}
PRESSED = {"prev": (110, 0, 0), "pause": (0, 110, 0), "stop": (0, 0, 110),
           "play": (110, 100, 0), "next": (0, 100, 110)}

BACKDROP_COLOURS = ((70, 70, 70), (170, 170, 170))
BACKDROP_SQUARE = 3


def backdrop(x, y):
    """The root window's colour at screen pixel (x, y): a fine checkerboard."""
    return BACKDROP_COLOURS[(x // BACKDROP_SQUARE + y // BACKDROP_SQUARE) % 2]


def windows_path(path):
    """The path Wine shows for a Unix path through its Z: drive."""
    return "Z:" + str(pathlib.Path(path).resolve()).replace("/", "\\")


def _env(name):
    value = os.environ.get(name)
    if not value:
        raise RuntimeError(f"{name} is not set (run the end-to-end tests through CTest)")
    return value


def keep(shot, name):
    """Saves a screenshot as PNG into BRIVEL_E2E_SHOTS, when set, to look at after a run."""
    folder = os.environ.get("BRIVEL_E2E_SHOTS")
    if not folder:
        return None
    folder = pathlib.Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    ppm = folder / (name + ".ppm")
    shot.save(ppm)
    subprocess.run(["convert", ppm, folder / (name + ".png")], check=True, timeout=30)
    ppm.unlink()
    return folder / (name + ".png")


def wait_for(condition, timeout, what, interval=0.05):
    """Calls condition() until it returns something truthy, which it returns; fails at the deadline."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


class Report(NamedTuple):
    """A report the bar shows instead of itself: its window's title and its text."""
    title: str
    text: str


# ---- files ---------------------------------------------------------------------------------------

def stable_shot(screenshot, rect=None, timeout=10):
    """A screenshot(rect) once two in a row agree: painting and sliding are over."""
    previous = [screenshot(rect)]

    def settled():
        shot = screenshot(rect)
        same, previous[0] = shot == previous[0], shot
        return shot if same else None
    return wait_for(settled, timeout, f"the screen in {rect} to stop changing", interval=0.1)


def write_ini(path, content):
    """content: the file's text, or {section: {key: value}} in order."""
    if not isinstance(content, str):
        content = "".join(f"[{section}]\n" + "".join(f"{k}={v}\n" for k, v in keys.items()) + "\n"
                          for section, keys in content.items())
    pathlib.Path(path).parent.mkdir(parents=True, exist_ok=True)
    pathlib.Path(path).write_text(content.replace("\n", "\r\n"), encoding="ascii")


def write_bmp(path, width, height, pixel):
    """A 24-bit bottom-up BMP, as editors write them; pixel(x, y) -> (r, g, b), y = 0 the top row."""
    image = Image.new("RGB", (width, height))
    image.putdata([pixel(x, y) for y in range(height) for x in range(width)])
    image.save(path, "BMP")


# The header kinds of 32-bit files with alpha: Windows 5 headers with an alpha mask, as image
# editors write them, and plain 32-bit files whose fourth byte of each pixel carries alpha.
ALPHA_KINDS = ("v5", "rgb32")


def write_bmp_alpha(path, width, height, pixel, kind="v5"):
    """A 32-bit bottom-up BMP with alpha; pixel(x, y) -> (r, g, b, a), y = 0 the top row."""
    rows = [b"".join(bytes((b, g, r, a)) for r, g, b, a in (pixel(x, y) for x in range(width)))
            for y in range(height - 1, -1, -1)]
    pixels = b"".join(rows)
    if kind == "v5":
        info = struct.pack("<IiiHHIIiiII", 124, width, height, 1, 32, 3, len(pixels), 2835, 2835, 0, 0)
        info += struct.pack("<IIII", 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
        info += struct.pack("<I", 0x73524742)  # LCS_sRGB: no end points, gammas or profile follow
        info += b"\0" * 48 + struct.pack("<IIII", 4, 0, 0, 0)  # LCS_GM_IMAGES
    elif kind == "rgb32":
        info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 32, 0, len(pixels), 2835, 2835, 0, 0)
    else:
        raise ValueError(f"unknown kind {kind!r}")
    offset = 14 + len(info)
    with open(path, "wb") as f:
        f.write(struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset) + info + pixels)


def _painter(base, patches):
    """base colour with rectangles (left, top, right, bottom, colour) painted over it, last on top."""
    def pixel(x, y):
        for left, top, right, bottom, colour in reversed(patches):
            if left <= x < right and top <= y < bottom:
                return colour
        return base
    return pixel


class TestSkin:
    """A small skin of flat colours: bg.bmp in BG, each button's strip with its NORMAL frame on the
    left and its PRESSED frame on the right. `bg_patches` and `button_patches[name]` paint
    rectangles (left, top, right, bottom, colour) over the background or a button's normal frame.
    `ini` is skin.ini as {section: {key: value}} (change it before write), or None for no file.
    `kinds` names the BMP kind (bmpkinds.KINDS) of any of the six files: "bg" or a button.
    `bg_alpha(x, y)`, when set, gives the background an alpha channel (a 32-bit file): an alpha skin."""

    def __init__(self, size=(200, 28), frame=(24, 20), positions=None, handle="4"):
        self.size = size
        self.frame = frame
        self.positions = positions or {name: (8 + 36 * i, 4) for i, name in enumerate(BUTTONS)}
        self.bg_patches = []
        self.button_patches = {name: [] for name in BUTTONS}
        self.ini = {"pos": {}, "ops": {"handle": handle}}
        self.kinds = {}
        self.bg_alpha = None
        for b in button_table.BUTTONS:
            self.ini["pos"][b.key_x], self.ini["pos"][b.key_y] = map(str, self.positions[b.name])

    def write(self, folder):
        folder = pathlib.Path(folder)
        folder.mkdir(parents=True, exist_ok=True)
        def picture(name, width, height, pixel):
            button = button_table.BY_NAME.get(name)
            path = folder / (button.bitmap if button else f"{name}.bmp")
            if name in self.kinds:
                bmpkinds.write(path, width, height, pixel, self.kinds[name])
            else:
                write_bmp(path, width, height, pixel)
        if self.bg_alpha:
            bg = _painter(BG, self.bg_patches)
            write_bmp_alpha(folder / "bg.bmp", *self.size, lambda x, y: bg(x, y) + (self.bg_alpha(x, y),))
        else:
            picture("bg", *self.size, _painter(BG, self.bg_patches))
        w, h = self.frame
        for name in BUTTONS:
            normal = _painter(NORMAL[name], self.button_patches[name])
            picture(name, 2 * w, h, lambda x, y, n=normal, p=PRESSED[name]: n(x, y) if x < w else p)
        if self.ini is not None:
            write_ini(folder / "skin.ini", self.ini)
        return folder

    def looks(self, x, y, left, top=0):
        """(colour, part) the screen should show at (x, y) with the bar's top-left corner at
        (left, top) and nothing else on screen: the button on top (the first made, Next, is the
        topmost of the buttons), else the background; magenta shows the backdrop."""
        rx, ry = x - left, y - top
        if not (0 <= rx < self.size[0] and 0 <= ry < self.size[1]):
            return backdrop(x, y), "desktop"
        colour, part = _painter(BG, self.bg_patches)(rx, ry), "background"
        for name in reversed(BUTTONS):  # next, play, stop, pause, prev
            bx, by = self.positions[name]
            if bx <= rx < bx + self.frame[0] and by <= ry < by + self.frame[1]:
                colour = _painter(NORMAL[name], self.button_patches[name])(rx - bx, ry - by)
                part = name + " button"
                break
        if colour == MAGENTA:
            return backdrop(x, y), part + ", magenta"
        return colour, part

    def button_rect(self, name, bar_left, bar_top=0):
        """Screen rect [left, top, right, bottom] of a button's visible frame on a bar at bar_left."""
        x, y = self.positions[name]
        return [bar_left + x, bar_top + y, bar_left + x + self.frame[0], bar_top + y + self.frame[1]]


NEAR_MAGENTA = (254, 0, 255)  # one step from the key: drawn


def skin_with_holes():
    """See-through along the right end, a near miss along the left end, and both inside a button."""
    skin = TestSkin(size=(201, 29), frame=(24, 20), positions={
        "prev": (8, 4), "pause": (44, 5), "stop": (80, 6), "play": (116, 3), "next": (152, 4)})
    skin.bg_patches += [(184, 0, 201, 29, MAGENTA), (0, 0, 4, 29, NEAR_MAGENTA)]
    skin.button_patches["prev"] += [(0, 0, 6, 6, MAGENTA), (18, 14, 24, 20, NEAR_MAGENTA)]
    return skin


# ---- changes to a TestSkin and the files around it, for the skin tool's tables ---------------------


def ini_keys(**sections):
    """A change setting skin.ini's keys: {section: {key: value}}."""
    def change(skin):
        for section, keys in sections.items():
            skin.ini[section].update(keys)
    return change


def moved(**positions):
    """A change putting buttons elsewhere, in the pictures' layout and in skin.ini: {name: (x, y)}."""
    def change(skin):
        for name, (x, y) in positions.items():
            skin.positions[name] = (x, y)
            b = button_table.BY_NAME[name]
            skin.ini["pos"][b.key_x], skin.ini["pos"][b.key_y] = str(x), str(y)
    return change


def without_ini(skin):
    skin.ini = None


def see_through_everywhere(skin):
    skin.bg_patches.append((0, 0) + skin.size + (MAGENTA,))


def ini_text(text):
    """skin.ini's bytes as an editor on Windows saves them."""
    return text.replace("\n", "\r\n").encode("ascii")


def read_picture(path):
    """(width, height, [(r, g, b), ...]) of a picture file, rows top first."""
    from PIL import Image
    with Image.open(path) as image:
        rgb = image.convert("RGB")
        return rgb.width, rgb.height, list(rgb.getdata())

# ---- screenshots ---------------------------------------------------------------------------------

class Shot:
    """A screenshot of rect [left, top, right, bottom] in screen pixels; pixel() takes screen
    coordinates."""

    def __init__(self, rect, data):
        self.rect = list(rect)
        self.width = rect[2] - rect[0]
        self.height = rect[3] - rect[1]
        self.data = data

    def __eq__(self, other):
        return isinstance(other, Shot) and self.rect == other.rect and self.data == other.data

    def pixel(self, x, y):
        if not (self.rect[0] <= x < self.rect[2] and self.rect[1] <= y < self.rect[3]):
            raise IndexError(f"({x}, {y}) is outside the screenshot {self.rect}")
        i = 3 * ((y - self.rect[1]) * self.width + (x - self.rect[0]))
        return tuple(self.data[i:i + 3])

    def pixels(self, rect):
        """{(x, y): colour} over rect, clipped to the shot."""
        left, top = max(rect[0], self.rect[0]), max(rect[1], self.rect[1])
        right, bottom = min(rect[2], self.rect[2]), min(rect[3], self.rect[3])
        return {(x, y): self.pixel(x, y) for y in range(top, bottom) for x in range(left, right)}

    def colours(self, rect):
        return set(self.pixels(rect).values())

    def save(self, path):
        with open(path, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (self.width, self.height) + self.data)


def colour_name(colour):
    """A readable name for the colours the test skins and the backdrop use."""
    names = {BG: "background", MAGENTA: "magenta", BACKDROP_COLOURS[0]: "backdrop",
             BACKDROP_COLOURS[1]: "backdrop"}
    for name in BUTTONS:
        names[NORMAL[name]] = name + " normal"
        names[PRESSED[name]] = name + " pressed"
    return f"{colour} {names[colour]}" if colour in names else str(colour)


def mismatches(shot, looks, rect=None):
    """Where the shot differs from looks(x, y) -> (colour, part): {part: [(x, y, wanted, got)]}."""
    found = {}
    for (x, y), got in shot.pixels(rect or shot.rect).items():
        wanted, part = looks(x, y)
        if got != wanted:
            found.setdefault(part, []).append((x, y, wanted, got))
    return found


def describe(found, examples=3):
    lines = []
    for part, wrong in found.items():
        shown = "; ".join(f"({x}, {y}) wanted {colour_name(w)}, got {colour_name(g)}"
                          for x, y, w, g in wrong[:examples])
        lines.append(f"{part}: {len(wrong)} pixels differ, e.g. {shown}")
    return "\n".join(lines)


def _parse_ppm(blob):
    fields, pos = [], 0
    while len(fields) < 4:
        while blob[pos:pos + 1].isspace():
            pos += 1
        if blob[pos:pos + 1] == b"#":
            pos = blob.index(b"\n", pos)
            continue
        end = pos
        while not blob[end:end + 1].isspace():
            end += 1
        fields.append(blob[pos:end])
        pos = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError("expected an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    data = blob[pos + 1:pos + 1 + 3 * width * height]
    if len(data) != 3 * width * height:
        raise ValueError("truncated PPM")
    return width, height, data


# ---- what a failure says about the bar ---------------------------------------------------------

# The desktops open now, each of any shell: a failure while one is open says what its bar reported
# and how it ended (describe_bars), so that no test has to.
_open_desktops = []


def watch(desk):
    """Joins desk, whose bar_notes() -> [line] describe its bar, to the desktops a failure describes."""
    _open_desktops.append(desk)


def unwatch(desk, exc):
    """Called first in desk's __exit__: an exception on its way out through it, while the bar is
    still as the failure left it, gets the notes there (a test's with-block)."""
    if exc is not None:
        _note(exc, desk)
    if desk in _open_desktops:
        _open_desktops.remove(desk)


def describe_bars(exc):
    """Adds to exc what each open desktop's bar reported and how it ended."""
    for desk in list(_open_desktops):
        _note(exc, desk)


def _note(exc, desk):
    if not isinstance(exc, Exception) or isinstance(exc, unittest.SkipTest):
        return
    described = exc.__dict__.setdefault("_brivel_described", [])
    if any(d is desk for d in described):
        return
    described.append(desk)
    try:
        lines = desk.bar_notes()
    except Exception as error:  # noqa: BLE001 - the failure itself must still be told
        lines = [f"(what the bar said could not be read: {error!r})"]
    exc.add_note("\n".join(["-- the bar --"] + lines))


def process_notes(process, name="brivel"):
    """How a program's process stands: not started, running, or its exit status."""
    if process is None:
        return [f"{name} was not started"]
    status = process.poll()
    if status is None:
        return [f"{name} still runs"]
    return [f"{name} ended with exit status {status}" + (f" (signal {-status})" if status < 0 else "")]


def text_note(what, text, most=4000):
    """`what`: the text, or that it is empty; its end when longer than `most` characters."""
    if text is None:
        return f"{what}: none"
    if not text.strip():
        return f"{what}: empty"
    if len(text) > most:
        text = "..." + text[-most:]
    return f"{what}:\n" + "\n".join("    " + line for line in text.rstrip("\n").split("\n"))


def read_text(path):
    """A file's text as far as it is written, or None when there is no file."""
    try:
        return pathlib.Path(path).read_bytes().decode("utf-8", "replace") if path else None
    except FileNotFoundError:
        return None


class _DescribingResult(unittest.TextTestResult):
    """unittest's own result, with each failure and error told what the open desktops' bars said."""

    def addError(self, test, err):
        describe_bars(err[1])
        super().addError(test, err)

    def addFailure(self, test, err):
        describe_bars(err[1])
        super().addFailure(test, err)

    def addSubTest(self, test, subtest, err):
        if err is not None:
            describe_bars(err[1])
        super().addSubTest(test, subtest, err)


def run_tests(names):
    """Runs unittest names as `python -m unittest -v` does, each failure told about the bars."""
    runner = unittest.TextTestRunner(verbosity=2, resultclass=_DescribingResult)
    unittest.main(module=None, argv=[sys.argv[0], *names], testRunner=runner)


# ---- the desktop ---------------------------------------------------------------------------------

def copy_exe(folder):
    """The usual program folder: `folder`/app with a copy of BRIVEL_EXE."""
    app = pathlib.Path(folder) / "app"
    app.mkdir()
    shutil.copy2(_env("BRIVEL_EXE"), app / "brivel.exe")
    return app


class Desktop:
    """One Wine session with a program folder `app`: what install(session folder) makes and
    returns, by default a copy of brivel.exe (copy_exe); with window_manager, under openbox."""

    def __init__(self, dpi=None, screen=(1024, 768), install=copy_exe, window_manager=False, display=None):
        """display: an X display of the caller's (winenv.Session), whose root shows no backdrop."""
        self.display = display
        self.dpi = dpi
        self.screen = screen
        self.install = install
        self.window_manager = window_manager
        self.manager = None
        self.session = None
        self.inspector = None
        self.process = None
        self.stderr_path = None
        self.app = None
        self._inspector_other = []

    def __enter__(self):
        inspector = pathlib.Path(_env("BRIVEL_INSPECTOR"))
        base = winenv.prepare_base(_env("BRIVEL_WINE_BASE"))
        self.session = winenv.Session(base, dpi=self.dpi, screen="%dx%dx24" % self.screen,
                                      display=self.display)
        self.session.__enter__()
        try:
            if self.window_manager:  # before Wine's first window, as on a desktop
                import xfocus  # it needs python3-xlib, which the tests without a manager do not
                self.manager = xfocus.WindowManager(self.session.display, self.session.env)
            self.app = self.install(self.session.dir)
            # The inspector starts first, so that Wine's own services are up before brivel: a
            # Wine program that starts them lends them its output pipes.
            # Its stderr, and that of the services it starts, goes to a file: what Wine says when
            # the inspector cannot start is kept.
            with open(self.session.dir / "inspector-stderr.txt", "wb") as err:
                self.inspector = self.session.spawn([inspector, "serve"], stdin=subprocess.PIPE, stderr=err)
            self._ask("window")
            # After Wine's desktop process is up: it clears the root window when it starts.
            if not self.display:
                self._set_backdrop()
        except BaseException:
            self.__exit__(*sys.exc_info())
            raise
        watch(self)
        return self

    def __exit__(self, *exc):
        unwatch(self, exc[1])
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=30)
        if self.inspector:
            try:
                self.inspector.stdin.close()
                self.inspector.wait(timeout=10)
            except (OSError, subprocess.TimeoutExpired):
                self.inspector.kill()
            self.inspector.stdout.close()
        if self.manager:
            self.manager.close()
        self.session.__exit__(*exc)
        return False

    def _set_backdrop(self):
        w, h = self.screen
        rows = [bytes(c for x in range(w) for c in backdrop(x, y)) for y in range(2 * BACKDROP_SQUARE)]
        picture = self.session.dir / "backdrop.ppm"
        with open(picture, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (w, h))
            for y in range(h):
                f.write(rows[y % (2 * BACKDROP_SQUARE)])
        # display sets the root's background and leaves; its exit status says nothing useful.
        self.x(["display", "-window", "root", picture], timeout=30, check=False)
        probe = [0, 0, 4 * BACKDROP_SQUARE, 4 * BACKDROP_SQUARE]
        wait_for(lambda: all(c == backdrop(*p) for p, c in self.screenshot(probe).pixels(probe).items()),
                 10, "the backdrop on the root window")

    # -- X -------------------------------------------------------------------------------------

    def x(self, args, timeout=30, check=True):
        result = self.session.x(args, timeout=timeout)
        if check and result.returncode != 0:
            raise RuntimeError(f"{args[0]} failed ({result.returncode}): {result.stderr.strip()}")
        return result

    def screenshot(self, rect=None):
        rect = list(rect or (0, 0) + tuple(self.screen))
        geometry = "%dx%d+%d+%d" % (rect[2] - rect[0], rect[3] - rect[1], rect[0], rect[1])
        blob = subprocess.run(["import", "-window", "root", "-crop", geometry, "+repage", "-depth", "8", "ppm:-"],
                              env=self.session.env, capture_output=True, check=True, timeout=30).stdout
        width, height, data = _parse_ppm(blob)
        if (width, height) != (rect[2] - rect[0], rect[3] - rect[1]):
            raise ValueError(f"screenshot of {rect} came back {width}x{height}")
        return Shot(rect, data)

    def stable_shot(self, rect=None, timeout=10):
        return stable_shot(self.screenshot, rect, timeout)

    def move(self, x, y):
        # Not xdotool's --sync: it can hang for seconds when the pointer is already there.
        if self.pointer() == (x, y):
            return
        self.x(["xdotool", "mousemove", x, y])
        tries = [0]

        def there():
            if self.pointer() == (x, y):
                return True
            # A move was once lost on a display just started, with Wine's processes starting beside
            # it: every half second, move again.
            tries[0] += 1
            if tries[0] % 10 == 0:
                self.x(["xdotool", "mousemove", x, y])
            return False
        wait_for(there, 10, f"the pointer to reach ({x}, {y})")

    def pointer(self):
        out = self.x(["xdotool", "getmouselocation", "--shell"]).stdout
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["X"]), int(values["Y"])

    def click(self, x, y, button=1, repeat=1, delay_ms=80):
        self.move(x, y)
        self.x(["xdotool", "click", "--repeat", repeat, "--delay", delay_ms, button])

    def double_click(self, x, y, button=1):
        self.click(x, y, button, repeat=2)

    def press(self, x, y, button=1):
        self.move(x, y)
        self.x(["xdotool", "mousedown", button])

    def release(self, button=1):
        self.x(["xdotool", "mouseup", button])

    # -- Win32, through the inspector ------------------------------------------------------------

    def _ask(self, command):
        if self.inspector.poll() is not None:
            raise RuntimeError(f"the inspector ended with {self.inspector.returncode}: "
                               f"{self._inspector_said()}")
        self.inspector.stdin.write((command + "\n").encode())
        self.inspector.stdin.flush()
        lines = []
        while True:
            line = self.inspector.stdout.readline()
            if not line:
                self.inspector.wait(timeout=30)
                raise RuntimeError(f"the inspector ended with {self.inspector.returncode} while answering "
                                   f"{command!r}: {self._inspector_said()}")
            line = line.decode("utf-8", "replace").strip()
            if line == ".":
                return lines
            # Wine's services, started with the inspector, may write to the pipe they were lent;
            # the inspector's own answers are one JSON object a line.
            if line.startswith("{"):
                lines.append(json.loads(line))
            else:
                self._inspector_other = (self._inspector_other + [line])[-20:]

    def _inspector_said(self):
        return "\n".join([text_note("its stderr", read_text(self.session.dir / "inspector-stderr.txt")),
                          text_note("the rest of its stdout", "\n".join(self._inspector_other)),
                          self.session_note()])

    def windows(self):
        """Every top-level brivelForm window, shown or not, with its descendants in "children"."""
        return self._ask("window")

    def dialogs(self):
        """Visible top-level dialogs, with their controls in "children"."""
        return self._ask("dialogs")

    def press_ok(self):
        """Presses OK on every visible dialog; returns how many."""
        return self._ask("press-ok")[0]["pressed"]

    # -- brivel ---------------------------------------------------------------------------------

    def start(self, exe=None):
        """Starts brivel (by default the copy in `app`; or a Windows path such as X:\\brivel.exe)."""
        # What Wine says on the way (a program it cannot load, a crash) goes to a file of its own.
        runs = len(list(self.session.dir.glob("brivel-stderr-*")))
        self.stderr_path = self.session.dir / f"brivel-stderr-{runs}.txt"
        # Its stdout too: Wine's start.exe, which a 32-bit `wine` puts between it and brivel, says
        # there why it could not start the program.
        with open(self.stderr_path, "wb") as err:
            self.process = self.session.spawn([exe or self.app / "brivel.exe"], stdin=subprocess.DEVNULL,
                                              stdout=err, stderr=err)
        return self.process

    def stderr(self):
        """What brivel's process (Wine, for it) wrote to stderr and stdout so far."""
        return read_text(self.stderr_path)

    def bar_notes(self):
        """What a failure says about the bar: how its process stands, the report boxes that show
        (their titles and texts), and what its process wrote to stderr."""
        lines = process_notes(self.process)
        if self.process is None:
            return lines
        try:
            boxes = [f"{d['text']!r}: " + "; ".join(repr(c["text"]) for c in d["children"]
                                                    if c["class"] == "Static" and c["text"])
                     for d in self.dialogs()]
            lines.append("its report boxes: " + " | ".join(boxes) if boxes else "no report box shows")
        except (RuntimeError, OSError) as error:
            lines.append(f"its report boxes cannot be seen: {error}")
        lines.append(text_note("its stderr", self.stderr()))
        lines.append(self.session_note())
        return lines

    def session_note(self):
        """Which processes of the Wine session run: without Wine's desktop process (explorer.exe) no
        X client may be left on the display, and a program that needs the desktop starts another."""
        names = sorted(line.split("\0")[0].split("\\")[-1].split("/")[-1]
                       for line in self.session.processes().values())
        return "the Wine session's processes: " + (", ".join(names) if names else "none")

    def running(self):
        return self.process is not None and self.process.poll() is None

    def bar(self):
        """The shown bar window, or None; fails if there is more than one."""
        shown = [w for w in self.windows() if w["visible"]]
        if len(shown) > 1:
            raise AssertionError(f"{len(shown)} bar windows are shown")
        return shown[0] if shown else None

    def wait_bar(self, timeout=30):
        def shown():
            if not self.running():
                raise AssertionError(f"brivel ended with {self.process.returncode} before showing its bar")
            bar = self.bar()
            if not bar:
                for dialog in self.dialogs():
                    texts = [c["text"] for c in dialog["children"] if c["class"] == "Static" and c["text"]]
                    raise AssertionError(f"brivel reports instead of showing its bar: {dialog['text']}: {texts}")
            return bar
        return wait_for(shown, timeout, "the bar window to show")

    def wait_dialog(self, timeout=30):
        def shown():
            dialogs = self.dialogs()
            if not dialogs and not self.running():
                raise AssertionError(f"brivel ended with {self.process.returncode} without a dialog")
            return dialogs
        dialogs = wait_for(shown, timeout, "a dialog")
        if len(dialogs) != 1:
            raise AssertionError(f"{len(dialogs)} dialogs are shown")
        return dialogs[0]

    def wait_exit(self, timeout=30):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"brivel still runs {timeout} s later") from None


def children(window, cls, parent=None):
    """The window's descendants of class cls (directly under `parent`'s hwnd when given)."""
    return [c for c in window["children"]
            if c["class"] == cls and (parent is None or c["parent"] == parent)]


def buttons(window):
    """The button containers."""
    return children(window, "brivelPictureBox", window["hwnd"])


# ---- CTest discovery -------------------------------------------------------------------------

def list_tests(folder):
    """Prints one unittest name per line for CTest: a test class that shares one desktop between
    its methods (shared_desktop = True) is one entry, otherwise each method is."""
    sys.path.insert(0, str(folder))
    loader = unittest.TestLoader()
    names = []

    def walk(suite):
        for item in suite:
            if isinstance(item, unittest.TestSuite):
                walk(item)
            elif type(item).__name__ == "_FailedTest":
                raise SystemExit(f"cannot load {item.id()}")
            else:
                cls = type(item)
                name = f"{cls.__module__}.{cls.__name__}"
                if not getattr(cls, "shared_desktop", False):
                    name += "." + item._testMethodName
                if name not in names:
                    names.append(name)
    walk(loader.discover(str(folder), pattern="test_*.py", top_level_dir=str(folder)))
    print("\n".join(names))

class OnDesk:
    """What a driver hands straight to its desktop (self.desk): the bar's run and the pointer."""

    def start(self):
        self.desk.start()

    def running(self):
        return self.desk.running()

    def wait_exit(self, timeout=30):
        return self.desk.wait_exit(timeout)

    def move(self, x, y):
        self.desk.move(x, y)

    def press(self, x, y, button=1):
        self.desk.press(x, y, button)

    def release(self, button=1):
        self.desk.release(button)

    def click(self, x, y, button=1):
        self.desk.click(x, y, button)

    def double_click(self, x, y):
        self.desk.double_click(x, y)


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "list":
        list_tests(pathlib.Path(sys.argv[2]).resolve())
    elif len(sys.argv) >= 3 and sys.argv[1] == "run":
        # The tests' folder first, as `python -m unittest` run there would have it; and the tests'
        # own e2e module, not this __main__, whose desktops are the ones open.
        sys.path.insert(0, os.getcwd())
        import e2e  # noqa: E402
        e2e.run_tests(sys.argv[2:])
    else:
        sys.exit("usage: e2e.py list <folder of test_*.py> | e2e.py run <test name>...")


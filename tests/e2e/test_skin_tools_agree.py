"""The two brivel-skins on the same skins: the Windows tool under Wine and the Linux tool, both given
the skin's folder, print the same lines, paths aside, and end with the same exit status, for check
and for preview; and their previews are the same picture. The skins: good colour-key and alpha
ones, the shipped ones, bitmaps of many kinds, and skins broken in many ways. The two are compared
with each other, not with fixed wording, so that the table holds whatever the tool says.

Needs BRIVEL_LINUX_SKIN: the linux preset's build/linux/brivel-skin (./test.sh builds it first)."""
import os
import pathlib
import struct
import subprocess
import sys
import tempfile
import unittest
from typing import Callable, NamedTuple, Optional

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import bmpkinds  # noqa: E402
import e2e  # noqa: E402
import pngkinds  # noqa: E402

SOURCE = pathlib.Path(__file__).resolve().parents[2]
CALL_S = 30  # seconds a tool or reg call may take


def linux_tool():
    path = pathlib.Path(os.environ.get("BRIVEL_LINUX_SKIN", ""))
    if not os.environ.get("BRIVEL_LINUX_SKIN"):
        raise AssertionError("BRIVEL_LINUX_SKIN is not set (run the end-to-end tests through CTest)")
    if not path.is_file():
        raise AssertionError(f"{path} is missing: it is the Linux brivel-skin, which the linux preset "
                             "builds (cmake --preset linux && cmake --build --preset linux; ./test.sh "
                             "does so first)")
    return path


def windows_tool():
    if not os.environ.get("BRIVEL_SKIN"):
        raise AssertionError("BRIVEL_SKIN is not set (run the end-to-end tests through CTest)")
    return pathlib.Path(os.environ["BRIVEL_SKIN"])


# ---- the skins -----------------------------------------------------------------------------------

class Case(NamedTuple):
    change: Optional[Callable] = None  # change(skin) before the skin is written
    # Then: file name -> bytes to write, a list of colours for a strip (one a column), a function of
    # the file's bytes giving new ones, or None to delete.
    files: dict = {}
    folder: Optional[pathlib.Path] = None  # a folder of the repository instead of a skin of the case's own
    missing: bool = False  # the tools are given a folder that is not there


def both(*changes):
    def change(skin):
        for c in changes:
            c(skin)
    return change


def glass_alpha(x, y):
    return 0 if (x < 3 or x >= 197) and (y < 3 or y >= 25) else 128 if y < 14 else 255


def glass(skin):
    """A half-transparent bar with see-through corners: an alpha skin."""
    skin.bg_alpha = glass_alpha


class AsPng(NamedTuple):
    """The BMP of the same name written as a PNG of `kind` (pngkinds.KINDS) in its place, with
    alpha(x, y) when given."""
    kind: str
    alpha: Optional[Callable] = None


def damaged_png(width, damage):
    """The bytes of a PNG `width` x 20 (28 for the background's 200) with a damage of pngkinds."""
    return pngkinds.damaged(width, 28 if width == 200 else 20, lambda x, y: (*e2e.BG, 255), damage)[0]


def pngs(**kinds):
    return {f"{name}.png": AsPng(kind) for name, kind in kinds.items()}


def pink_fringes(skin):
    near = (230, 20, 230)
    skin.bg_patches += [(0, 0, 4, 4, near), (0, 0, 3, 3, e2e.MAGENTA), (10, 6, 14, 8, near),
                        (10, 6, 12, 8, e2e.MAGENTA)]
    skin.button_patches["play"] += [(0, 0, 5, 5, (200, 60, 250)), (0, 0, 4, 4, e2e.MAGENTA)]
    skin.button_patches["stop"].append((0, 0, 4, 4, e2e.MAGENTA))


def shadow_tail(skin):
    """A blurred shadow's faded tail, alpha 6, in the bottom rows of an alpha skin's bar."""
    alpha = skin.bg_alpha
    skin.bg_alpha = lambda x, y: 6 if alpha(x, y) and y >= 20 else alpha(x, y)


def flattened_onto_key(skin):
    """Strips without alpha whose edges were blended onto magenta."""
    rim = tuple(round(c + (k - c) / 2) for c, k in zip(e2e.NORMAL["stop"], e2e.MAGENTA))
    skin.button_patches["stop"] += [(0, 0, 4, 4, rim), (0, 0, 3, 3, e2e.MAGENTA)]
    skin.button_patches["play"].append((0, 0, 2, 2, (250, 4, 250)))


def corners(colour):
    """The background's corners painted `colour`, as an export leaves see-through parts it flattens."""
    return lambda skin: skin.bg_patches.extend((x, y, x + 3, y + 3, colour)
                                               for x in (0, 197) for y in (0, 25))


black_corners = corners((0, 0, 0))


def kinds(skin):
    skin.kinds = {"bg": "rle8", "prev": "pal4", "pause": "core24", "stop": "rgb32-fields-v5", "play": "pal1",
                  "next": "rgb24-top-down"}


def strip_with_alpha(width, pixel):
    """A 32-bit strip, 20 rows, with a Windows 5 header and an alpha mask; pixel(x, y) -> (r, g, b, a)."""
    height = 20
    rows = b"".join(bytes((b, g, r, a)) for y in reversed(range(height)) for x in range(width)
                    for r, g, b, a in [pixel(x, y)])
    header = struct.pack("<IiiHHIIiiII", 124, width, height, 1, 32, 3, len(rows), 2835, 2835, 0, 0)
    header += struct.pack("<IIIII", 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 0x73524742) + bytes(64)
    return struct.pack("<2sIHHI", b"BM", 14 + 124 + len(rows), 0, 0, 14 + 124) + header + rows


def damaged(damage, button):
    """A strip of `button` drawn by the bars although `damage` is in it."""
    def make(_):
        with tempfile.TemporaryDirectory() as folder:
            path = pathlib.Path(folder) / "strip.bmp"
            # A black row, which the table's damage stores past the colour table.
            bmpkinds.write_damaged(path, 48, 20, lambda x, y: bmpkinds.BLACK if y == 19 else
                                   e2e.NORMAL[button] if x < 24 else e2e.PRESSED[button], damage)
            return path.read_bytes()
    return make


def wrong_size_and_trailing_bytes(data):
    return data[:2] + struct.pack("<I", 12345) + data[6:] + b"\0" * 37


ODD = [e2e.NORMAL["prev"]] * 12 + [(250, 250, 0)] + [e2e.PRESSED["prev"]] * 12
DARK = (1, 2, 3)

CASES = {
    "a_colour_key_skin": Case(),
    "an_alpha_skin": Case(both(glass, lambda skin: skin.button_patches["stop"].append(
        (0, 0, 4, 4, e2e.MAGENTA)))),
    "the_default_skin": Case(folder=SOURCE / "skins" / "default"),
    "the_trio_skin": Case(folder=SOURCE / "skins" / "trio"),
    "the_glass_skin": Case(folder=SOURCE / "skins" / "glass"),
    "bitmaps_of_many_kinds": Case(kinds),
    "bitmaps_with_a_wrong_size_and_bytes_after_the_pixels": Case(files={
        "bg.bmp": wrong_size_and_trailing_bytes, "play.bmp": wrong_size_and_trailing_bytes}),
    "missing_files": Case(files={"bg.bmp": None, "stop.bmp": None}),
    "damaged_bitmaps_the_bars_draw_anyway": Case(files={
        f"{button}.bmp": damaged(damage, button)
        for button, damage in zip(e2e.BUTTONS, bmpkinds.DAMAGES)}),
    "broken_files": Case(files={"pause.bmp": b"just some text\r\n", "next.bmp": b"BM\x01\x02",
                                "prev.bmp": lambda data: data[:-100], "play.bmp": b""}),
    "bad_numbers": Case(e2e.ini_keys(pos={"prevX": "abc", "nextX": "1e400", "stopY": "", "playX": " 12 "},
                                 ops={"handle": "99999"})),
    "a_hidden_position_out_of_range": Case(e2e.ini_keys(ops={"handle": "-2184"})),
    "fractions_and_negative_positions": Case(e2e.ini_keys(pos={"prevX": "7.5", "prevY": "-3", "nextX": "1e2"})),
    "no_skin_ini": Case(e2e.without_ini),
    "misspelt_misplaced_and_doubled_keys": Case(files={"skin.ini": e2e.ini_text(
        "stray=1\n[pos]\n; a note\n#d=1\n=5\n  \nprevX=8\nprevY=4\npasueX=44\npauseY=4\nstopX=80\n"
        "stopY=4\nplayX=116\nplayY=4\nnextX=152\nnextY=4\nx=5\nprevX=9\nflag\n[opts]\nhandle=2\n[POS]\n"
        "nextY=1\n[ops]\nhandle=4\n[gen]\nskin=t\n")}),
    "an_empty_skin_ini": Case(files={"skin.ini": b""}),
    "an_odd_strip_and_buttons_off_the_bar_or_over_each_other": Case(
        e2e.moved(stop=(60, 4), play=(-40, 4), next=(190, 4)), files={"prev.bmp": ODD}),
    "frames_that_cannot_be_seen_or_do_not_change": Case(e2e.see_through_everywhere, files={
        "pause.bmp": [DARK] * 48, "stop.bmp": [e2e.MAGENTA] * 24 + [DARK] * 24,
        "play.bmp": [DARK] * 24 + [e2e.MAGENTA] * 24}),
    "pink_fringes_and_see_through_button_pixels": Case(pink_fringes),
    "a_strip_with_alpha_in_a_colour_key_skin": Case(files={"play.bmp": strip_with_alpha(
        48, lambda x, y: (*e2e.NORMAL["play"], 255 - x) if x < 24 else (*e2e.PRESSED["play"], 255))}),
    "an_alpha_skin_with_an_odd_and_a_see_through_strip": Case(glass, files={
        "prev.bmp": ODD, "stop.bmp": [e2e.MAGENTA] * 48}),
    "export_slips_of_an_alpha_skin": Case(both(glass, shadow_tail, flattened_onto_key), files={
        "pause.bmp": strip_with_alpha(48, lambda x, y: (*(c * (16 + 12 * y) // 255 for c in (
            e2e.NORMAL if x < 24 else e2e.PRESSED)["pause"]), 16 + 12 * y)),
        "next.bmp": strip_with_alpha(48, lambda x, y: (*(e2e.NORMAL if x < 24 else e2e.PRESSED)["next"], 0)),
        "prev.png": b"\x89PNG\r\n\x1a\n"}),
    "transparency_flattened_to_black": Case(black_corners),
    "transparency_flattened_onto_white_in_a_palette_png": Case(corners((255, 255, 255)),
                                                               files=pngs(bg="pal8")),
    "a_handle_of_0": Case(e2e.ini_keys(ops={"handle": "0"})),
    "a_handle_as_tall_as_the_bar": Case(e2e.ini_keys(ops={"handle": "28"})),
    "a_folder_that_is_not_there": Case(missing=True),
    "pngs_of_many_kinds": Case(pink_fringes, files=pngs(
        bg="rgb16", prev="pal2", pause="rgba16", stop="pal4-interlaced", play="pal8", next="rgba8-gamma")),
    "an_alpha_skin_of_pngs": Case(files={"bg.png": AsPng("rgba8", glass_alpha),
                                         **pngs(play="rgb8", stop="pal4")}),
    "a_png_beside_each_bmp": Case(files={"bg.png": b"not read", "play.png": b"not read either"}),
    "damaged_pngs": Case(files={
        "bg.bmp": None, "bg.png": damaged_png(200, "bad-data"),
        "next.bmp": None, "next.png": damaged_png(48, "not-enough-data"),
        "stop.bmp": None, "stop.png": damaged_png(48, "cut-short")}),
}


def write_case(case, folder):
    skin = e2e.TestSkin()
    if case.change:
        case.change(skin)
    folder = skin.write(folder)
    for name, content in case.files.items():
        path = folder / name
        if content is None:
            path.unlink()
        elif isinstance(content, AsPng):
            bmp = path.with_suffix(".bmp")
            width, height, pixels = e2e.read_picture(bmp)
            bmp.unlink()
            alpha = content.alpha or (lambda x, y: 255)
            pngkinds.write(path, width, height, lambda x, y: (*pixels[y * width + x], alpha(x, y)),
                           content.kind)
        elif isinstance(content, list):
            e2e.write_bmp(path, len(content), 20, lambda x, y: content[x])
        elif callable(content):
            path.write_bytes(content(path.read_bytes()))
        else:
            path.write_bytes(content)
    return folder


# ---- the two tools -------------------------------------------------------------------------------

class Agree(unittest.TestCase):
    """One Wine session for the whole table; the Linux tool beside it, in places of its own."""
    shared_desktop = True
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        cls.linux = linux_tool()
        cls.session = cls.enterClassContext(e2e.Desktop()).session
        # Where a strip does not reach, a button shows the system's button face on Windows (245,
        # 245, 245 under Wine's own theme) and Windows' default one, 240, 240, 240, on Linux. Given
        # the same colour, the tools must draw the same.
        # Each Wine call takes about a second: a far shorter deadline than CTest's for the whole test,
        # so that one that hangs fails here, with the session's notes, instead of being killed mute.
        face = cls.session.run(["reg", "add", r"HKCU\Control Panel\Colors", "/v", "ButtonFace", "/t",
                                "REG_SZ", "/d", "240 240 240", "/f"], timeout=CALL_S)
        if face.returncode != 0:
            raise RuntimeError(f"reg add ButtonFace failed: {face.stderr}")
        home = cls.session.dir / "linux"
        # HOME and every XDG place inside the run, as for the Linux tests: the machine's own brivel
        # is never seen.
        cls.linux_env = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "DISPLAY"))}
        cls.linux_env.update(HOME=str(home / "home"), XDG_CONFIG_HOME=str(home / "config"),
                             XDG_CONFIG_DIRS=str(home / "xdg"), XDG_DATA_HOME=str(home / "data"),
                             XDG_DATA_DIRS=str(home / "share"))

    def windows(self, *args):
        result = self.session.run([windows_tool(), *args], timeout=CALL_S)
        return result.returncode, result.stdout.splitlines()

    def on_linux(self, *args):
        result = subprocess.run([self.linux, *map(str, args)], env=self.linux_env, capture_output=True,
                                text=True, timeout=60)
        return result.returncode, result.stdout.splitlines()

    def both(self, folder, command, out=None):
        """(status, lines) of the Windows tool and of the Linux tool, each line with the skin's folder
        written {skin} and the picture {out}, and the separator after them as '/'. The Windows tool
        writes the picture as out.win.<ext>, the Linux tool as out.linux.<ext>."""
        runs = []
        for kind, run, path, separator in (("win", self.windows, e2e.windows_path, "\\"),
                                           ("linux", self.on_linux, lambda p: str(p.resolve()), "/")):
            args = [command, path(folder)]
            names = {args[1]: "{skin}"}
            if out:
                args.append(path(out.with_suffix(f".{kind}{out.suffix}")))
                names[args[2]] = "{out}"
            status, lines = run(*args)
            for given in sorted(names, key=len, reverse=True):
                lines = [line.replace(given + separator, names[given] + "/").replace(given, names[given])
                         for line in lines]
            runs.append((status, lines))
        return runs

    def agree(self, name, case):
        if case.folder:
            folder = case.folder
        elif case.missing:
            folder = self.session.dir / name / "nosuch"
        else:
            folder = write_case(case, self.session.dir / name / "t")
        windows, linux = self.both(folder, "check")
        self.assertEqual(linux, windows, "check: the Linux tool (first) and the Windows tool (second) differ")

        out = self.session.dir / f"{name}.png"
        windows_preview, linux_preview = self.both(folder, "preview", out)
        self.assertEqual(linux_preview, windows_preview,
                         "preview: the Linux tool (first) and the Windows tool (second) differ")
        self.assertEqual(windows_preview[0], windows[0], "preview's exit status is check's")
        pictures = [out.with_suffix(".win.png"), out.with_suffix(".linux.png")]
        if windows[0] == 0:
            win_picture, linux_picture = (e2e.read_picture(p) for p in pictures)
            self.assertEqual(linux_picture[:2], win_picture[:2], "the previews' sizes")
            wrong = [i for i, (a, b) in enumerate(zip(linux_picture[2], win_picture[2])) if a != b]
            width = win_picture[0]
            self.assertFalse(wrong, f"the previews differ in {len(wrong)} pixels, e.g. " + ", ".join(
                f"({i % width}, {i // width}) Linux {linux_picture[2][i]}, Windows {win_picture[2][i]}"
                for i in wrong[:5]))
        else:
            self.assertEqual([p.exists() for p in pictures], [False, False], "a refused skin draws nothing")

    def test_a_bmp_preview_is_the_same_picture(self):
        # 201 pixels wide: each row of the BMP padded by 1 byte.
        folder = e2e.TestSkin(size=(201, 28)).write(self.session.dir / "bmp" / "t")
        out = self.session.dir / "wide.bmp"
        windows, linux = self.both(folder, "preview", out)
        self.assertEqual(linux, windows)
        self.assertEqual(windows[0], 0, windows)
        win_picture, linux_picture = (e2e.read_picture(out.with_suffix(s)) for s in (".win.bmp", ".linux.bmp"))
        self.assertEqual(win_picture[:2], (201, 6 * (28 + 4) + 4))
        self.assertEqual(linux_picture, win_picture)


def _add(name, case):
    setattr(Agree, "test_" + name, lambda self: self.agree(name, case))


for _name, _case in CASES.items():
    _add(_name, _case)


if __name__ == "__main__":
    unittest.main()

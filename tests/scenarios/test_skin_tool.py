"""brivel-skin, the skin author's tool, on every shell (the same program, src/skin, built for each):
`check` on a table of broken skins against the exact lines it prints and its exit status; its
command line and exit statuses; what `preview` draws, in PNG and BMP, of a colour-key and an alpha
skin; and the shipped skins, clean, with their pictures in docs/ current. The driver runs the
shell's tool (skin_tool), paths spelt as the shell spells them. (The preview against screenshots
of the bar showing the same skin is test_skin_preview.py; what one shell's tool alone does, its
names beyond ASCII and its places, stays in the shell's folder.)"""
import pathlib
import struct
import unittest
from typing import Callable, NamedTuple, Optional

import shell
from shell import e2e
import skin_lines  # tests/support, as e2e is
from skin_lines import (ALPHA, DARK_DESKTOP, GAP, GAP_COLOUR, KEYED, LIGHT_DESKTOP, PREVIEW_HEIGHT, RECTANGLE,
                        checker, read)

Driver = shell.driver()
SOURCE = pathlib.Path(__file__).resolve().parents[2]
ALPHA_SKINS = {"glass"}  # the shipped skins drawn with per-pixel alpha


def strip(path, colours):
    """A sprite strip of one row of colours per column, 20 rows tall."""
    e2e.write_bmp(path, len(colours), 20, lambda x, y: colours[x])


def bmp_with_alpha(width, height, pixel):
    """A 32-bit bottom-up BMP with a Windows 5 header and an alpha mask; pixel(x, y) -> (r, g, b, a),
    y = 0 the top row."""
    rows = b"".join(bytes((b, g, r, a)) for y in reversed(range(height)) for x in range(width)
                    for r, g, b, a in [pixel(x, y)])
    header = struct.pack("<IiiHHIIiiII", 124, width, height, 1, 32, 3, len(rows), 2835, 2835, 0, 0)
    header += struct.pack("<IIIII", 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 0x73524742) + bytes(64)
    return struct.pack("<2sIHHI", b"BM", 14 + 124 + len(rows), 0, 0, 14 + 124) + header + rows


# ---- check: the table ------------------------------------------------------------------------

class Case(NamedTuple):
    # The lines check prints, {skin} standing for the skin folder's path and {ini} for its skin.ini's
    # (skin_lines.spelt).
    lines: list
    status: int
    change: Optional[Callable] = None  # change(skin) before the skin is written
    # Then: file name -> bytes to write, a list of colours for a strip (one a column), or None to delete.
    files: dict = {}
    folder: str = "t"  # the folder check is given, under the case's own


def blend(colour, fraction):
    """colour blended towards the key, as an editor's soft brush or a resize leaves an edge."""
    return tuple(round(c + (k - c) * fraction) for c, k in zip(colour, e2e.MAGENTA))


def with_twice(lines, twice):
    """read()'s lines with the @2x pictures {button: what check says of it} told after their pictures."""
    def told(line):
        for name, size in twice.items():
            if f"/{name}.bmp:" in line:
                return line + f"; its @2x, {name}@2x.bmp: {size}, two frames of 48 x 40"
        return line
    return [told(line) for line in lines]


RIM_45 = blend(e2e.BG, 0.45)                # (131, 33, 181)
RIM_60 = blend(e2e.NORMAL["play"], 0.6)     # (241, 80, 169)


def pink_fringes(skin):
    # Magenta in the background's top-left corner with a rim blended 45 % towards it; the same
    # under the prev button, which hides them; and a rim blended 60 % in a corner of the play
    # button's normal frame.
    skin.bg_patches += [(0, 0, 4, 4, RIM_45), (0, 0, 3, 3, e2e.MAGENTA), (10, 6, 14, 8, RIM_45),
                        (10, 6, 12, 8, e2e.MAGENTA)]
    skin.button_patches["play"] += [(0, 0, 5, 5, RIM_60), (0, 0, 4, 4, e2e.MAGENTA)]


def key_slip(skin):
    # The background's corner in the key as colour reduction writes it.
    skin.bg_patches.append((0, 0, 3, 3, (254, 0, 254)))


OUTLINE = (20, 22, 26)


def frame(width, face):
    """Columns of a drawn button 20 rows tall: an outline with cut corners painted in the bar's
    colour around its face, a glyph bar in the middle; one list of colours a row."""
    def colour(x, y):
        corner = min(x, width - 1 - x) + min(y, 19 - y) < 2
        if corner:
            return e2e.BG
        if x in (0, width - 1) or y in (0, 19):
            return OUTLINE
        return (250, 250, 250) if abs(2 * x + 1 - width) < 4 and 5 <= y < 15 else face
    return [[colour(x, y) for x in range(width)] for y in range(20)]


def strip_of(*frames):
    """The bytes of a BMP of frames side by side."""
    from io import BytesIO
    from PIL import Image
    rows = [sum((f[y] for f in frames), []) for y in range(20)]
    image = Image.new("RGB", (len(rows[0]), 20))
    image.putdata([colour for row in rows for colour in row])
    out = BytesIO()
    image.save(out, "BMP")
    return out.getvalue()


def pink(count, at, colour, percent, beside):
    def rgb(c):
        return "(" + ",".join(map(str, c)) + ")"
    return (f"{count} pixels beside see-through ones are tinted towards magenta (the first at {at}, {rgb(colour)}, "
            f"lies {percent} % of the way from {rgb(beside)} beside it to the key): they show as a pink fringe; "
            "blend edges towards the bar's own colours, not towards magenta")


def overlaps(*pairs):
    return [f"warning: {{ini}}, section [pos]: the {a} button at {pa}, 24 x 20 pixels, and the {b} button "
            f"at {pb}, 24 x 20 pixels, overlap: {b} is drawn over {a}" for a, pa, b, pb in pairs]


def type_mismatch(section, key, value):
    return f'error: Type mismatch in {{ini}}, section [{section}], key {key} = "{value}": not a number.'


def holes(file, count, at):
    return (f"warning: {{skin}}/{file}: {count} see-through pixels of the button lie over solid background "
            f"(the first at {at}): the desktop shows through the bar there; make it an alpha skin (32-bit "
            "pictures with alpha, bg.bmp among them), or paint the background into the strip")


def glass_bar(x, y):
    """A 200 x 28 bar of half-transparent glass with see-through corners, for alpha skins."""
    corner = (x < 3 or x >= 197) and (y < 3 or y >= 25)
    return (0, 0, 0, 0) if corner else (*e2e.BG, 128 if y < 14 else 255)


def shadowed_glass(x, y):
    """glass_bar with a blurred shadow's faded tail in its bottom rows: alpha 6 there."""
    r, g, b, a = glass_bar(x, y)
    return (r, g, b, 6 if a and y >= 20 else a)


def premultiplied_strip(x, y):
    """The pause strip, each row's colour multiplied by its alpha, which fades upwards."""
    a = 16 + 12 * y
    return (*(c * a // 255 for c in (e2e.NORMAL["pause"] if x < 24 else e2e.PRESSED["pause"])), a)


def flattened_onto_key(skin):
    # Strips saved without alpha after their edges were blended onto magenta: a rim half-way to the
    # key round stop's see-through corner, and play's corner in the key as colour reduction writes it.
    skin.button_patches["stop"] += [(0, 0, 4, 4, blend(e2e.NORMAL["stop"], 0.5)), (0, 0, 3, 3, e2e.MAGENTA)]
    skin.button_patches["play"].append((0, 0, 2, 2, (250, 4, 250)))


# An odd strip: the left 12 columns normal, one in the middle, the right 12 pressed.
ODD = [e2e.NORMAL["prev"]] * 12 + [(250, 250, 0)] + [e2e.PRESSED["prev"]] * 12
DARK = (1, 2, 3)

AT_1_1 = {name: (1, 1) for name in e2e.BUTTONS}

CASES = {
    "a_good_skin_says_what_it_read": Case([KEYED, *read(), RECTANGLE], 0),
    "broken_bitmaps_are_each_reported_as_the_bar_reports_them": Case([
        "error: File not found: {skin}/bg.bmp",
        'error: Invalid picture: {skin}/pause.bmp: it is not a BMP file (no "BM" at its start)',
        "error: Invalid picture: {skin}/next.bmp: the file is only 4 bytes long",
    ], 1, files={"bg.bmp": None, "pause.bmp": b"just some text\r\n", "next.bmp": b"BM\x01\x02"}),
    "bad_numbers_are_each_reported_as_the_bar_reports_them": Case([
        KEYED,
        type_mismatch("pos", "prevX", "abc"),
        'error: Overflow in {ini}, section [pos], key nextX = "1e400": the number is too large.',
        type_mismatch("pos", "stopY", ""),
        'error: Overflow in {ini}, section [ops], key handle = "99999": 1499985 twips is outside '
        "-32768..32767.",
        RECTANGLE,
    ], 1, e2e.ini_keys(pos={"prevX": "abc", "nextX": "1e400", "stopY": ""}, ops={"handle": "99999"})),
    # -2184 px is -32760 twips; less the bar's 420 it does not fit.
    "a_hidden_position_that_overflows": Case([
        KEYED,
        "error: {ini}: Overflow: the hidden position (handle -32760 twips minus bar height 420 twips) is "
        "outside -32768..32767.",
        RECTANGLE,
    ], 1, e2e.ini_keys(ops={"handle": "-2184"})),
    # The bar's words: it stops at the first file it reads from the folder.
    "a_folder_that_is_not_there": Case(["error: File not found: {skin}/bg.bmp"], 1, folder="nosuch"),
    "a_comment_after_a_number_is_part_of_it": Case([
        KEYED,
        type_mismatch("pos", "prevX", "8 ; e2e.moved") + ' Comments go on a line of their own: the bar reads '
        '"; e2e.moved" as part of the value.',
        RECTANGLE,
    ], 1, e2e.ini_keys(pos={"prevX": "8 ; e2e.moved"})),
    "comments_on_their_own_lines_are_fine": Case([KEYED, *read(), RECTANGLE], 0, files={"skin.ini": e2e.ini_text(
        "; e2e.moved from prevX=23\n[pos]\nprevX=8\nprevY=4\npauseX=44\npauseY=4\nstopX=80\nstopY=4\nplayX=116\n"
        "playY=4\nnextX=152\nnextY=4\n# rows left on screen\n[ops]\nhandle=4\n")}),
    "no_skin_ini_is_one_line": Case([
        KEYED, *read(AT_1_1, handle_rows=1),
        "warning: {ini}: no such file, so every key reads 1: each button sits at (1, 1) and the handle is "
        "1 pixel",
        RECTANGLE,
    ], 0, e2e.without_ini),
    # One line a slip: the misspelt pauseX says what pauseX reads as, and the overlap its default
    # position makes goes unsaid.
    "keys_the_bar_never_reads_or_misses": Case([
        KEYED, *read({"pause": (1, 4)}),
        "warning: {ini}, section [pos], key prevX: appears 2 times; the bar reads the first",
        "warning: {ini}, section [pos], key pasueX: the bar never reads this key (did you mean pauseX?): pauseX "
        "is missing, so it reads 1",
        "warning: {ini}, section [pos], key x: the bar never reads this key (it reads x from settings.ini, "
        "not from the skin)",
        "warning: {ini}, section [opts]: the bar never reads this section (did you mean [ops]?)",
        RECTANGLE,
    ], 0, files={"skin.ini": e2e.ini_text(
        "[pos]\nprevX=8\nprevY=4\npasueX=44\npauseY=4\nstopX=80\nstopY=4\nplayX=116\nplayY=4\n"
        "nextX=152\nnextY=4\nx=5\nprevX=9\n[opts]\nhandle=2\n[ops]\nhandle=4\n")}),
    "an_odd_strip_and_buttons_off_the_bar_or_over_each_other": Case([
        KEYED, *read({"stop": (60, 4), "play": (-40, 4), "next": (190, 4)}, {"prev": (25, 13)}),
        "warning: {skin}/prev.bmp: the strip is 25 pixels wide, an odd number, so its frames are not "
        "equal halves: the button is 13 pixels wide and its pressed frame shows only 12 columns of the "
        "strip",
        "warning: {ini}, section [pos], keys playX, playY: the play button at (-40, 4), 24 x 20 pixels, is "
        "wholly outside the 200 x 28 background: it cannot be seen",
        "warning: {ini}, section [pos], keys nextX, nextY: the next button at (190, 4), 24 x 20 pixels, is "
        "partly outside the 200 x 28 background: it is cut off",
    ] + overlaps(("pause", "(44, 4)", "stop", "(60, 4)")) + [RECTANGLE], 0,
        e2e.moved(stop=(60, 4), play=(-40, 4), next=(190, 4)), files={"prev.bmp": ODD}),
    "a_strip_that_holds_one_frame": Case([
        KEYED, *read(strips={"prev": (24, 12)}),
        "warning: {skin}/prev.bmp: it looks like one frame cut in two: its picture runs on across the middle "
        "(columns 11 and 12), where the normal frame should end and the pressed one begin; put the two frames "
        "side by side, each 12 pixels wide",
        RECTANGLE,
    ], 0, files={"prev.bmp": strip_of(frame(24, e2e.NORMAL["prev"]))}),
    "frames_of_different_widths": Case([
        KEYED, *read(),
        "warning: {skin}/prev.bmp: its frames seem to meet at column 20, not in the middle at column 24: the "
        "normal frame looks 20 pixels wide and the pressed one 28, but the bar shows halves of 24; make both "
        "frames 24 pixels wide",
        RECTANGLE,
    ], 0, files={"prev.bmp": strip_of(frame(20, e2e.NORMAL["prev"]), frame(28, e2e.PRESSED["prev"]))}),
    "two_drawn_frames_of_one_width_are_fine": Case([KEYED, *read(), RECTANGLE], 0, files={
        "prev.bmp": strip_of(frame(24, e2e.NORMAL["prev"]), frame(24, e2e.PRESSED["prev"]))}),
    "frames_that_cannot_be_seen_or_do_not_change": Case([
        KEYED, *read(),
        "warning: {skin}/bg.bmp: every pixel is pure magenta, so the whole background is see-through: "
        "only the buttons show, and there is nothing to double-click to end the bar",
        "warning: {skin}/pause.bmp: the pressed frame is the same as the normal frame: holding the button "
        "shows no change",
        "warning: {skin}/stop.bmp: the normal frame is all pure magenta, so the button is see-through: it "
        "cannot be seen or clicked",
        "warning: {skin}/play.bmp: the pressed frame is all pure magenta, so the button vanishes while "
        "held",
    ], 0, e2e.see_through_everywhere, files={"pause.bmp": [DARK] * 48,
                                         "stop.bmp": [e2e.MAGENTA] * 24 + [DARK] * 24,
                                         "play.bmp": [DARK] * 24 + [e2e.MAGENTA] * 24}),
    "pink_fringes_where_they_show": Case([
        KEYED, *read(),
        "warning: {skin}/bg.bmp: " + pink(7, "(3, 0)", RIM_45, 45, e2e.BG),
        "warning: {skin}/play.bmp: " + pink(9, "(4, 0)", RIM_60, 60, e2e.NORMAL["play"]),
        holes("play.bmp", 16, "(0, 0)"),  # the corner's see-through pixels show the desktop, too
    ], 0, pink_fringes),
    "the_key_as_colour_reduction_writes_it": Case([
        KEYED, *read(),
        "warning: {skin}/bg.bmp: 9 opaque pixels are nearly magenta (the first at (0, 0)): (254,0,254) is not "
        "the key: the key is exactly 255,0,255; paint them 255,0,255 to see through, or a colour well away "
        "from magenta",
    ], 0, key_slip),
    # A button's see-through corner over the solid bar, and one over a cut-out of the bar, which is fine.
    "see_through_button_pixels_over_a_solid_bar": Case([
        KEYED, *read(),
        holes("stop.bmp", 16, "(0, 0)"),
    ], 0, lambda skin: (skin.button_patches["stop"].append((0, 0, 4, 4, e2e.MAGENTA)),
                        skin.button_patches["prev"].append((0, 0, 4, 4, e2e.MAGENTA)),
                        skin.bg_patches.append((8, 4, 12, 8, e2e.MAGENTA)))),
    # With alpha in bg.bmp the same corner is blended over the glass, and nothing is reported.
    "an_alpha_skin": Case([ALPHA, *read(with_alpha={"bg"})], 0,
                          lambda skin: skin.button_patches["stop"].append((0, 0, 4, 4, e2e.MAGENTA)),
                          files={"bg.bmp": bmp_with_alpha(200, 28, glass_bar)}),
    "a_strip_with_alpha_in_a_colour_key_skin": Case([
        KEYED, *read(with_alpha={"play"}),
        "warning: {skin}/play.bmp: its alpha is not used: bg.bmp has none, so this is a colour-key skin, "
        "where only pure magenta is see-through",
        RECTANGLE,
    ], 0, files={"play.bmp": bmp_with_alpha(48, 20, lambda x, y: (*e2e.NORMAL["play"], 255 - x)
                                            if x < 24 else (*e2e.PRESSED["play"], 255))}),
    # A @2x picture is told with its picture; one with alpha beside a picture without is a slip; one
    # that is not exactly twice its picture's size stops the bar.
    "twice_pictures_are_told_with_their_pictures": Case([
        KEYED, *with_twice(read(), {"prev": "96 x 40 pixels", "pause": "96 x 40 pixels with alpha"}),
        "warning: {skin}/pause@2x.bmp: it has an alpha channel and pause.bmp has none, so the bar looks "
        "different at scale 1 and at 2 and above; save both alike",
        RECTANGLE,
    ], 0, files={"prev@2x.bmp": bmp_with_alpha(96, 40, lambda x, y: (*e2e.NORMAL["prev"], 255)),
                 "pause@2x.bmp": bmp_with_alpha(96, 40, lambda x, y: (*e2e.NORMAL["pause"], 128 + x))}),
    "a_twice_picture_not_twice_the_size": Case([
        KEYED,
        "error: Invalid picture: {skin}/bg@2x.bmp: it is 401 x 56 pixels; a @2x picture is twice the size of "
        "bg.bmp (200 x 28): 400 x 56.",
        RECTANGLE,
    ], 1, files={"bg@2x.bmp": bmp_with_alpha(401, 56, lambda x, y: (*e2e.BG, 255))}),
    # Slips of exporting, in an alpha skin: each one line, the same slip of several files on one.
    "export_slips_of_an_alpha_skin": Case([
        ALPHA, *read(with_alpha={"bg", "pause"}),
        "warning: {skin}/play.bmp: 4 opaque pixels are nearly magenta (the first at (0, 0)): (250,4,250) is "
        "not the key: the key is exactly 255,0,255; paint them 255,0,255 to see through, or a colour well "
        "away from magenta",
        "warning: {skin}/stop.bmp: " + pink(7, "(3, 0)", blend(e2e.NORMAL["stop"], 0.5), 50,
                                            e2e.NORMAL["stop"]),
        "warning: {skin}/prev.png: not read: the bars draw prev.bmp beside it instead (a BMP comes before a "
        "PNG of the same name); remove the file you do not mean",
        "warning: {skin}/next.bmp: the alpha channel is 0 everywhere, so the bars ignore it and draw the "
        "picture opaque, with whatever colour the transparent parts hold (often a black box); export the "
        "alpha where the picture should show, or save without an alpha channel (24-bit) what is meant to be "
        "opaque",
        "warning: {skin}/stop.bmp, play.bmp: no alpha channel in an alpha skin, so only pure magenta is "
        "see-through and edges blended onto magenta ring the buttons with pink; export them with alpha (a "
        "32-bit BMP with alpha, or a PNG), see-through parts transparent, as bg.bmp is",
        "warning: {skin}/pause.bmp: the colours look premultiplied by alpha (no semi-transparent pixel is "
        "brighter than its alpha): the bars take straight alpha, so every soft edge is drawn too dark, a "
        "dark halo; export with straight (not premultiplied) alpha",
        "warning: {skin}/bg.bmp (1582 of 5600 pixels): nearly invisible pixels (alpha 1 to 15): the bar "
        "takes clicks on them though nobody sees them, and where windows are not composited (Windows "
        "without composition, Wine) the box around them shows, black; set their alpha to 0",
    ], 0, flattened_onto_key, files={
        "bg.bmp": bmp_with_alpha(200, 28, shadowed_glass),
        "pause.bmp": bmp_with_alpha(48, 20, premultiplied_strip),
        "next.bmp": bmp_with_alpha(48, 20, lambda x, y: (*(e2e.NORMAL if x < 24 else e2e.PRESSED)["next"],
                                                          0)),
        "prev.png": b"\x89PNG\r\n\x1a\n"}),
    # A colour-key export of art whose see-through parts were transparent: they came out black.
    "transparency_flattened_to_black": Case([
        KEYED, *read(),
        "warning: {skin}/bg.bmp: no pixel of it is see-through (no pure magenta, no alpha) and its corners "
        "are black, as an export without alpha leaves transparent art: the bar shows as a full rectangle; "
        "export with alpha (a 32-bit BMP with alpha, or a PNG), or paint the see-through parts 255,0,255",
    ], 0, lambda skin: skin.bg_patches.extend((x, y, x + 3, y + 3, (0, 0, 0))
                                              for x in (0, 197) for y in (0, 25))),
    "a_handle_of_0": Case([
        KEYED, *read(handle_rows=0),
        RECTANGLE,
        'warning: {ini}, section [ops], key handle = "0": no row of the bar stays on screen when it is '
        "hidden",
    ], 0, e2e.ini_keys(ops={"handle": "0"})),
    "a_handle_as_tall_as_the_bar": Case([
        KEYED, *read(handle_rows=28),
        RECTANGLE,
        'warning: {ini}, section [ops], key handle = "28": the bar is 28 pixels tall, so it never slides '
        "out of view",
    ], 0, e2e.ini_keys(ops={"handle": "28"})),
}


class Check(unittest.TestCase):
    """One desktop for the whole table (under Wine its services already up, so that each run is
    quick): each row is its own skin folder."""
    shared_desktop = True

    @classmethod
    def setUpClass(cls):
        cls.d = cls.enterClassContext(Driver())

    def check(self, name, case):
        skin = e2e.TestSkin()
        if case.change:
            case.change(skin)
        folder = skin.write(self.d.folder / "tool" / name / "t")
        for file, content in case.files.items():
            if content is None:
                (folder / file).unlink()
            elif isinstance(content, list):
                strip(folder / file, content)
            else:
                (folder / file).write_bytes(content)
        given = folder.parent / case.folder
        status, lines = self.d.skin_tool("check", given)
        self.assertEqual(lines, skin_lines.spelt(case.lines, self.d.shown_path(given), Driver.SEP))
        self.assertEqual(status, case.status)


def _add(name, case):
    setattr(Check, "test_" + name, lambda self: self.check(name, case))


for _name, _case in CASES.items():
    _add(_name, _case)


# ---- the command line, and the pictures it draws ---------------------------------------------------

USAGE = ["usage: brivel-skin check DIR", "       brivel-skin preview DIR OUT.png"]  # its first lines


class CommandLine(unittest.TestCase):
    shared_desktop = True

    @classmethod
    def setUpClass(cls):
        cls.d = cls.enterClassContext(Driver())
        cls.dir = cls.d.folder / "tool"
        cls.skin = skin_lines.shaped(e2e.TestSkin()).write(cls.dir / "good")

    def spelt(self, lines, folder):
        return skin_lines.spelt(lines, self.d.shown_path(folder), Driver.SEP)

    def test_exit_statuses_and_what_each_prints(self):
        odd = e2e.TestSkin().write(self.dir / "odd")
        e2e.write_bmp(odd / "prev.bmp", 25, 20, lambda x, y: e2e.NORMAL["prev"])
        broken = skin_lines.shaped(e2e.TestSkin()).write(self.dir / "broken")
        (broken / "stop.bmp").unlink()
        out = self.dir / "out.png"
        rows = [
            # arguments, exit status, the kind of every problem line ("error:" or "warning:", None: no
            # problem line), the usage: None (not printed), "" (alone) or the problem it follows
            (["check", self.skin], 0, None, None),
            (["preview", self.skin, out], 0, None, None),
            (["check", odd], 0, "warning:", None),
            (["check", broken], 1, "error:", None),
            (["preview", broken, self.dir / "broken.png"], 1, "error:", None),
            (["check", self.dir / "nosuch"], 1, "error:", None),
            (["--help"], 0, None, ""),
            ([], 2, None, ""),
            (["check"], 2, None, "check takes one skin folder"),
            (["check", self.skin, "more"], 2, None, "check takes one skin folder"),
            (["preview", self.skin], 2, None, "preview takes a skin folder and a picture to write"),
            (["preview", self.skin, self.dir / "out.gif"], 2, None, "the picture's name must end in .png or .bmp"),
            (["paint", self.skin], 2, None, 'unknown command "paint"'),
            (["check", self.skin, "--scale", "2"], 0, None, None),
            (["preview", self.skin, self.dir / "two.png", "--scale", "2"], 0, None, None),
            (["check", self.skin, "--scale", "0.5"], 2, None, "--scale takes a number from 1 to 8, such as 2 or 1.5"),
            (["check", self.skin, "--scale"], 2, None, "--scale takes a number from 1 to 8, such as 2 or 1.5"),
        ]
        for args, status, kind, usage in rows:
            with self.subTest(args=args):
                got, lines = self.d.skin_tool(*args)
                self.assertEqual(got, status, lines)
                problems = [line for line in lines if line.startswith(("error:", "warning:"))]
                if kind:
                    self.assertTrue(problems and all(p.startswith(kind) for p in problems), lines)
                else:
                    self.assertEqual(problems, [])
                if usage is not None:
                    if usage:
                        self.assertEqual(lines[:2], ["brivel-skin: " + usage, ""])
                    self.assertEqual(lines[2 if usage else 0:][:2], USAGE)
        self.assertTrue(out.is_file())
        self.assertFalse((self.dir / "broken.png").exists())
        self.assertFalse((self.dir / "out.gif").exists())

    def test_at_a_scale_check_says_what_is_drawn_and_preview_draws_it(self):
        # TestSkin's buttons sit at even places, 24 x 20: at 1.5 every edge lands on a whole pixel.
        folder = e2e.TestSkin().write(self.dir / "scaled")
        status, lines = self.d.skin_tool("check", folder, "--scale", "1.5")
        self.assertEqual((status, lines[:8]), (0, self.spelt([KEYED, *read(), RECTANGLE], folder)))
        self.assertEqual(lines[8:], self.spelt([
            "ok: {skin}/bg.bmp: at scale 1.5 the bar is 300 x 42 screen pixels, drawn at 2 as blocks of 2 x 2 of "
            "its pixels, then taken down to that size"], folder))
        out1, out2 = self.dir / "scaled1.png", self.dir / "scaled2.png"
        self.assertEqual(self.d.skin_tool("preview", folder, out1)[0], 0)
        self.assertEqual(self.d.skin_tool("preview", folder, out2, "--scale", "2")[0], 0)
        w1, h1, one = e2e.read_picture(out1)
        w2, h2, two = e2e.read_picture(out2)
        self.assertEqual((w2, h2), (2 * w1, 6 * (56 + GAP) + 8))
        # The shown bar's opaque pixels, each a block of 2 x 2 (see-through ones show the checker,
        # whose squares stay screen pixels).
        next_x, next_y = skin_lines.PLACES["next"]
        for x, y in [(100, 2), (next_x + 3, next_y + 3), (199, 27)]:
            with self.subTest(at=(x, y)):
                want = one[y * w1 + x]
                self.assertEqual({two[(2 * y + j) * w2 + 2 * x + i] for i in (0, 1) for j in (0, 1)}, {want})

    def test_preview_of_a_broken_skin_prints_the_errors_and_draws_nothing(self):
        folder = e2e.TestSkin().write(self.dir / "broken2")
        (folder / "stop.bmp").unlink()
        out = self.dir / "broken2.png"
        status, lines = self.d.skin_tool("preview", folder, out)
        self.assertEqual(lines, self.spelt([KEYED, "error: File not found: {skin}/stop.bmp", RECTANGLE],
                                           folder))
        self.assertEqual(status, 1)
        self.assertFalse(out.exists())

    def test_a_bmp_preview_holds_the_pixels_of_the_png_one(self):
        # 199 pixels: rows of 597 bytes, padded to 600 in the BMP.
        for width in (200, 199):
            with self.subTest(width=width):
                folder = e2e.TestSkin(size=(width, 28)).write(self.dir / f"same{width}")
                pictures = [self.dir / f"same{width}.png", self.dir / f"same{width}.BMP"]
                for picture in pictures:
                    self.assertEqual(self.d.skin_tool("preview", folder, picture),
                                     (0, self.spelt([KEYED, *read(width=width), RECTANGLE], folder)))
                png, bmp = (e2e.read_picture(p) for p in pictures)
                self.assertEqual(png[:2], (width, PREVIEW_HEIGHT))
                self.assertEqual(png, bmp)
                with open(pictures[1], "rb") as f:
                    head = f.read(30)
                self.assertEqual((head[:2], int.from_bytes(head[28:30], "little")), (b"BM", 24))

    def test_an_alpha_skins_preview_shows_it_over_the_checker_a_light_and_a_dark_desktop_and_bare(self):
        folder = e2e.TestSkin().write(self.dir / "alpha")
        (folder / "bg.bmp").write_bytes(bmp_with_alpha(200, 28, glass_bar))
        out = self.dir / "alpha.png"
        self.assertEqual(self.d.skin_tool("preview", folder, out),
                         (0, self.spelt([ALPHA, *read(with_alpha={"bg"})], folder)))
        width, height, pixels = e2e.read_picture(out)
        self.assertEqual((width, height), (4 * 200 + 3 * GAP, PREVIEW_HEIGHT))
        at = lambda x, y: pixels[y * width + x]  # noqa: E731
        columns = [(0, None), (200 + GAP, LIGHT_DESKTOP), (2 * (200 + GAP), DARK_DESKTOP)]
        for left, desktop in columns:
            with self.subTest(column=left):
                self.assertEqual(at(left, 0), desktop or checker(0, 0))  # a see-through corner
                # Half glass: half of its own colour and half of the desktop's, each rounded.
                under = desktop or checker(150, 4)
                self.assertEqual(at(left + 150, 4), tuple(round(c * 128 / 255) + round(u * 127 / 255)
                                                          for c, u in zip(e2e.BG, under)))
                self.assertEqual(at(left + 150, 20), e2e.BG)  # opaque glass
        # Without a compositor: the half glass is there in its own colour, the corner shows the checker.
        bare = 3 * (200 + GAP)
        self.assertEqual((at(bare, 0), at(bare + 150, 4), at(bare + 150, 20)),
                         (checker(bare, 0), e2e.BG, e2e.BG))
        self.assertEqual({at(200 + x, y) for x in range(GAP) for y in range(height)}, {GAP_COLOUR})

    def test_the_shipped_skins_are_clean_and_their_pictures_in_the_docs_are_current(self):
        for folder in sorted(p for p in (SOURCE / "skins").iterdir() if p.is_dir()):
            with self.subTest(skin=folder.name):
                status, lines = self.d.skin_tool("check", folder)
                # The kind, then what was read from each of the six pictures, and not one warning.
                kind = ALPHA if folder.name in ALPHA_SKINS else KEYED
                self.assertEqual((status, lines[:1], len(lines)), (0, self.spelt([kind], folder), 7))
                self.assertEqual([line for line in lines if not line.startswith("ok: ")], [])
                out = self.dir / f"{folder.name}.png"
                self.assertEqual(self.d.skin_tool("preview", folder, out), (0, lines))
                picture = SOURCE / "docs" / f"skin-{folder.name}.png"
                self.assertEqual(e2e.read_picture(out), e2e.read_picture(picture),
                                 f"docs/{picture.name} is out of date: make it again with brivel-skin preview")

    def test_the_bench_alpha_skin_is_clean(self):
        # The benches launch it: a warning there would be a slip the benches time.
        import sys
        sys.path.insert(0, str(SOURCE))
        from bench.shared import alpha_skin
        folder = alpha_skin.write(self.dir / "bench", twice=True)
        for scale in ((), ("--scale", "2")):
            with self.subTest(scale=scale):
                status, lines = self.d.skin_tool("check", folder, *scale)
                self.assertEqual((status, [line for line in lines if not line.startswith("ok: ")]), (0, []))
                self.assertEqual(lines[0], self.spelt([ALPHA], folder)[0])

    def test_the_shipped_skins_at_scale_2_are_drawn_from_their_twice_sets_and_their_pictures_current(self):
        for folder in sorted(p for p in (SOURCE / "skins").iterdir() if p.is_dir()):
            with self.subTest(skin=folder.name):
                status, lines = self.d.skin_tool("check", folder, "--scale", "2")
                problems = [line for line in lines if not line.startswith("ok: ")]
                self.assertEqual((status, problems), (0, []), lines)
                self.assertTrue(lines[-1].endswith("drawn at 2 from its @2x pictures"), lines[-1])
                out = self.dir / f"{folder.name}-2x.png"
                self.assertEqual(self.d.skin_tool("preview", folder, out, "--scale", "2"), (0, lines))
                picture = SOURCE / "docs" / f"skin-{folder.name}-2x.png"
                self.assertEqual(e2e.read_picture(out), e2e.read_picture(picture),
                                 f"docs/{picture.name} is out of date: make it again with brivel-skin preview "
                                 "--scale 2")


if __name__ == "__main__":
    unittest.main()

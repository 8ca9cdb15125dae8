"""The alpha skin the benches write for their extra scenario: the default skin's size, place and
button positions, drawn with per-pixel alpha. A 200x28 background with soft rounded corners
(BITMAPV5, BI_BITFIELDS, as image editors save one) and five 48x20 strips of round soft buttons
(32-bit BI_RGB, the alpha in the fourth byte), so both 32-bit forms are read; for a bench at a
scale, its @2x set too (bg@2x.bmp ...: the same shapes drawn twice as fine). Made by code, the
same bytes every time."""
import configparser
import math
import pathlib
import sys

from bench.shared.bmp import bmp32_bytes, read_bmp
from bench.shared.repo import ROOT
from bench.shared.skin import BAR_H, BAR_W, BAR_X, PADDING

sys.path.insert(0, str(ROOT / "tools"))
import buttons  # noqa: E402  (the bar's own table, src/core/Buttons.def)

NAME = "alpha"
RADIUS = 7.0   # the background's corners
EDGE = 2.0     # px over which the alpha rises from 0 to 255 inside the outline
FRAME_W, FRAME_H = 24, 20  # one of a strip's two frames: normal, pressed

def _default_positions():
    """(button, x, y) in the bar's order, at the committed default skin's skin.ini positions."""
    ini = configparser.ConfigParser()
    ini.optionxform = str
    ini.read_string((ROOT / "skins" / "default" / "skin.ini").read_text())
    return tuple((b, int(ini["pos"][b.key_x]), int(ini["pos"][b.key_y])) for b in buttons.BUTTONS)


BUTTONS = _default_positions()
HANDLE = 4
# Points of the background no button covers where its alpha is 255, so the screen shows its colour
# exactly whether a bar blends it or not (bar coordinates).
ALPHA_SAMPLE_POINTS = [(12, 5), (100, 24), (188, 13), (8, 21)]


def _coverage(inside):
    return max(0.0, min(1.0, inside / EDGE))


def _centre(v, s):
    """The centre of pixel v of a picture at scale s, in 1x pixels."""
    return (v + 0.5) / s


def _unit(v, s):
    """The 1x pixel coordinate pixel v of a picture at scale s is centred on."""
    return v if s == 1 else _centre(v, s) - 0.5


def _rounded_inside(cx, cy, w, h, r):
    """How far the point (cx, cy) lies inside a w x h box with corners of radius r (negative
    outside)."""
    px, py = abs(cx - w / 2), abs(cy - h / 2)
    qx, qy = px - (w / 2 - r), py - (h / 2 - r)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r
    return -outside


def background_rows(s=1):
    """The background at scale s (1, or 2 for its @2x)."""
    rows = []
    for y in range(BAR_H * s):
        row = []
        for x in range(BAR_W * s):
            a = round(255 * _coverage(_rounded_inside(_centre(x, s), _centre(y, s), BAR_W, BAR_H, RADIUS)))
            # A blue-green gradient, lighter at the top; nothing of the default skin's greys.
            ux, uy = _unit(x, s), _unit(y, s)
            rgb = (30 + int(ux * 50 // (BAR_W - 1)), 110 - round(uy * 2), 150 - round(uy))
            row.append(rgb + (a,) if a else (0, 0, 0, 0))
        rows.append(row)
    return rows


def _glyph(name, px, py):
    """Whether the point (px, py) of a frame is in the button's glyph (frame coordinates)."""
    cx, cy = px - FRAME_W / 2, py - FRAME_H / 2

    def triangle(left, right, pointing):  # a triangle between two x offsets, pointing right or left
        if not left <= cx <= right:
            return False
        along = (cx - left) / (right - left)
        half = 4.0 * ((1 - along) if pointing > 0 else along)
        return abs(cy) <= half

    if name == "play":
        return triangle(-3, 4, 1)
    if name == "pause":
        return abs(cy) <= 4 and (-4 <= cx <= -1 or 1 <= cx <= 4)
    if name == "stop":
        return abs(cx) <= 3.5 and abs(cy) <= 3.5
    if name == "next":
        return triangle(-5, 0, 1) or triangle(0, 5, 1)
    if name == "prev":
        return triangle(-5, 0, -1) or triangle(0, 5, -1)
    raise ValueError(f"the alpha skin has no glyph for the {name} button")


def strip_rows(name, s=1):
    """The two frames side by side at scale s: a round soft button, lighter when normal; pressed,
    darker with the glyph a pixel lower."""
    rows = []
    for y in range(FRAME_H * s):
        row = []
        cy, uy = _centre(y, s), _unit(y, s)
        for frame in (0, 1):
            for x in range(FRAME_W * s):
                cx = _centre(x, s)
                inside = 9.0 - math.hypot(cx - FRAME_W / 2, cy - FRAME_H / 2)
                a = round(255 * _coverage(inside))
                if not a:
                    row.append((0, 0, 0, 0))
                    continue
                glyph = _glyph(name, cx, cy - frame)
                if glyph:
                    rgb = (20, 30, 40)
                else:
                    shade = round((235 - 2 * uy) if frame == 0 else (170 - 2 * uy))
                    rgb = (shade, min(255, shade + 8), min(255, shade + 14))
                row.append(rgb + (a,))
        rows.append(row)
    return rows


def skin_ini():
    lines = ["[pos]"]
    for b, x, y in BUTTONS:
        lines += [f"{b.key_x}={x}", f"{b.key_y}={y}"]
    return "\n".join(lines + ["", "[ops]", f"handle={HANDLE}", ""])


def settings_ini():
    """settings.ini for a bar with the alpha skin, at the bench's place."""
    return f"[gen]\nskin={NAME}\npadding={PADDING}\n\n[pos]\nx={BAR_X}\n"


def twice_name(bitmap):
    """The @2x picture beside a picture: prev.bmp -> prev@2x.bmp."""
    stem, dot, ext = bitmap.rpartition(".")
    return f"{stem}@2x{dot}{ext}"


def write(skins, twice=False):
    """Writes the skin into the folder `skins` (as skins/alpha), with its @2x set when `twice` (for
    a bench at a scale above 1; the bars load a @2x set at every scale); returns its folder."""
    folder = pathlib.Path(skins) / NAME
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "bg.bmp").write_bytes(bmp32_bytes(background_rows(), v5=True))
    for b, _, _ in BUTTONS:
        (folder / b.bitmap).write_bytes(bmp32_bytes(strip_rows(b.name), v5=False))
    if twice:
        (folder / twice_name("bg.bmp")).write_bytes(bmp32_bytes(background_rows(2), v5=True))
        for b, _, _ in BUTTONS:
            (folder / twice_name(b.bitmap)).write_bytes(bmp32_bytes(strip_rows(b.name, 2), v5=False))
    (folder / "skin.ini").write_text(skin_ini())
    return folder


def background_colours(bg, default_bg):
    """The colours of the alpha skin's background `bg` at ALPHA_SAMPLE_POINTS. Fails unless it has
    the bench's size, has alpha 255 at those points and a real alpha channel, and differs there from
    the default skin's background `default_bg`, so that a bar showing the default skin instead
    cannot pass for one showing this."""
    width, height, rows = read_bmp(bg, alpha=True)
    if (width, height) != (BAR_W, BAR_H):
        raise RuntimeError(f"the alpha skin is {width}x{height}, the bench expects {BAR_W}x{BAR_H}")
    alphas = {p[3] for row in rows for p in row}
    if alphas <= {0} or alphas <= {255}:
        raise RuntimeError(f"{bg} has no real alpha channel")
    points = [rows[y][x] for x, y in ALPHA_SAMPLE_POINTS]
    if any(p[3] != 255 for p in points):
        raise RuntimeError(f"{bg}: a sample point is not opaque")
    _, _, default_rows = read_bmp(default_bg)
    colours = [p[:3] for p in points]
    if any(colours[i] == default_rows[y][x] for i, (x, y) in enumerate(ALPHA_SAMPLE_POINTS)):
        raise RuntimeError(f"{bg}: a sample point has the default skin's colour")
    for x, y in ALPHA_SAMPLE_POINTS:
        if any(bx <= x < bx + FRAME_W and by <= y < by + FRAME_H for _, bx, by in BUTTONS):
            raise RuntimeError(f"sample point ({x}, {y}) is under a button")
    return colours

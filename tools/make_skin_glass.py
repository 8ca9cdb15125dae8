#!/usr/bin/python3
"""Draw the "glass" skin into skins/glass/ (background, button strips, skin.ini),
and its @2x set at twice the size: the same shapes on a grid twice as fine.

An alpha skin: a smoky glass pill with an anti-aliased rim and five round
buttons whose soft edges and shadows are blended by per-pixel alpha, not cut
out with the colour key. Every bitmap is a 32-bit BMP with a Windows 5 header
and an alpha mask, written byte by byte here so the files are fixed; colours
are straight (not premultiplied) alpha, as those files keep them.

Same drawing helpers as the default skin (tools/make_skin.py), so the output is
the same bytes on every run. Run from anywhere: paths are found from this file.
"""

import os
import struct
import sys

sys.dont_write_bytecode = True   # keep tools/ free of __pycache__
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_skin import (ROOT, SS, coverage, lerp, polygon, rect, round_rect,  # noqa: E402
                       shifted, to_rgb, twice_name, union, unit_row)
from buttons import BUTTONS  # noqa: E402  (the bar's own table, src/core/Buttons.def)

OUT = os.path.join(ROOT, "skins", "glass")

BAR_W, BAR_H = 208, 34
HANDLE = 6                      # the bottom rows, left on screen when hidden
BTN = 24                        # each button is a BTN x BTN frame
BTN_GAP = 14
BTN_TOP = 4
POSITIONS = {b.name: (16 + i * (BTN + BTN_GAP), BTN_TOP) for i, b in enumerate(BUTTONS)}

GLASS_TOP, GLASS_BOTTOM = (88, 128, 168), (18, 34, 60)
GLASS_ALPHA = 0.82
RIM = (170, 210, 240)
GROOVE = (120, 160, 200)


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def over(top, bottom):
    """Straight-alpha (colour, alpha) `top` over `bottom`, alphas 0..1."""
    (ct, at), (cb, ab) = top, bottom
    a = at + ab * (1 - at)
    if a == 0:
        return (0, 0, 0), 0.0
    return tuple((t * at + b * ab * (1 - at)) / a for t, b in zip(ct, cb)), a


def pixel(layer):
    colour, a = layer
    alpha = int(round(a * 255))
    return (to_rgb(colour) if alpha else (0, 0, 0)) + (alpha,)


# --- background ---------------------------------------------------------------

def bar_pixels(s=1):
    """The background at scale s (1, or 2 for its @2x)."""
    outer = round_rect(0, 0, BAR_W, BAR_H, BAR_H / 2)
    inner = round_rect(1.2, 1.2, BAR_W - 1.2, BAR_H - 1.2, BAR_H / 2 - 1.2)
    gloss = round_rect(6, 2, BAR_W - 6, BAR_H * 0.45, BAR_H * 0.2)
    groove = rect(BAR_H / 2, BAR_H - HANDLE + 1, BAR_W - BAR_H / 2, BAR_H - HANDLE + 2)
    rows = []
    for y in range(BAR_H * s):
        body = lerp(GLASS_TOP, GLASS_BOTTOM, min(1.0, max(0.0, unit_row(y, s) / (BAR_H - 1))))
        row = []
        for x in range(BAR_W * s):
            c = lerp(body, (255, 255, 255), 0.22 * coverage(gloss, x, y, SS, s))
            c = lerp(c, GROOVE, 0.6 * coverage(groove, x, y, SS, s))
            inside = coverage(inner, x, y, SS, s)
            c = lerp(RIM, c, inside)
            a = coverage(outer, x, y, SS, s) * (GLASS_ALPHA + (0.94 - GLASS_ALPHA) * (1 - inside))
            row.append(pixel((c, a)))
        rows.append(row)
    return rows


# --- buttons --------------------------------------------------------------------

def symbol(name):
    if name == "prev":
        return union(rect(6, 7, 8, 17), polygon([(17, 7), (17, 17), (9, 12)]))
    if name == "next":
        return union(rect(16, 7, 18, 17), polygon([(7, 7), (7, 17), (15, 12)]))
    if name == "pause":
        return union(rect(8, 7, 11, 17), rect(13, 7, 16, 17))
    if name == "stop":
        return rect(8, 8, 16, 16)
    return polygon([(9, 6), (9, 18), (18.5, 12)])


def button_frame(name, pressed, s=1):
    r = BTN / 2
    shadow = disc(r, r + 1, r - 0.5)
    face = disc(r, r, r - 1.5)
    gloss = disc(r, r - 4, r - 5)
    sym = symbol(name)
    top, bottom = ((120, 150, 190), (30, 60, 110)) if pressed else ((206, 228, 250), (56, 104, 166))
    ink = (210, 230, 255) if pressed else (255, 255, 255)
    if pressed:
        sym = shifted(sym, 1, 1)
    rows = []
    for y in range(BTN * s):
        body = lerp(top, bottom, min(1.0, max(0.0, unit_row(y, s) / (BTN - 1))))
        row = []
        for x in range(BTN * s):
            c = lerp(body, (255, 255, 255), (0.1 if pressed else 0.3) * coverage(gloss, x, y, SS, s))
            c = lerp(c, ink, coverage(sym, x, y, SS, s))
            layer = over((c, 0.96 * coverage(face, x, y, SS, s)), ((0, 0, 0), 0.35 * coverage(shadow, x, y, SS, s)))
            row.append(pixel(layer))
        rows.append(row)
    return rows


# --- output -------------------------------------------------------------------

def save(path, rows):
    """Rows of (r, g, b, a), top row first, as a 32-bit bottom-up BMP with a Windows 5 header:
    bit fields 8-8-8-8, alpha in the top byte, sRGB."""
    w, h = len(rows[0]), len(rows)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for r, g, b, a in row)
    header = struct.pack("<IiiHHIIiiII", 124, w, h, 1, 32, 3, len(pixels), 2835, 2835, 0, 0)
    header += struct.pack("<IIII", 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    header += struct.pack("<I", 0x73524742)    # "sRGB"
    header += bytes(36 + 12)                   # endpoints and gamma: unused with sRGB
    header += struct.pack("<IIII", 4, 0, 0, 0)  # intent: pictures; no profile
    assert len(header) == 124
    offset = 14 + len(header)
    with open(path, "wb") as f:
        f.write(struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset) + header + pixels)


def load(path):
    """(width, height, rows of (r, g, b, a)) of a BMP written by save()."""
    with open(path, "rb") as f:
        data = f.read()
    offset, = struct.unpack_from("<I", data, 10)
    size, w, h, _, bits, compression = struct.unpack_from("<IiiHHI", data, 14)
    assert (size, bits, compression) == (124, 32, 3) and w > 0 and h > 0, path
    rows = []
    for stored in range(h):
        at = offset + stored * w * 4
        rows.append([(data[i + 2], data[i + 1], data[i], data[i + 3]) for i in range(at, at + 4 * w, 4)])
    return w, h, rows[::-1]


def check_files(bg):
    w, h, rows = load(os.path.join(OUT, "bg.bmp"))
    assert (w, h) == (BAR_W, BAR_H) and rows == bg
    alphas = {p[3] for row in rows for p in row}
    # Corners see-through, the middle solid glass, and soft steps between: an alpha skin.
    assert rows[0][0][3] == 0 and rows[BAR_H // 2][BAR_W // 2][3] == int(round(GLASS_ALPHA * 255))
    assert len(alphas - {0, 255}) > 10
    for name, bitmap in ((b.name, b.bitmap) for b in BUTTONS):
        w, h, rows = load(os.path.join(OUT, bitmap))
        assert (w, h) == (2 * BTN, BTN), name
        assert [r[:BTN] for r in rows] != [r[BTN:] for r in rows], name
        assert rows[0][0][3] == 0 and rows[BTN // 2][BTN // 2][3] > 240, name
        x, y = POSITIONS[name]
        assert x + BTN <= BAR_W - BAR_H / 2 + 4 and y + BTN <= BAR_H, name
    # The @2x set: exactly twice each picture, alpha skins too, and drawn, not doubled.
    for bitmap, size in [("bg.bmp", (BAR_W, BAR_H))] + [(b.bitmap, (2 * BTN, BTN)) for b in BUTTONS]:
        w, h, rows = load(os.path.join(OUT, twice_name(bitmap)))
        assert (w, h) == (2 * size[0], 2 * size[1]), bitmap
        assert len({p[3] for row in rows for p in row} - {0, 255}) > 10, bitmap
        assert any(r[x] != r[x + 1] for r in rows for x in range(0, w, 2)), bitmap


def main():
    os.makedirs(OUT, exist_ok=True)
    bg = bar_pixels()
    save(os.path.join(OUT, "bg.bmp"), bg)
    save(os.path.join(OUT, twice_name("bg.bmp")), bar_pixels(2))
    for name, bitmap in ((b.name, b.bitmap) for b in BUTTONS):
        for s, file in ((1, bitmap), (2, twice_name(bitmap))):
            normal, pressed = button_frame(name, False, s), button_frame(name, True, s)
            save(os.path.join(OUT, file), [a + b for a, b in zip(normal, pressed)])

    lines = ["[pos]"]
    for b in BUTTONS:
        lines += ["%s=%d" % (b.key_x, POSITIONS[b.name][0]), "%s=%d" % (b.key_y, POSITIONS[b.name][1])]
    lines += ["", "[ops]", "handle=%d" % HANDLE, ""]
    with open(os.path.join(OUT, "skin.ini"), "w", newline="\n") as f:
        f.write("\n".join(lines))
    check_files(bg)
    print("wrote %s" % os.path.relpath(OUT, ROOT))


if __name__ == "__main__":
    main()

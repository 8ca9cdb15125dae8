#!/usr/bin/python3
"""Draw the "trio" skin into skins/trio/ (background, button strips, skin.ini),
and its @2x set at twice the size: the same shapes on a grid twice as fine.

Three porcelain lobes hang from a graphite rail: the left lobe holds previous
over stop, the right one next over pause, and the round middle lobe a large
play button. The open notches between the lobes and two eyelets in the rail
are see-through. The rail is the handle: when the bar hides it stays on screen
with a small map of the buttons engraved on it.

Same drawing helpers as the default skin (tools/make_skin.py), so the output is
the same bytes on every run. Run from anywhere: paths are found from this file.
"""

import os
import sys

sys.dont_write_bytecode = True   # keep tools/ free of __pycache__
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_skin import (MAGENTA, ROOT, SS, coverage, lerp, load, polygon, rect,  # noqa: E402
                       round_rect, save, shifted, to_rgb, twice_name, union, unit_row)
from buttons import BUTTONS  # noqa: E402  (the bar's own table, src/core/Buttons.def)

OUT = os.path.join(ROOT, "skins", "trio")

BAR_W, BAR_H = 192, 54
HANDLE = 12                     # the rail: the bottom rows, left on screen when hidden
RAIL_TOP = BAR_H - HANDLE
CX = BAR_W / 2                  # everything is symmetric about the middle column

LOBE_L = (16, 0, 68, RAIL_TOP + 4)      # left lobe; the right one is its mirror image
LOBE_RADIUS = 10
DISC_C, DISC_R = (CX, 22), 22.5         # middle lobe
RAIL_RADIUS = 5
FILLET = 3                              # rounds the inner corners where a side lobe meets the rail
EYELETS = ((9, RAIL_TOP + HANDLE / 2), (BAR_W - 9, RAIL_TOP + HANDLE / 2))
EYELET_R = 3.2

PILL_W, PILL_H = 40, 15
PILL_RADIUS = 7
PLAY_SIZE = 30
# Top-left corners. Pairs are stacked with a 3 px gap; play sits on the disc's centre.
POSITIONS = {
    "prev": (22, 5), "stop": (22, 5 + PILL_H + 3),
    "next": (BAR_W - 22 - PILL_W, 5), "pause": (BAR_W - 22 - PILL_W, 5 + PILL_H + 3),
    "play": (int(DISC_C[0] - PLAY_SIZE / 2), int(DISC_C[1] - PLAY_SIZE / 2)),
}
SIZES = {name: (PILL_W, PILL_H) for name in ("prev", "stop", "next", "pause")}
SIZES["play"] = (PLAY_SIZE, PLAY_SIZE)

OUTLINE = (52, 44, 38)
ACCENT = (240, 136, 36)         # orange; far from the see-through magenta
INK = (62, 55, 49)


# --- shapes -------------------------------------------------------------------

def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def minus(shape, *holes):
    return lambda x, y: shape(x, y) and not any(h(x, y) for h in holes)


def mirrored(shape, width=BAR_W):
    return lambda x, y: shape(width - x, y)


def fillet(x, y, r, side):
    """Fills the concave corner beside (x, y), where a lobe's side meets the rail's top, with a
    quarter round of radius r; side -1 is the corner left of the lobe, +1 the one right of it."""
    if side < 0:
        return minus(rect(x - r, y - r, x, y), disc(x - r, y - r, r))
    return minus(rect(x, y - r, x + r, y), disc(x + r, y - r, r))


def body_shape(inset):
    """The bar's outline shrunk by `inset` pixels: union of the lobes and the rail, less the
    eyelets (grown by the inset, so their rims are as wide as the outer ones)."""
    k = inset
    x0, y0, x1, y1 = LOBE_L
    lobe = round_rect(x0 + k, y0 + k, x1 - k, y1 - k, LOBE_RADIUS - k)
    # An inset fillet keeps its centre and grows its radius.
    left = union(lobe, fillet(x0 + k, RAIL_TOP + k, FILLET + k, -1),
                 fillet(x1 - k, RAIL_TOP + k, FILLET + k, +1))
    parts = union(left, mirrored(left),
                  disc(DISC_C[0], DISC_C[1], DISC_R - k),
                  round_rect(k, RAIL_TOP + k, BAR_W - k, BAR_H - k, RAIL_RADIUS - k))
    holes = [disc(ex, ey, EYELET_R + k) for ex, ey in EYELETS]
    return minus(parts, *holes)


# --- the rail's engraving: a map of the buttons above it -----------------------

def mini_glyphs():
    """Six-pixel transport glyphs under the buttons they stand for: the outer button of each
    side pair (prev, next) towards the ends, the inner one (stop, pause) towards the middle."""
    y0, y1 = RAIL_TOP + 3, RAIL_TOP + HANDLE - 3
    cy = (y0 + y1) / 2
    lx = LOBE_L[0] + (LOBE_L[2] - LOBE_L[0]) / 2 - 8      # left lobe's centre, less half the map
    prev = union(rect(lx, y0, lx + 1, y1),
                 polygon([(lx + 4.5, y0), (lx + 4.5, y1), (lx + 1, cy)]),
                 polygon([(lx + 8, y0), (lx + 8, y1), (lx + 4.5, cy)]))
    stop = rect(lx + 11, y0, lx + 16, y1)
    sx = BAR_W - (lx + 16)
    pause = union(rect(sx, y0, sx + 2, y1), rect(sx + 3, y0, sx + 5, y1))
    play = polygon([(CX - 2, y0), (CX - 2, y1), (CX + 2.5, cy)])
    return union(prev, stop, pause, mirrored(prev)), play


# --- background ---------------------------------------------------------------

def porcelain(y):
    t = max(0.0, y / (RAIL_TOP - 1))
    return lerp((236, 232, 223), (186, 179, 166), min(1.0, t))


def porcelain_rim(y):
    t = max(0.0, y / (RAIL_TOP - 1))
    return lerp((252, 250, 245), (150, 142, 130), min(1.0, t * 1.3))


def graphite(y):
    t = min(1.0, max(0.0, (y - RAIL_TOP) / (HANDLE - 1)))
    return lerp((74, 71, 68), (38, 36, 35), t)


def graphite_rim(y):
    t = max(0.0, (y - RAIL_TOP) / (HANDLE - 1))
    return lerp((112, 108, 103), (28, 27, 26), min(1.0, t * 1.2))


def bar_pixels(s=1):
    """The background at scale s (1, or 2 for its @2x)."""
    outer, rim, body = body_shape(0), body_shape(1), body_shape(2)
    glyphs, play = mini_glyphs()
    # A soft shadow round each button seat, so the buttons look set into the porcelain.
    seats = [round_rect(x - 1, y - 1, x + SIZES[n][0] + 1, y + SIZES[n][1] + 1.5,
                        PILL_RADIUS + 1 if n != "play" else PLAY_SIZE / 2 + 1)
             for n, (x, y) in POSITIONS.items()]
    seat = union(*seats)
    px = []
    for y in range(BAR_H * s):
        line, at = y // s, unit_row(y, s)   # the rail and its seam start at a whole 1x row
        on_rail = line >= RAIL_TOP
        fill = graphite(at) if on_rail else porcelain(at)
        bevel = graphite_rim(at) if on_rail else porcelain_rim(at)
        row = []
        for x in range(BAR_W * s):
            # Colour key: a pixel is either see-through or opaque; edges blend toward the outline.
            if coverage(outer, x, y, SS, s) < 0.5:
                row.append(MAGENTA)
                continue
            c = fill
            if line == RAIL_TOP:
                c = lerp(c, (20, 19, 18), 0.6)              # the seam where lobes meet the rail
            if on_rail:
                c = lerp(c, (10, 10, 10), 0.55 * coverage(shifted(glyphs, 0, -1), x, y, SS, s))
                c = lerp(c, (204, 198, 188), coverage(glyphs, x, y, SS, s))
                c = lerp(c, ACCENT, coverage(play, x, y, SS, s))
            else:
                c = lerp(c, (120, 112, 100), 0.45 * coverage(seat, x, y, 4, s))
            c = lerp(bevel, c, coverage(body, x, y, SS, s))
            c = lerp(OUTLINE, c, coverage(rim, x, y, SS, s))
            row.append(to_rgb(c))
        px.append(row)
    return px


# --- buttons ------------------------------------------------------------------

def symbol(name, w, h):
    """Transport symbol centred in a w x h frame."""
    cx, cy = w / 2, h / 2
    if name == "play":
        # Optically centred: the triangle's centroid, not its box, on the middle.
        return polygon([(cx - 4, cy - 7), (cx - 4, cy + 7), (cx + 8, cy)])
    if name == "pause":
        return union(rect(cx - 4, cy - 4, cx - 1, cy + 4), rect(cx + 1, cy - 4, cx + 4, cy + 4))
    if name == "stop":
        return rect(cx - 4, cy - 4, cx + 4, cy + 4)
    if name in ("prev", "next"):
        x0 = cx - 5
        shape = union(polygon([(x0, cy - 4), (x0, cy + 4), (x0 + 4.5, cy)]),
                      polygon([(x0 + 4.5, cy - 4), (x0 + 4.5, cy + 4), (x0 + 9, cy)]),
                      rect(x0 + 9, cy - 4, x0 + 11, cy + 4))
        return mirrored(shape, w) if name == "prev" else shape
    raise ValueError(name)


def button_style(name, pressed):
    """(face top, face bottom, rim top, rim bottom, ink) for a button."""
    if name == "play":
        if pressed:
            return (176, 86, 20), (214, 118, 38), (120, 58, 14), (236, 150, 70), (255, 232, 204)
        return (252, 170, 72), (214, 108, 26), (255, 214, 160), (150, 70, 16), (255, 252, 246)
    if pressed:
        return (168, 161, 150), (196, 190, 180), (110, 103, 94), (222, 217, 208), ACCENT
    return (250, 248, 243), (206, 200, 190), (255, 255, 255), (148, 140, 128), INK


def button_frame(name, pressed, under, s=1):
    """One frame at scale s; under(x, y) is the bar pixel (at s) the frame sits on."""
    w, h = SIZES[name]
    if name == "play":
        r = w / 2
        outer, face_shape, inner = (disc(r, r, r - k) for k in (0, 1, 2))
    else:
        outer, face_shape, inner = (round_rect(k, k, w - k, h - k, PILL_RADIUS - k)
                                    for k in (0, 1, 2))
    top, bottom, rim_top, rim_bottom, ink = button_style(name, pressed)
    sym = symbol(name, w, h)
    if pressed:
        sym = shifted(sym, 1, 1)
    px = []
    for y in range(h * s):
        t = min(1.0, max(0.0, unit_row(y, s) / (h - 1)))
        face = lerp(top, bottom, t)
        rim = lerp(rim_top, rim_bottom, min(1.0, t * 1.3))
        row = []
        for x in range(w * s):
            c = face
            if not pressed:
                c = lerp(c, (0, 0, 0), 0.25 * coverage(shifted(sym, 0, 1), x, y, SS, s))
            c = lerp(c, ink, coverage(sym, x, y, SS, s))
            c = lerp(rim, c, coverage(inner, x, y, SS, s))
            c = lerp(OUTLINE, c, coverage(face_shape, x, y, SS, s))
            c = lerp(under(x, y), c, coverage(outer, x, y, SS, s))
            row.append(to_rgb(c))
        px.append(row)
    return px


# --- checks -------------------------------------------------------------------

def check_layout():
    boxes = {n: (x, y, x + SIZES[n][0], y + SIZES[n][1]) for n, (x, y) in POSITIONS.items()}
    for name, (x0, y0, x1, y1) in boxes.items():
        assert 0 <= x0 and x1 <= BAR_W and 0 <= y0 and y1 <= RAIL_TOP, name
    names = list(boxes)
    for i, a in enumerate(names):
        for b in names[i + 1:]:
            (ax0, ay0, ax1, ay1), (bx0, by0, bx1, by1) = boxes[a], boxes[b]
            assert ax1 <= bx0 or bx1 <= ax0 or ay1 <= by0 or by1 <= ay0, (a, b)


def check_files(bg):
    w, h, rows = load(os.path.join(OUT, "bg.bmp"))
    assert (w, h) == (BAR_W, BAR_H) and rows == bg
    assert rows[0][0] == MAGENTA and rows[BAR_H - 1][BAR_W // 2] != MAGENTA
    # See-through inside the bar: the notch between two lobes and the eyelets in the rail.
    assert rows[2][LOBE_L[2] + 4] == MAGENTA and rows[2][BAR_W - LOBE_L[2] - 5] == MAGENTA
    assert all(rows[int(ey)][int(ex)] == MAGENTA for ex, ey in EYELETS)
    # The rail is opaque along its middle row from end to end, bar the eyelets.
    mid = rows[RAIL_TOP + HANDLE // 2]
    ends = int(EYELETS[0][0] + EYELET_R) + 2
    assert MAGENTA not in mid[ends:-ends]
    for name, bitmap in ((b.name, b.bitmap) for b in BUTTONS):
        fw, fh = SIZES[name]
        w, h, rows = load(os.path.join(OUT, bitmap))
        assert (w, h) == (2 * fw, fh), name
        assert [r[:fw] for r in rows] != [r[fw:] for r in rows], name
        assert rows[fh // 2][:fw] != rows[fh // 2][fw:], name
        # The frames sit on opaque porcelain only: no pixel of them is see-through.
        assert all(p != MAGENTA for r in rows for p in r), name
        bx, by = POSITIONS[name]
        assert all(bg[by + y][bx + x] != MAGENTA for y in range(fh) for x in range(fw)), name
    # The @2x set: exactly twice each picture, and drawn, not doubled.
    sizes = [("bg.bmp", (BAR_W, BAR_H))] + [(b.bitmap, (2 * SIZES[b.name][0], SIZES[b.name][1])) for b in BUTTONS]
    for bitmap, size in sizes:
        w, h, rows = load(os.path.join(OUT, twice_name(bitmap)))
        assert (w, h) == (2 * size[0], 2 * size[1]), bitmap
        assert any(r[x] != r[x + 1] for r in rows for x in range(0, w, 2)), bitmap


# --- output -------------------------------------------------------------------

def main():
    check_layout()
    os.makedirs(OUT, exist_ok=True)
    bg = bar_pixels()
    for s, name_of in ((1, lambda n: n), (2, twice_name)):
        under_bg = bg if s == 1 else bar_pixels(2)
        save(os.path.join(OUT, name_of("bg.bmp")), under_bg)
        for name, bitmap in ((b.name, b.bitmap) for b in BUTTONS):
            bx, by = POSITIONS[name]
            under = lambda x, y: under_bg[by * s + y][bx * s + x]  # noqa: E731
            normal = button_frame(name, False, under, s)
            pressed = button_frame(name, True, under, s)
            save(os.path.join(OUT, name_of(bitmap)), [a + b for a, b in zip(normal, pressed)])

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

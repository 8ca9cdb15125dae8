#!/usr/bin/python3
"""Draw the default skin into skins/default/ (background, button strips, skin.ini),
and its @2x set (bg@2x.bmp, prev@2x.bmp ...) at twice the size.

Everything is plain geometry, supersampled for anti-aliasing, so the output is
the same bytes on every run. The @2x pictures are the same shapes drawn on a
grid twice as fine (not the 1x pixels doubled): geometry stays in 1x units and
each 2x pixel samples its own half of them. Run from anywhere: paths are found
from this file.
"""

import os
import struct
import sys

sys.dont_write_bytecode = True   # keep tools/ free of __pycache__
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from PIL import Image  # noqa: E402  (Debian's python3-pil, hence /usr/bin/python3)

from buttons import BUTTONS  # noqa: E402  (the bar's own table, src/core/Buttons.def)

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "skins", "default")

BAR_W, BAR_H = 200, 28
BAR_RADIUS = 8
HANDLE = 4                      # bottom rows left on screen when the bar hides
BTN_W, BTN_H = 26, 20
BTN_GAP = 6
BTN_RADIUS = 5

MAGENTA = (255, 0, 255)         # the see-through colour
OUTLINE = (12, 13, 16)
ACCENT = (96, 196, 255)
SS = 8                          # samples per pixel along each axis


# --- geometry ---------------------------------------------------------------

def lerp(a, b, t):
    return tuple(p + (q - p) * t for p, q in zip(a, b))


def to_rgb(c):
    return tuple(max(0, min(255, int(round(v)))) for v in c)


def coverage(inside, px, py, n=SS, s=1):
    """Fraction of an n*n sample grid of pixel (px, py) for which inside(x, y); at scale s the
    pixel is 1/s of a unit of the shapes' coordinates."""
    hits = 0
    for j in range(n):
        y = (py + (j + 0.5) / n) / s
        for i in range(n):
            if inside((px + (i + 0.5) / n) / s, y):
                hits += 1
    return hits / (n * n)


def unit_row(y, s):
    """The row, in 1x units, that pixel row y of a picture at scale s is centred on."""
    return y if s == 1 else (y + 0.5) / s - 0.5


def round_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        dx = max(x0 + r - x, 0.0, x - (x1 - r))
        dy = max(y0 + r - y, 0.0, y - (y1 - r))
        return dx * dx + dy * dy <= r * r
    return inside


def polygon(points):
    """Convex polygon; points in either winding order."""
    n = len(points)
    area = sum(points[i][0] * points[(i + 1) % n][1] -
               points[(i + 1) % n][0] * points[i][1] for i in range(n))
    sign = 1 if area > 0 else -1

    def inside(x, y):
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            if sign * ((bx - ax) * (y - ay) - (by - ay) * (x - ax)) < 0:
                return False
        return True
    return inside


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def shifted(shape, dx, dy):
    return lambda x, y: shape(x - dx, y - dy)


# --- background ---------------------------------------------------------------

def bar_fill(y, h=BAR_H):
    """Body colour by row: a soft gloss near the top fading into a dark base."""
    t = min(1.0, max(0.0, y / (h - 1)))
    base = lerp((58, 63, 74), (24, 26, 31), t)
    gloss = max(0.0, 1.0 - abs(t - 0.22) / 0.3)
    return lerp(base, (84, 90, 104), 0.35 * gloss)


def bar_bevel(y, h=BAR_H):
    """Colour of the 1 px rim just inside the outline: lit on top, dim below."""
    t = min(1.0, max(0.0, y / (h - 1)))
    return lerp((112, 119, 134), (34, 37, 43), min(1.0, t * 1.6))


def _bar_shapes():
    outer = round_rect(0, 0, BAR_W, BAR_H, BAR_RADIUS)
    rim = round_rect(1, 1, BAR_W - 1, BAR_H - 1, BAR_RADIUS - 1)
    body = round_rect(2, 2, BAR_W - 2, BAR_H - 2, BAR_RADIUS - 2)
    # The grip: a short raised line in the strip that stays visible when hidden.
    gy = BAR_H - HANDLE + 1
    grip = round_rect(BAR_W / 2 - 22, gy, BAR_W / 2 + 22, gy + 1, 0.5)
    grip_shadow = shifted(grip, 0, 1)
    # Knurled ends to hint that the bar can be dragged.
    ridges = []
    for side in (0, 1):
        for k in range(3):
            x = 11 + 3 * k if side == 0 else BAR_W - 12 - 3 * k
            ridges.append(rect(x, 8, x + 1, BAR_H - HANDLE - 4))
    ridge = union(*ridges)
    ridge_lit = shifted(ridge, 1, 0)
    return outer, rim, body, grip, grip_shadow, ridge, ridge_lit


def bar_pixels(s=1):
    """The background at scale s (1, or 2 for its @2x)."""
    outer, rim, body, grip, grip_shadow, ridge, ridge_lit = _bar_shapes()
    groove_y = BAR_H - HANDLE - 1
    px = []
    for y in range(BAR_H * s):
        row = []
        fill = bar_fill(unit_row(y, s))
        line = y // s   # the groove's rows are whole 1x rows at every scale
        for x in range(BAR_W * s):
            # Colour-keyed edge: a pixel is either fully see-through or opaque,
            # so partial coverage is blended toward the bar, never toward pink.
            if coverage(outer, x, y, SS, s) < 0.5:
                row.append(MAGENTA)
                continue
            c = fill
            if line == groove_y:
                c = lerp(c, (14, 15, 18), 0.55)
            elif line == groove_y + 1:
                c = lerp(c, (86, 92, 106), 0.45)
            c = lerp(c, (14, 15, 18), 0.7 * coverage(ridge, x, y, 4, s))
            c = lerp(c, (92, 98, 112), 0.5 * coverage(ridge_lit, x, y, 4, s))
            c = lerp(c, (10, 11, 13), 0.6 * coverage(grip_shadow, x, y, SS, s))
            c = lerp(c, (150, 160, 176), coverage(grip, x, y, SS, s))
            c = lerp(bar_bevel(unit_row(y, s)), c, coverage(body, x, y, SS, s))
            c = lerp(OUTLINE, c, coverage(rim, x, y, SS, s))
            row.append(to_rgb(c))
        px.append(row)
    return px


# --- buttons ------------------------------------------------------------------

def symbol(name):
    """Transport symbol centred in a BTN_W x BTN_H frame."""
    cx, cy = BTN_W / 2, BTN_H / 2
    if name == "play":
        return polygon([(cx - 4, cy - 5), (cx - 4, cy + 5), (cx + 5, cy)])
    if name == "pause":
        return union(rect(cx - 4, cy - 5, cx - 1, cy + 5),
                     rect(cx + 1, cy - 5, cx + 4, cy + 5))
    if name == "stop":
        return rect(cx - 4, cy - 4, cx + 4, cy + 4)
    if name in ("prev", "next"):
        # Drawn as "next"; "prev" is its mirror image.
        # Whole-pixel vertical edges keep the bar and triangle bases crisp.
        x0 = cx - 6
        shape = union(polygon([(x0, cy - 5), (x0, cy + 5), (x0 + 5, cy)]),
                      polygon([(x0 + 5, cy - 5), (x0 + 5, cy + 5),
                               (x0 + 10, cy)]),
                      rect(x0 + 10, cy - 5, x0 + 12, cy + 5))
        if name == "prev":
            return lambda x, y: shape(BTN_W - x, y)
        return shape
    raise ValueError(name)


def button_frame(name, pressed, under, s=1):
    """One frame at scale s; under(x, y) is the bar pixel (at s) the frame sits on."""
    outer = round_rect(0, 0, BTN_W, BTN_H, BTN_RADIUS)
    face_shape = round_rect(1, 1, BTN_W - 1, BTN_H - 1, BTN_RADIUS - 1)
    inner = round_rect(2, 2, BTN_W - 2, BTN_H - 2, BTN_RADIUS - 2)
    sym = symbol(name)
    if pressed:
        top, bottom = (26, 28, 33), (44, 48, 56)
        rim_top, rim_bottom = (12, 13, 16), (60, 65, 76)   # inset: shaded on top
        ink, shadow = ACCENT, None
        sym = shifted(sym, 1, 1)
    else:
        top, bottom = (92, 99, 114), (50, 54, 63)
        rim_top, rim_bottom = (136, 144, 160), (40, 43, 50)
        ink, shadow = (226, 231, 240), (16, 17, 20)
    glow = shifted(sym, 0, 0)
    px = []
    for y in range(BTN_H * s):
        t = min(1.0, max(0.0, unit_row(y, s) / (BTN_H - 1)))
        face = lerp(top, bottom, t)
        rim = lerp(rim_top, rim_bottom, min(1.0, t * 1.4))
        row = []
        for x in range(BTN_W * s):
            c = face
            if shadow:
                c = lerp(c, shadow, 0.55 * coverage(shifted(sym, 0, 1), x, y, SS, s))
            else:
                # A faint halo so the lit symbol reads on the dark pressed face.
                halo = max(coverage(shifted(glow, dx, dy), x, y, 4, s)
                           for dx, dy in ((-1, 0), (1, 0), (0, -1), (0, 1)))
                c = lerp(c, lerp(face, ACCENT, 0.35), halo)
            c = lerp(c, ink, coverage(sym, x, y, SS, s))
            c = lerp(rim, c, coverage(inner, x, y, SS, s))
            c = lerp(OUTLINE, c, coverage(face_shape, x, y, SS, s))
            c = lerp(under(x, y), c, coverage(outer, x, y, SS, s))
            row.append(to_rgb(c))
        px.append(row)
    return px


def button_positions():
    total = len(BUTTONS) * BTN_W + (len(BUTTONS) - 1) * BTN_GAP
    x0 = (BAR_W - total) // 2
    y0 = (BAR_H - HANDLE - BTN_H) // 2
    return {b.name: (x0 + i * (BTN_W + BTN_GAP), y0) for i, b in enumerate(BUTTONS)}


# --- output -------------------------------------------------------------------

def save(path, px):
    """Rows of (r, g, b), top row first, as a 24-bit uncompressed bottom-up BMP."""
    image = Image.new("RGB", (len(px[0]), len(px)))
    image.putdata([p for row in px for p in row])
    # 72 dpi, the resolution the committed bitmaps have always carried.
    image.save(path, "BMP", dpi=(72, 72))


def load(path):
    """(width, height, rows) of a BMP written by save(); fails on any other layout."""
    with open(path, "rb") as f:
        head = f.read(54)
    magic, = struct.unpack_from("<2s", head, 0)
    size, width, height, planes, bits, compression = struct.unpack_from("<IiiHHI", head, 14)
    # The skin loader takes far more, but these bitmaps stay the plainest kind there is.
    assert (magic, size, planes, bits, compression) == (b"BM", 40, 1, 24, 0), path
    assert width > 0 and height > 0, "%s: not bottom-up" % path
    with Image.open(path) as image:
        data = list(image.convert("RGB").getdata())
    return width, height, [data[y * width:(y + 1) * width] for y in range(height)]


def twice_name(bitmap):
    """The @2x picture beside a picture: prev.bmp -> prev@2x.bmp."""
    stem, ext = os.path.splitext(bitmap)
    return stem + "@2x" + ext


def main():
    os.makedirs(OUT, exist_ok=True)
    pos = button_positions()
    backgrounds = {}
    for s, name_of in ((1, lambda n: n), (2, twice_name)):
        bg = backgrounds[s] = bar_pixels(s)
        save(os.path.join(OUT, name_of("bg.bmp")), bg)
        for button in BUTTONS:
            name = button.name
            bx, by = pos[name]
            # Corners take the bar's own colour, so the strip looks right whether
            # or not the player keys magenta out of buttons.
            under = lambda x, y: bg[by * s + y][bx * s + x]  # noqa: E731
            normal = button_frame(name, False, under, s)
            pressed = button_frame(name, True, under, s)
            save(os.path.join(OUT, name_of(button.bitmap)),
                 [a + b for a, b in zip(normal, pressed)])
    bg = backgrounds[1]

    lines = ["[pos]"]
    for b in BUTTONS:
        lines += ["%s=%d" % (b.key_x, pos[b.name][0]), "%s=%d" % (b.key_y, pos[b.name][1])]
    lines += ["", "[ops]", "handle=%d" % HANDLE, ""]
    with open(os.path.join(OUT, "skin.ini"), "w", newline="\n") as f:
        f.write("\n".join(lines))

    # Read everything back: sizes must match what the player will assume.
    w, h, rows = load(os.path.join(OUT, "bg.bmp"))
    assert (w, h) == (BAR_W, BAR_H) and rows == [list(r) for r in bg]
    assert rows[h // 2][w // 2] != MAGENTA and rows[0][0] == MAGENTA
    for button in BUTTONS:
        name = button.name
        w, h, rows = load(os.path.join(OUT, button.bitmap))
        assert (w, h) == (2 * BTN_W, BTN_H), name
        assert rows[h // 2][:BTN_W] != rows[h // 2][BTN_W:], name
        assert all(p != MAGENTA for r in rows for p in r), name
        bx, by = pos[name]
        assert 0 <= bx and bx + BTN_W <= BAR_W and by + BTN_H <= BAR_H - HANDLE
    # The @2x set: exactly twice each picture, and drawn, not doubled.
    for bitmap, size in [("bg.bmp", (BAR_W, BAR_H))] + [(b.bitmap, (2 * BTN_W, BTN_H)) for b in BUTTONS]:
        w, h, rows = load(os.path.join(OUT, twice_name(bitmap)))
        assert (w, h) == (2 * size[0], 2 * size[1]), bitmap
        assert any(r[x] != r[x + 1] for r in rows for x in range(0, w, 2)), bitmap
    print("wrote %s" % os.path.relpath(OUT, ROOT))


if __name__ == "__main__":
    main()

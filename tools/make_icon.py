#!/usr/bin/python3
"""Draw the application icon into src/res/brivel.ico.

A dark rounded tile in the skin's colours with the accent play triangle and the
grip line of the bar's handle. Sizes 48, 32, 24 and 16, each as a 256-colour
entry (fixed palette, AND-mask transparency) and a 32-bit entry with alpha.
"""

import io
import os
import struct
import sys

sys.dont_write_bytecode = True   # keep tools/ free of __pycache__
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from PIL import Image  # noqa: E402  (Debian's python3-pil, hence /usr/bin/python3)
from make_skin import (ACCENT, OUTLINE, ROOT, coverage, lerp, polygon,  # noqa: E402
                       round_rect, shifted, to_rgb)

SIZES = (48, 32, 24, 16)
OUT = os.path.join(ROOT, "src", "res", "brivel.ico")


def palette():
    """6x6x6 colour cube followed by 40 greys that fall between its 6 greys."""
    pal = [(r * 51, g * 51, b * 51) for r in range(6) for g in range(6) for b in range(6)]
    pal += [(v, v, v) for v in (round(i * 255 / 41) for i in range(1, 41))]
    assert len(pal) == 256
    return pal


def draw(s, shaded=True):
    """Rows of (r, g, b, a) for an s x s icon.

    shaded=False keeps the triangle one flat colour: the fixed palette would
    cut its gradient into two hard bands.
    """
    m = max(1, round(s / 16))
    rad = s * 0.2
    outer = round_rect(m, m, s - m, s - m, rad)
    rim = round_rect(m + 1, m + 1, s - m - 1, s - m - 1, rad - 1)
    body = round_rect(m + 2, m + 2, s - m - 2, s - m - 2, rad - 2)
    # Play triangle, its centroid on the tile's centre (slightly above, to
    # leave room for the grip).
    h = s * 0.46
    w = h * 0.9
    cx, cy = s / 2, s / 2 - (s * 0.04 if s >= 24 else 0)
    tri = polygon([(cx - w / 3, cy - h / 2), (cx - w / 3, cy + h / 2),
                   (cx + 2 * w / 3, cy)])
    tri_shadow = shifted(tri, 0, max(1, s / 32))
    grip = None
    if s >= 24:
        gy = s - m - 2 - s / 10
        grip = round_rect(s * 0.32, gy, s * 0.68, gy + s / 48, s / 96)
    rows = []
    for y in range(s):
        t = (y - m) / max(1, s - 2 * m - 1)
        fill = lerp((62, 67, 79), (22, 24, 29), min(1.0, max(0.0, t)))
        bevel = lerp((120, 128, 144), (34, 37, 43), min(1.0, max(0.0, t * 1.6)))
        ink = ACCENT
        if shaded:
            ink = lerp((150, 220, 255), ACCENT, min(1.0, max(0.0, (y - cy + h / 2) / h)))
        row = []
        for x in range(s):
            a = coverage(outer, x, y)
            if a == 0:
                row.append((0, 0, 0, 0))
                continue
            c = lerp(fill, (8, 9, 11), 0.6 * coverage(tri_shadow, x, y))
            c = lerp(c, ink, coverage(tri, x, y))
            if grip:
                c = lerp(c, (150, 160, 176), coverage(grip, x, y))
            c = lerp(bevel, c, coverage(body, x, y))
            c = lerp(OUTLINE, c, coverage(rim, x, y))
            row.append(to_rgb(c) + (int(round(a * 255)),))
        rows.append(row)
    return rows


def _mask(rows, transparent):
    """1-bit AND mask, bottom-up, rows padded to 4 bytes; 1 = see-through."""
    s = len(rows)
    stride = ((s + 31) // 32) * 4
    out = bytearray()
    for row in reversed(rows):
        bits = bytearray(stride)
        for x, p in enumerate(row):
            if transparent(p):
                bits[x >> 3] |= 0x80 >> (x & 7)
        out += bits
    return bytes(out)


def _info(s, bits, image_size, colours):
    # biHeight counts the colour bitmap and the mask stacked together.
    return struct.pack("<IiiHHIIiiII", 40, s, 2 * s, 1, bits, 0, image_size,
                       0, 0, colours, 0)


def _dib_body(image):
    """What follows the header in Pillow's DIB of the image: the palette, if any, then the
    bottom-up rows padded to 4 bytes. The header itself is the icon's own (see _info)."""
    dib = io.BytesIO()
    image.save(dib, "DIB")
    return dib.getvalue()[40:]


def entry_32(rows):
    s = len(rows)
    image = Image.new("RGBA", (s, s))
    image.putdata([p for row in rows for p in row])
    xor = _dib_body(image)
    mask = _mask(rows, lambda p: p[3] == 0)
    return _info(s, 32, len(xor) + len(mask), 0) + xor + mask


def entry_8(rows, pal):
    s = len(rows)
    cache = {}

    def nearest(c):
        if c not in cache:
            cache[c] = min(range(len(pal)), key=lambda i: (
                sum((p - q) ** 2 for p, q in zip(pal[i], c)), i))
        return cache[c]

    opaque = lambda p: p[3] >= 128  # noqa: E731
    image = Image.new("P", (s, s))
    image.putpalette([v for c in pal for v in c])
    # Masked-out pixels index black so the XOR step leaves the desktop alone.
    image.putdata([nearest(p[:3]) if opaque(p) else 0 for row in rows for p in row])
    body = _dib_body(image)
    table, xor = body[:4 * len(pal)], body[4 * len(pal):]
    mask = _mask(rows, lambda p: not opaque(p))
    return _info(s, 8, len(xor) + len(mask), 256) + table + xor + mask


def build():
    pal = palette()
    images = []
    for s in SIZES:
        images.append((s, 8, entry_8(draw(s, shaded=False), pal)))
        images.append((s, 32, entry_32(draw(s))))
    head = struct.pack("<HHH", 0, 1, len(images))
    offset = len(head) + 16 * len(images)
    directory, blobs = b"", b""
    for s, bits, data in images:
        # bColorCount is 0 for 256 colours and up; it only counts smaller palettes.
        directory += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, bits,
                                 len(data), offset)
        offset += len(data)
        blobs += data
    return head + directory + blobs


def check(blob):
    """Walk the directory back and make sure every entry is where it claims."""
    reserved, kind, count = struct.unpack_from("<HHH", blob, 0)
    assert (reserved, kind, count) == (0, 1, 2 * len(SIZES))
    for i in range(count):
        w, h, ncol, _, planes, bits, size, off = struct.unpack_from(
            "<BBBBHHII", blob, 6 + 16 * i)
        assert w == h == SIZES[i // 2] and ncol == 0 and planes == 1
        assert bits == (8, 32)[i % 2] and off + size <= len(blob)
        hdr = struct.unpack_from("<IiiHHI", blob, off)
        assert hdr == (40, w, 2 * h, 1, bits, 0)
        row = (w + 3) & ~3 if bits == 8 else 4 * w
        extra = 40 + (1024 if bits == 8 else 0)
        assert size == extra + h * row + h * ((w + 31) // 32) * 4


def main():
    blob = build()
    check(blob)
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "wb") as f:
        f.write(blob)
    print("wrote %s (%d bytes)" % (os.path.relpath(OUT, ROOT), len(blob)))


if __name__ == "__main__":
    main()

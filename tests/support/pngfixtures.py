#!/usr/bin/env python3
"""The PNG files a decoder's tests read, written by pngkinds into one folder.

    pngfixtures.py FOLDER

For each kind of pngkinds.KINDS, FOLDER/<kind>.png and FOLDER/<kind>.rgba: the pixels every bar
draws from it, R G B A a pixel, top row first (alpha 255 where the kind has none). For each damage
of pngkinds.DAMAGES, FOLDER/<damage>.png and FOLDER/<damage>.reason, the reason it is refused with.
Files whose compressed data only the decoder can judge: those it takes all the same (ACCEPTED) get
a .rgba, those it refuses (REFUSED) a .reason.
The pictures are 13 x 11: odd sizes, so that rows of 1, 2 and 4 bits end inside a byte and every
pass of an interlaced picture is cut short.
"""
import pathlib
import struct
import sys
import zlib

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import pngkinds  # noqa: E402

WIDTH, HEIGHT = 13, 11


def colour(x, y):
    return ((x * 19 + y * 7) % 256, (x * 5 + y * 29 + 40) % 256, (255 - x * 11 - y * 13) % 256)


def pixel_of(kind):
    """A pixel function that uses what `kind` can hold and nothing more."""
    colour_type, depth, _, _ = pngkinds.KINDS[kind]
    if kind.endswith("-trns") and colour_type != 3:
        key = (255, 0, 255) if colour_type == 2 else (77, 77, 77)

        def keyed(x, y):
            if (x + y) % 4 == 0:
                return key + (0,)
            c = colour(x, y) if colour_type == 2 else (((x * 17 + y * 3) % 256,) * 3)
            if c == key:
                c = (c[0] ^ 1,) * 3 if colour_type == 0 else (c[0], 1, c[2])
            return c + (255,)
        return keyed
    if colour_type in (0, 4):
        levels = 2 ** min(depth, 8) - 1

        def grey(x, y):
            v = ((x * 3 + y * 5) % (levels + 1)) * (255 // levels)
            a = (x * 23 + y * 41) % 256 if colour_type == 4 else 255
            return (v, v, v, a)
        return grey
    if colour_type == 3:
        count = min(2 ** depth, 12)
        palette = [colour(i * 3, i) + ((i * 40) % 256 if kind.endswith("-trns") else 255,)
                   for i in range(count)]
        return lambda x, y: palette[(x + 2 * y) % count]
    alpha = colour_type == 6
    return lambda x, y: colour(x, y) + (((x * 31 + y * 17) % 256) if alpha else 255,)


def rgba_bytes(pixels):
    return bytes(v for p in pixels for v in p)


def rgba8(idats_of_raw):
    """An 8-bit RGBA file whose IDAT chunks hold idats_of_raw(raw), and its pixels."""
    pixel = pixel_of("rgba8")
    pixels = [pixel(x, y) for y in range(HEIGHT) for x in range(WIDTH)]
    raw = b"".join(b"\0" + bytes(v for p in pixels[y * WIDTH:(y + 1) * WIDTH] for v in p)
                   for y in range(HEIGHT))
    header = pngkinds.chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0))
    idats = b"".join(pngkinds.chunk(b"IDAT", data) for data in idats_of_raw(raw))
    return pngkinds.SIGNATURE + header + idats + pngkinds.chunk(b"IEND", b""), pixels


def bad_adler(raw):
    data = bytearray(zlib.compress(raw, 9))
    data[-1] ^= 0xFF
    return bytes(data)


# Damage that only the decoder sees. libpng, on Linux and under the Windows imaging component
# alike, checks the compressed stream's Adler-32 as it inflates the last row when the checksum is
# there to read, and only warns of one it reads after the last row (in an IDAT of its own), as of
# data past the picture.
ACCEPTED = {
    "too-much-data": lambda raw: [zlib.compress(raw + b"\0" * 64, 9)],
    "late-bad-adler": lambda raw: [bad_adler(raw)[:-4], bad_adler(raw)[-4:]],
}
REFUSED = {
    "bad-adler": lambda raw: [bad_adler(raw)],
}


def main(folder):
    out = pathlib.Path(folder)
    out.mkdir(parents=True, exist_ok=True)
    for kind in pngkinds.KINDS:
        pixel = pixel_of(kind)
        pngkinds.write(str(out / f"{kind}.png"), WIDTH, HEIGHT, pixel, kind)
        (out / f"{kind}.rgba").write_bytes(rgba_bytes(pngkinds.expected(WIDTH, HEIGHT, pixel, kind)))
    for damage in pngkinds.DAMAGES:
        reason = pngkinds.write_damaged(str(out / f"{damage}.png"), WIDTH, HEIGHT, pixel_of("rgba8"), damage)
        (out / f"{damage}.reason").write_text(reason)
    for name, idats in ACCEPTED.items():
        body, pixels = rgba8(idats)
        (out / f"{name}.png").write_bytes(body)
        (out / f"{name}.rgba").write_bytes(rgba_bytes(pixels))
    for name, idats in REFUSED.items():
        (out / f"{name}.png").write_bytes(rgba8(idats)[0])
        (out / f"{name}.reason").write_text(pngkinds.REASONS["bad-data"])


if __name__ == "__main__":
    main(sys.argv[1])

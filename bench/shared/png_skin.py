"""A skin's pictures saved as PNG, for the benches' PNG-skin rows: every .bmp of the skin written as
a .png of the same pixels (8-bit truecolour, deflated as image editors do), the BMPs left out, so
that the bar reads the PNGs where it looked for the BMPs and shows the same picture."""
import pathlib
import shutil
import struct
import zlib

from bench.shared.bmp import read_bmp


def _chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def png_bytes(width, height, rows):
    """A PNG file of rows[y][x] = (r, g, b), y = 0 on top."""
    raw = b"".join(b"\0" + bytes(channel for pixel in row for channel in pixel) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + _chunk(b"IDAT", zlib.compress(raw, 9)) + _chunk(b"IEND", b""))


def write(source, target):
    """The skin folder `source` copied to `target` with its pictures as PNG; returns `target`."""
    source, target = pathlib.Path(source), pathlib.Path(target)
    shutil.copytree(source, target, ignore=shutil.ignore_patterns("*.bmp"))
    for bmp in source.glob("*.bmp"):
        (target / (bmp.stem + ".png")).write_bytes(png_bytes(*read_bmp(bmp)))
    return target

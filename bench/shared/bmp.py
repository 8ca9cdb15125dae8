"""The BMP reading and writing the benches need for the skins' pictures: uncompressed 24-bit, and
32-bit with an alpha channel (BI_RGB with alpha in the fourth byte, or BI_BITFIELDS with the
standard masks in a V5 header)."""
import pathlib
import struct

BI_RGB, BI_BITFIELDS = 0, 3
# The masks an image editor writes for 32-bit BGRA.
MASKS = (0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)


def read_bmp(path, alpha=False):
    """(width, height, rows) of an uncompressed 24- or 32-bit BMP; rows[y][x] = (r, g, b), or
    (r, g, b, a) with `alpha` (255 for a 24-bit picture), y = 0 on top."""
    data = pathlib.Path(path).read_bytes()
    offset = int.from_bytes(data[10:14], "little")
    header = int.from_bytes(data[14:18], "little")
    width = int.from_bytes(data[18:22], "little", signed=True)
    height = int.from_bytes(data[22:26], "little", signed=True)
    bpp = int.from_bytes(data[28:30], "little")
    compression = int.from_bytes(data[30:34], "little")
    if bpp == 24 and compression == BI_RGB:
        size = 3
    elif bpp == 32 and (compression == BI_RGB or
                        (compression == BI_BITFIELDS and header >= 56 and
                         struct.unpack_from("<4I", data, 54) == MASKS)):
        size = 4
    else:
        raise ValueError(f"{path}: {bpp} bits per pixel, compression {compression}: "
                         "expected 24-bit, or 32-bit BGRA")
    stride = (width * size + 3) & ~3
    rows = []
    for y in range(abs(height)):
        row = y if height < 0 else abs(height) - 1 - y
        base = offset + row * stride
        pixels = []
        for x in range(width):
            p = base + size * x
            rgb = (data[p + 2], data[p + 1], data[p])
            pixels.append(rgb + ((data[p + 3] if size == 4 else 255),) if alpha else rgb)
        rows.append(pixels)
    return width, abs(height), rows


def bmp32_bytes(rows, v5=True):
    """A bottom-up 32-bit BMP of rows[y][x] = (r, g, b, a), straight (not premultiplied) alpha: with
    a BITMAPV5HEADER and BI_BITFIELDS masks, as image editors write one, or (v5 False) a 40-byte
    header and BI_RGB, the alpha in each pixel's fourth byte."""
    height, width = len(rows), len(rows[0])
    pixels = b"".join(bytes(c for r, g, b, a in row for c in (b, g, r, a)) for row in reversed(rows))
    if v5:
        # Masks, then sRGB ('sRGB' as the colour space), no end points, gamma or profile; intent
        # LCS_GM_IMAGES (4).
        info = struct.pack("<IiiHHIIiiII", 124, width, height, 1, 32, BI_BITFIELDS, len(pixels),
                           2835, 2835, 0, 0)
        info += struct.pack("<4I", *MASKS) + b"BGRs" + bytes(36) + bytes(12)
        info += struct.pack("<4I", 4, 0, 0, 0)
    else:
        info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 32, BI_RGB, len(pixels),
                           2835, 2835, 0, 0)
    offset = 14 + len(info)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + pixels

"""Minimal reader/writer for uncompressed 24-bit Windows BMP files.

    write_bmp(path, width, height, pixel)
        pixel(x, y) -> (r, g, b), each 0..255; y = 0 is the top row.
        Writes a bottom-up BMP with a BITMAPINFOHEADER, rows padded to 4 bytes.

    read_bmp(path) -> (width, height, rows)
        rows[y][x] == (r, g, b), y = 0 is the top row. Only 24-bit BI_RGB
        files are accepted (bottom-up or top-down).

Pure magenta (255, 0, 255) is the skin's see-through colour.
"""

import struct

MAGENTA = (255, 0, 255)


def _row_size(width):
    return (width * 3 + 3) & ~3


def write_bmp(path, width, height, pixel):
    if width <= 0 or height <= 0:
        raise ValueError("bitmap must be at least 1x1")
    stride = _row_size(width)
    pad = b"\0" * (stride - width * 3)
    data = bytearray()
    for y in range(height - 1, -1, -1):
        for x in range(width):
            r, g, b = pixel(x, y)
            data += bytes((b, g, r))
        data += pad
    offset = 14 + 40
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    # 2835 px/m is 72 dpi; BI_RGB, no palette.
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0,
                       len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + bytes(data))


def read_bmp(path):
    with open(path, "rb") as f:
        blob = f.read()
    magic, _size, _r1, _r2, offset = struct.unpack_from("<2sIHHI", blob, 0)
    if magic != b"BM":
        raise ValueError("%s: not a BMP file" % path)
    (hsize, width, height, planes, bits,
     compression) = struct.unpack_from("<IiiHHI", blob, 14)
    if hsize < 40 or planes != 1 or bits != 24 or compression != 0:
        raise ValueError("%s: only uncompressed 24-bit BMPs are supported" % path)
    top_down = height < 0
    height = abs(height)
    stride = _row_size(width)
    if offset + stride * height > len(blob):
        raise ValueError("%s: truncated pixel data" % path)
    rows = []
    for y in range(height):
        src = y if top_down else height - 1 - y
        base = offset + src * stride
        rows.append([(blob[base + 3 * x + 2], blob[base + 3 * x + 1],
                      blob[base + 3 * x]) for x in range(width)])
    return width, height, rows

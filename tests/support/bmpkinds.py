"""BMP files of the less common kinds that skins from the wild come in, for the tests.

    write(path, width, height, pixel, kind)
        pixel(x, y) -> (r, g, b), y = 0 the top row; kind one of KINDS.
    write_damaged(path, width, height, pixel, damage)
        the same picture in a file with one kind of damage that readers draw over (DAMAGES).

Paletted kinds take their colour table from the picture's own colours (at most 2 ** bits of them);
16-bit kinds hold only colours whose channels are 0 or 255. Image libraries do not write most of
these kinds, so they are written here field by field; the tests read them back with Pillow to make
sure each file says what it is meant to.
"""
import struct

# kind: (info header size, bit count, compression, top-down)
KINDS = {
    "rgb24": (40, 24, 0, False),
    "rgb24-top-down": (40, 24, 0, True),
    "rgb32-fields-v5": (124, 32, 3, False),
    "rgb16-565": (40, 16, 3, False),
    "pal8": (40, 8, 0, False),
    "pal4": (40, 4, 0, False),
    "pal1": (40, 1, 0, False),
    "rle8": (40, 8, 1, False),
    "rle4": (40, 4, 2, False),
    "core8": (12, 8, 0, False),
    "core24": (12, 24, 0, False),
}
MASKS_565 = (0xF800, 0x07E0, 0x001F)
MASKS_32 = (0xFF0000, 0x00FF00, 0x0000FF)


def _rows_bottom_up(width, height, pixel, top_down):
    order = range(height) if top_down else range(height - 1, -1, -1)
    return [[pixel(x, y) for x in range(width)] for y in order]


def _pack(row, bits, index, masks):
    out = bytearray()
    if bits in (1, 4):
        per_byte = 8 // bits
        for start in range(0, len(row), per_byte):
            byte = 0
            for i, colour in enumerate(row[start:start + per_byte]):
                byte |= index[colour] << (8 - bits * (i + 1))
            out.append(byte)
    elif bits == 8:
        out += bytes(index[c] for c in row)
    elif bits == 16:
        for r, g, b in row:
            if any(v not in (0, 255) for v in (r, g, b)):
                raise ValueError(f"({r}, {g}, {b}) has no exact 16-bit form")
            value = (masks[0] if r else 0) | (masks[1] if g else 0) | (masks[2] if b else 0)
            out += struct.pack("<H", value)
    else:
        for r, g, b in row:
            out += bytes((b, g, r)) + (b"\0" if bits == 32 else b"")
    out += b"\0" * (-len(out) % 4)
    return bytes(out)


def _rle(rows, bits, index, longer=0, end=True, jump_up=0):
    """The rows as runs, each row's last run `longer` pixels past its end; without the end mark when
    not `end`; with `jump_up`, the top row (the last) ends after its first run with a jump that many
    rows up, past the top, instead."""
    out = bytearray()
    for number, row in enumerate(rows):
        top = number == len(rows) - 1
        x = 0
        while x < len(row):
            run = 1
            while x + run < len(row) and run < 255 and row[x + run] == row[x]:
                run += 1
            value = index[row[x]]
            extra = longer if x + run == len(row) else 0
            if run + extra > 255:
                raise ValueError(f"a run of {run + extra} does not fit a byte")
            out += bytes((run + extra, value if bits == 8 else value << 4 | value))
            x += run
            if top and jump_up:
                return bytes(out + bytes((0, 2, 0, jump_up)))
        out += b"\0\0"  # end of the row
    return bytes(out + (b"\0\1" if end else b""))  # end of the picture


# damage: the kind it is written in
DAMAGES = {
    # Each row's last run 8 pixels too long; the top row ends after its first run with a jump 3 rows
    # up, out of the picture.
    "rle8-past-the-ends": "rle8",
    "rle4-no-end-mark": "rle4",  # the stream ends with its last row
    "pal8-past-the-table": "pal8",  # black pixels stored as index 255, past the picture's own colours
    "pal8-short-table": "pal8",  # the header claims 16 colours; the pixels follow the picture's own
    "v5-embedded-profile": "rgb24",  # a Windows 5 header with a (made-up) profile after the pixels
}
BLACK = (0, 0, 0)


def write_damaged(path, width, height, pixel, damage):
    kind = DAMAGES[damage]
    options = {
        "rle8-past-the-ends": {"rle": {"longer": 8, "jump_up": 3}},
        "rle4-no-end-mark": {"rle": {"end": False}},
        "pal8-past-the-table": {"past_the_table": BLACK},
        "pal8-short-table": {"claimed": 16},
        "v5-embedded-profile": {"profile": b"made-up colour profile"},
    }[damage]
    write(path, width, height, pixel, kind, **options)


def write(path, width, height, pixel, kind, rle=None, past_the_table=None, claimed=None, profile=None):
    header_size, bits, compression, top_down = KINDS[kind]
    if profile is not None:
        header_size = 124
    rows = _rows_bottom_up(width, height, pixel, top_down)
    palette, index, masks = [], {}, ()
    if bits <= 8:
        for row in rows:
            for colour in row:
                if colour not in index and colour != past_the_table:
                    index[colour] = len(palette)
                    palette.append(colour)
        if len(palette) > 1 << bits:
            raise ValueError(f"{len(palette)} colours do not fit {bits} bits")
        if past_the_table is not None:
            index[past_the_table] = 255
    if compression == 3:
        masks = MASKS_565 if bits == 16 else MASKS_32
    if compression in (1, 2):
        pixels = _rle(rows, bits, index, **(rle or {}))
    else:
        pixels = b"".join(_pack(row, bits, index, masks or MASKS_32) for row in rows)

    if header_size == 12:
        info = struct.pack("<IHHHH", 12, width, height, 1, bits)
        table = b"".join(bytes((b, g, r)) for r, g, b in palette)
    else:
        info = struct.pack("<IiiHHIIiiII", header_size, width, -height if top_down else height, 1, bits,
                           compression, len(pixels), 2835, 2835, claimed or len(palette), 0)
        if header_size > 40:
            info += struct.pack("<III", *masks) if masks else b"\0" * 12
            info += b"\0" * (header_size - len(info))
        elif masks:
            info += struct.pack("<III", *masks)
        table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    offset = 14 + len(info) + len(table)
    if profile is not None:  # 'MBED'; the profile's place counts from the info header
        info = bytearray(info)
        struct.pack_into("<I", info, 56, 0x4D424544)
        struct.pack_into("<II", info, 112, offset - 14 + len(pixels), len(profile))
        pixels += profile
    head = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    with open(path, "wb") as f:
        f.write(head + bytes(info) + table + pixels)

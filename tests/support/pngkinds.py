"""PNG files of every kind skins come in, written chunk by chunk, for the tests.

    write(path, width, height, pixel, kind)
        pixel(x, y) -> (r, g, b, a), y = 0 the top row; kind one of KINDS.
    expected(width, height, pixel, kind) -> [(r, g, b, a), ...], top row first
        what every bar and tool draws from that file: the pixels as stored, 16-bit channels taken to
        their high byte, alpha 255 where the kind has none.
    write_damaged(path, width, height, pixel, damage)
        an 8-bit RGBA file with one kind of damage (DAMAGES), and REASONS[damage], the reason every
        platform refuses it with ("Invalid picture: <path>: <reason>").

What each kind can hold: grey kinds only grey pixels (and at 1, 2 or 4 bits only the levels those
bits have); kinds without alpha only opaque pixels, except the "-trns" ones, whose see-through
pixels all share one colour that no opaque pixel has (it becomes the tRNS colour); palette kinds at
most 2 ** bits colours. A pixel a kind cannot hold raises ValueError, so a fixture never tests
something other than it says. 16-bit kinds store each channel v as v * 256 + a low byte that varies
from pixel to pixel, so a decoder that rounds instead of taking the high byte shows.
"""
import struct
import zlib

# kind: (colour type, bit depth, interlaced, extra chunks before IDAT)
GAMMA_AND_PROFILE = [
    (b"gAMA", struct.pack(">I", 100000)),  # linear: a decoder that applied it would brighten the mid-tones
    (b"cHRM", struct.pack(">8I", 31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000)),
    (b"iCCP", b"own\0\0" + zlib.compress(b"\0" * 128)),
    (b"tEXt", b"Comment\0made by the tests"),
]
KINDS = {
    "rgb8": (2, 8, False, []),
    "rgba8": (6, 8, False, []),
    "rgb16": (2, 16, False, []),
    "rgba16": (6, 16, False, []),
    "grey8": (0, 8, False, []),
    "grey4": (0, 4, False, []),
    "grey1": (0, 1, False, []),
    "grey16": (0, 16, False, []),
    "grey-alpha8": (4, 8, False, []),
    "grey-alpha16": (4, 16, False, []),
    "pal8": (3, 8, False, []),
    "pal4": (3, 4, False, []),
    "pal2": (3, 2, False, []),
    "pal1": (3, 1, False, []),
    "pal8-trns": (3, 8, False, []),
    "rgb8-trns": (2, 8, False, []),
    "grey8-trns": (0, 8, False, []),
    "rgba8-interlaced": (6, 8, True, []),
    "pal4-interlaced": (3, 4, True, []),
    "rgba8-gamma": (6, 8, False, GAMMA_AND_PROFILE),
}
SIGNATURE = b"\x89PNG\r\n\x1a\n"
SRGB_SEE_THROUGH = (255, 0, 255)


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def _low_byte(x, y):
    return (x * 53 + y * 17 + 91) & 0xFF


def _is_grey(p):
    return p[0] == p[1] == p[2]


def _check(width, height, pixel, kind):
    colour_type, depth, _, _ = KINDS[kind]
    pixels = [[tuple(pixel(x, y)) for x in range(width)] for y in range(height)]
    trns = kind.endswith("-trns") and colour_type != 3
    see_through = {p[:3] for row in pixels for p in row if p[3] == 0} if trns else set()
    for row in pixels:
        for p in row:
            if colour_type in (0, 4) and not _is_grey(p):
                raise ValueError(f"{p} is not grey: a {kind} file cannot hold it")
            if colour_type == 0 and depth < 8 and p[0] % (255 // (2 ** depth - 1)):
                raise ValueError(f"{p} is no level of {depth}-bit grey")
            if colour_type in (0, 2) and not trns and p[3] != 255:
                raise ValueError(f"{p} is not opaque: a {kind} file has no alpha")
            if trns and p[3] not in (0, 255):
                raise ValueError(f"{p}: a tRNS colour is see-through or opaque, nothing between")
    if trns:
        if len(see_through) > 1:
            raise ValueError(f"see-through pixels of {kind} must share one colour, not {see_through}")
        if any(p[3] == 255 and p[:3] in see_through for row in pixels for p in row):
            raise ValueError("an opaque pixel has the tRNS colour")
    return pixels, see_through


def _palette(pixels, depth):
    colours = []
    for row in pixels:
        for p in row:
            if p not in colours:
                colours.append(p)
    if len(colours) > 2 ** depth:
        raise ValueError(f"{len(colours)} colours do not fit a {depth}-bit palette")
    return colours


def _pack_row(samples, depth):
    if depth == 8:
        return bytes(samples)
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    out = bytearray()
    per_byte = 8 // depth
    for start in range(0, len(samples), per_byte):
        byte = 0
        for i, s in enumerate(samples[start:start + per_byte]):
            byte |= s << (8 - depth * (i + 1))
        out.append(byte)
    return bytes(out)


def _samples(p, x, y, colour_type, depth, palette):
    """One pixel's stored samples."""
    if colour_type == 3:
        return [palette.index(p)]
    channels = {0: p[:1], 2: p[:3], 4: (p[0], p[3]), 6: p}[colour_type]
    if depth == 16:
        return [v << 8 | _low_byte(x, y) for v in channels]
    if depth < 8:
        return [channels[0] // (255 // (2 ** depth - 1))]
    return list(channels)


# Adam7: (first column, first row, column step, row step) of each pass.
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def _raw(pixels, width, height, colour_type, depth, interlaced, palette):
    def rows(xs, ys):
        out = b""
        for y in ys:
            samples = []
            for x in xs:
                samples += _samples(pixels[y][x], x, y, colour_type, depth, palette)
            out += b"\0" + _pack_row(samples, depth)  # filter type 0
        return out

    if not interlaced:
        return rows(range(width), range(height))
    out = b""
    for x0, y0, dx, dy in ADAM7:
        xs, ys = range(x0, width, dx), range(y0, height, dy)
        if len(xs) and len(ys):
            out += rows(xs, ys)
    return out


def encode(width, height, pixel, kind):
    colour_type, depth, interlaced, extra = KINDS[kind]
    pixels, see_through = _check(width, height, pixel, kind)
    palette = _palette(pixels, depth) if colour_type == 3 else None
    out = SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0,
                                                 1 if interlaced else 0))
    for name, body in extra:
        out += chunk(name, body)
    if palette is not None:
        out += chunk(b"PLTE", b"".join(bytes(p[:3]) for p in palette))
        if any(p[3] != 255 for p in palette):
            out += chunk(b"tRNS", bytes(p[3] for p in palette))
    elif see_through:
        (r, g, b), = see_through
        if colour_type == 0:
            out += chunk(b"tRNS", struct.pack(">H", r))
        else:
            out += chunk(b"tRNS", struct.pack(">HHH", r, g, b))
    data = zlib.compress(_raw(pixels, width, height, colour_type, depth, interlaced, palette), 9)
    # Two IDAT chunks, as many writers split them.
    half = len(data) // 2
    out += chunk(b"IDAT", data[:half]) + chunk(b"IDAT", data[half:]) + chunk(b"IEND", b"")
    return out


def write(path, width, height, pixel, kind):
    with open(path, "wb") as f:
        f.write(encode(width, height, pixel, kind))


def expected(width, height, pixel, kind):
    pixels, _ = _check(width, height, pixel, kind)
    return [p for row in pixels for p in row]


DAMAGES = ["bad-checksum", "cut-short", "huge-chunk", "too-large", "bad-data", "not-enough-data", "jpeg"]
REASONS = {
    "bad-checksum": "the checksum of its IDAT chunk is wrong: the file is damaged",
    "cut-short": "the file is cut short: it ends inside its IDAT chunk (of {idat} bytes)",
    "huge-chunk": "its tEXt chunk claims 4294967280 bytes, more than a PNG chunk may hold: the file is damaged",
    "too-large": "20000 x 20000 pixels is too large (at most 16384 on a side and 256 MiB of pixels)",
    "bad-data": "its compressed pixel data is damaged or cut short: save the file again from an editor",
    "not-enough-data": "its compressed pixel data is damaged or cut short: save the file again from an editor",
    "jpeg": "it is a JPEG picture, not a PNG: export it as PNG",
}


def damaged(width, height, pixel, damage):
    """The bytes of a damaged file, and the reason it is refused with."""
    raw = _raw(*(_check(width, height, pixel, "rgba8")[0], width, height, 6, 8, False, None))
    header = chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data = zlib.compress(raw, 9)
    reason = REASONS[damage]
    if damage == "bad-checksum":
        good = chunk(b"IDAT", data)
        bad = bytearray(good)
        bad[8 + len(data) // 2] ^= 0x40
        body = SIGNATURE + header + bytes(bad) + chunk(b"IEND", b"")
    elif damage == "cut-short":
        body = (SIGNATURE + header + chunk(b"IDAT", data))[:-(len(data) // 2)]
        reason = reason.format(idat=len(data))
    elif damage == "huge-chunk":
        body = SIGNATURE + header + struct.pack(">I", 0xFFFFFFF0) + b"tEXt" + b"x" * 64
    elif damage == "too-large":
        body = SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", 20000, 20000, 8, 6, 0, 0, 0)) + \
            chunk(b"IDAT", data) + chunk(b"IEND", b"")
    elif damage == "bad-data":
        # Checksums right, the deflate stream wrong: only the decoder can tell.
        broken = data[:2] + bytes(b ^ 0xA5 for b in data[2:])
        body = SIGNATURE + header + chunk(b"IDAT", broken) + chunk(b"IEND", b"")
    elif damage == "not-enough-data":
        # A whole, valid stream that holds only half the rows.
        short = zlib.compress(raw[:len(raw) // 2], 9)
        body = SIGNATURE + header + chunk(b"IDAT", short) + chunk(b"IEND", b"")
    elif damage == "jpeg":
        body = b"\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00" + b"\xff\xd9"
    else:
        raise ValueError(damage)
    return body, reason


def write_damaged(path, width, height, pixel, damage):
    body, reason = damaged(width, height, pixel, damage)
    with open(path, "wb") as f:
        f.write(body)
    return reason

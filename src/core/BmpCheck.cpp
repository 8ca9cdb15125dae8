#include "core/BmpCheck.h"

#include <cstdio>
#include <cstring>

namespace core::bmp {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
// A Windows 5 header's colour space: a profile in the file, or the name of a profile's file.
constexpr std::uint32_t kProfileEmbedded = 0x4D424544;  // 'MBED'
constexpr std::uint32_t kProfileLinked = 0x4C494E4B;    // 'LINK'

std::uint16_t U16(const std::uint8_t* p) noexcept { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

std::uint32_t U32(const std::uint8_t* p) noexcept {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

template <typename... Numbers>
std::string Format(const char* format, Numbers... numbers) {
    char text[200];
    std::snprintf(text, sizeof text, format, numbers...);
    return text;
}

const char* CompressionName(std::uint32_t compression) noexcept {
    switch (compression) {
        case kRgb:
            return "none";
        case kRle8:
            return "RLE8";
        case kRle4:
            return "RLE4";
        case kBitfields:
            return "bit fields";
        default:
            return nullptr;
    }
}

// The picture format a file of another kind announces at its start, for one renamed .bmp.
const char* OtherFormat(const std::uint8_t* data, std::size_t size) noexcept {
    const auto has = [&](std::size_t at, const char* signature, std::size_t length) {
        return size >= at + length && std::memcmp(data + at, signature, length) == 0;
    };
    if (has(0, "\x89PNG\r\n\x1A\n", 8)) return "PNG";
    if (has(0, "\xFF\xD8\xFF", 3)) return "JPEG";
    if (has(0, "GIF87a", 6) || has(0, "GIF89a", 6)) return "GIF";
    if (has(0, "RIFF", 4) && has(8, "WEBP", 4)) return "WebP";
    return nullptr;
}

bool Fits(std::uint32_t compression, std::uint16_t bits) noexcept {
    switch (compression) {
        case kRgb:
            return true;
        case kRle8:
            return bits == 8;
        case kRle4:
            return bits == 4;
        case kBitfields:
            return bits == 16 || bits == 32;
        default:
            return false;
    }
}

// Walks an RLE stream without decoding it: every run and escape must lie inside the file, and
// the stream must end (its end mark, or rows enough for the whole picture). Returns the bytes
// it takes, or 0 when it runs past the end.
std::size_t RleLength(const std::uint8_t* data, std::size_t begin, std::size_t end, const Layout& layout) {
    const std::uint64_t height = static_cast<std::uint64_t>(layout.height);
    std::uint64_t row = 0;
    std::size_t at = begin;
    while (row < height) {
        if (end - at < 2) return 0;
        const std::uint8_t count = data[at];
        const std::uint8_t value = data[at + 1];
        at += 2;
        if (count > 0) continue;  // a run of one colour, already read
        if (value == 0) {         // end of a row
            ++row;
        } else if (value == 1) {  // end of the picture
            return at - begin;
        } else if (value == 2) {  // a jump right and up
            if (end - at < 2) return 0;
            row += data[at + 1];
            at += 2;
        } else {  // literal pixels, padded to a 16-bit boundary
            std::size_t bytes = layout.compression == kRle8 ? value : (value + 1u) / 2;
            bytes += bytes & 1;
            if (end - at < bytes) return 0;
            at += bytes;
        }
    }
    return at - begin;  // every row is there: what follows is not drawn
}

}  // namespace

Result Check(const std::uint8_t* data, std::size_t size) {
    Result result;
    auto refuse = [&result](std::string reason) {
        result.reason = std::move(reason);
        result.damage = {};
        return result;
    };
    if (size == 0) return refuse("the file is empty");
    if (size < 2 || data[0] != 'B' || data[1] != 'M') {
        if (const char* format = OtherFormat(data, size))
            return refuse(std::string("it is a ") + format + " file, not a BMP: export it as BMP");
        return refuse("it is not a BMP file (no \"BM\" at its start)");
    }
    if (size < kFileHeaderSize + 4)
        return refuse(Format("the file is only %llu bytes long", static_cast<unsigned long long>(size)));

    Layout& l = result.layout;
    const std::uint32_t offBits = U32(data + 10);
    l.headerSize = U32(data + kFileHeaderSize);
    switch (l.headerSize) {
        case 12:
        case 40:
        case 52:
        case 56:
        case 108:
        case 124:
            break;
        default:
            return refuse(
                Format("its info header of %llu bytes is none of the known kinds "
                       "(12, 40, 52, 56, 108 or 124 bytes)",
                       static_cast<unsigned long long>(l.headerSize)));
    }
    if (size - kFileHeaderSize < l.headerSize) return refuse("the info header runs past the end of the file");

    const std::uint8_t* info = data + kFileHeaderSize;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint16_t planes = 0;
    std::uint32_t colorsUsed = 0;
    if (l.headerSize == 12) {  // OS/2 core: 16-bit sizes, no compression, 3-byte colours
        width = U16(info + 4);
        height = U16(info + 6);
        planes = U16(info + 8);
        l.bitCount = U16(info + 10);
        l.paletteEntrySize = 3;
    } else {
        width = static_cast<std::int32_t>(U32(info + 4));
        height = static_cast<std::int32_t>(U32(info + 8));
        planes = U16(info + 12);
        l.bitCount = U16(info + 14);
        l.compression = U32(info + 16);
        colorsUsed = U32(info + 32);
        l.paletteEntrySize = 4;
    }

    if (width <= 0) return refuse(Format("its width is %lld pixels", static_cast<long long>(width)));
    if (height == 0) return refuse("its height is 0 pixels");
    if (planes != 1)
        return refuse(Format("it has %u colour planes instead of 1", static_cast<unsigned>(planes)));
    switch (l.bitCount) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            return refuse(Format("a bit count of %u is none of 1, 4, 8, 16, 24 or 32",
                                 static_cast<unsigned>(l.bitCount)));
    }
    if (!Fits(l.compression, l.bitCount)) {
        const char* name = CompressionName(l.compression);
        if (!name)
            return refuse(Format("its compression (%lu) is not one a bitmap can have",
                                 static_cast<unsigned long>(l.compression)));
        return refuse(std::string("its compression (") + name +
                      Format(") does not fit a bit count of %u", static_cast<unsigned>(l.bitCount)));
    }
    l.topDown = height < 0;
    if (l.topDown) height = -height;
    if (l.topDown && (l.compression == kRle8 || l.compression == kRle4))
        return refuse("a top-down bitmap cannot be compressed");
    if (width > kMaxSide || height > kMaxSide ||
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4 > kMaxPixelBytes)
        return refuse(
            Format("%llu x %llu pixels is too large (at most 16384 on a side and 256 MiB of pixels)",
                   static_cast<unsigned long long>(width), static_cast<unsigned long long>(height)));
    l.width = static_cast<std::int32_t>(width);
    l.height = static_cast<std::int32_t>(height);

    std::size_t tables = kFileHeaderSize + l.headerSize;
    if (l.compression == kBitfields) {
        if (l.headerSize == 40) {  // the masks follow the header
            if (size - tables < 12) return refuse("its colour masks run past the end of the file");
            tables += 12;
        }
        // Inside a longer header they sit at the same place.
        for (int i = 0; i < 3; ++i) l.masks[i] = U32(info + 40 + 4 * i);
    }
    if (l.bitCount == 32 && l.compression == kRgb) l.alphaMask = 0xFF000000u;
    if (l.bitCount == 32 && l.compression == kBitfields && l.headerSize >= 56) l.alphaMask = U32(info + 52);

    l.paletteOffset = tables;
    if (l.bitCount <= 8) {
        const std::uint32_t most = 1u << l.bitCount;
        l.paletteEntries = colorsUsed > 0 && colorsUsed < most ? colorsUsed : most;
        const std::uint64_t paletteBytes = static_cast<std::uint64_t>(l.paletteEntries) * l.paletteEntrySize;
        if (size - tables < paletteBytes) return refuse("its colour table runs past the end of the file");
        tables += static_cast<std::size_t>(paletteBytes);
    }

    // Without an offset the pixels follow the tables, as the platform's loader reads them.
    l.pixelOffset = offBits != 0 ? offBits : tables;
    if (l.pixelOffset < kFileHeaderSize + l.headerSize)
        return refuse(Format("its pixel data offset (%llu) points into its header",
                             static_cast<unsigned long long>(l.pixelOffset)));

    // Drawn all the same: a colour table that the pixels cut short, a colour profile.
    Damage& d = result.damage;
    if (l.paletteEntries > 0) {
        const std::size_t room = l.pixelOffset > l.paletteOffset ? l.pixelOffset - l.paletteOffset : 0;
        const std::size_t held = room / l.paletteEntrySize;
        if (held < l.paletteEntries) {
            d.tableIntoPixels = true;
            d.coloursClaimed = colorsUsed;
            d.coloursHeld = static_cast<std::uint32_t>(held);
        }
    }
    if (l.headerSize == 124) {
        const std::uint32_t space = U32(info + 56);
        if (space == kProfileEmbedded) d.profile = Damage::Profile::Embedded;
        if (space == kProfileLinked) d.profile = Damage::Profile::Linked;
    }

    const auto pastTheEnd = [&](std::uint64_t needed) {
        return refuse(
            Format("the pixel data runs past the end of the file (%llu bytes from offset %llu, "
                   "the file has %llu)",
                   static_cast<unsigned long long>(needed), static_cast<unsigned long long>(l.pixelOffset),
                   static_cast<unsigned long long>(size)));
    };
    if (l.compression == kRle8 || l.compression == kRle4) {
        if (l.pixelOffset >= size) return pastTheEnd(2);
        l.pixelBytes = RleLength(data, l.pixelOffset, size, l);
        if (l.pixelBytes == 0) return refuse("its compressed pixel data ends before the picture does");
    } else {
        const std::uint64_t rowBits = static_cast<std::uint64_t>(l.width) * l.bitCount;
        const std::uint64_t stride = (rowBits + 31) / 32 * 4;
        // The last row may come without its padding: editors write such files, and they show.
        const std::uint64_t needed = stride * (static_cast<std::uint64_t>(l.height) - 1) + (rowBits + 7) / 8;
        if (l.pixelOffset > size || size - l.pixelOffset < needed) return pastTheEnd(needed);
        const std::uint64_t there = size - l.pixelOffset;
        const std::uint64_t full = stride * static_cast<std::uint64_t>(l.height);
        l.stride = static_cast<std::size_t>(stride);
        l.pixelBytes = static_cast<std::size_t>(there < full ? there : full);
    }
    result.ok = true;
    return result;
}

}  // namespace core::bmp

// Any bytes at all to the BMP check. It must never read outside them, and what it accepts must be
// a layout the loader can use as it does, without reading outside the file: every promise of
// core::bmp::Layout is checked here against the file's own bytes, and the verdict must not hang on
// bytes the layout does not use.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "core/BmpCheck.h"

namespace {

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t U32(const std::uint8_t* p) { return U16(p) | static_cast<std::uint32_t>(U16(p + 2)) << 16; }

bool Inside(std::uint64_t offset, std::uint64_t length, std::size_t size) {
    return offset <= size && length <= size - offset;
}

// Decodes an RLE stream from a copy of exactly the bytes the layout gives it, so that reading one
// byte more is caught; the stream must end (its end mark, or all its rows) on its last byte.
void WalkRle(const core::bmp::Layout& l, const std::uint8_t* data) {
    const std::vector<std::uint8_t> stream(data + l.pixelOffset, data + l.pixelOffset + l.pixelBytes);
    std::size_t at = 0;
    const auto next = [&] {
        FUZZ_CHECK(at < stream.size(), "the RLE stream of %zu bytes reads on past its end", stream.size());
        return stream[at++];
    };
    std::uint64_t y = 0;  // rows; where a run ends in its row is the decoder's business
    while (y < static_cast<std::uint64_t>(l.height)) {
        const std::uint8_t count = next();
        const std::uint8_t code = next();
        if (count > 0) continue;  // a run, already read
        if (code == 0) {
            ++y;
        } else if (code == 1) {
            break;
        } else if (code == 2) {  // right, then up
            next();
            y += next();
        } else {
            const std::size_t bytes = l.compression == core::bmp::kRle8 ? code : (code + 1u) / 2;
            for (std::size_t i = 0; i < bytes + bytes % 2; ++i) next();
        }
    }
    FUZZ_CHECK(at == stream.size(), "the RLE stream ends after %zu of its %zu bytes", at, stream.size());
}

void CheckLayout(const core::bmp::Layout& l, const std::uint8_t* data, std::size_t size) {
    const std::uint32_t h = l.headerSize;
    FUZZ_CHECK(h == 12 || h == 40 || h == 52 || h == 56 || h == 108 || h == 124, "header of %u bytes", h);
    FUZZ_CHECK(Inside(14, h, size), "the header of %u bytes runs past the end of %zu", h, size);
    FUZZ_CHECK(
        l.width >= 1 && l.width <= core::bmp::kMaxSide && l.height >= 1 && l.height <= core::bmp::kMaxSide,
        "%d x %d pixels", l.width, l.height);
    FUZZ_CHECK(static_cast<std::uint64_t>(l.width) * l.height * 4 <= core::bmp::kMaxPixelBytes,
               "%d x %d pixels", l.width, l.height);

    // What the loader copies into the bitmap's own header is what the file says.
    const std::uint8_t* info = data + 14;
    const bool core = h == 12;
    const std::int64_t height = core ? U16(info + 6) : static_cast<std::int32_t>(U32(info + 8));
    FUZZ_CHECK(l.width == (core ? U16(info + 4) : static_cast<std::int32_t>(U32(info + 4))), "width %d",
               l.width);
    FUZZ_CHECK(l.height == (height < 0 ? -height : height) && l.topDown == (height < 0),
               "height %d, top-down %d", l.height, l.topDown);
    FUZZ_CHECK(l.bitCount == U16(info + (core ? 10 : 14)), "bit count %u", l.bitCount);
    FUZZ_CHECK(l.compression == (core ? 0 : U32(info + 16)), "compression %u", l.compression);
    const bool rle = l.compression == core::bmp::kRle8 || l.compression == core::bmp::kRle4;
    switch (l.compression) {
        case core::bmp::kRgb:
            break;
        case core::bmp::kRle8:
            FUZZ_CHECK(l.bitCount == 8 && !l.topDown, "RLE8 at %u bits, top-down %d", l.bitCount, l.topDown);
            break;
        case core::bmp::kRle4:
            FUZZ_CHECK(l.bitCount == 4 && !l.topDown, "RLE4 at %u bits, top-down %d", l.bitCount, l.topDown);
            break;
        case core::bmp::kBitfields:
            FUZZ_CHECK(l.bitCount == 16 || l.bitCount == 32, "bit fields at %u bits", l.bitCount);
            FUZZ_CHECK(Inside(54, 12, size), "the masks run past the end of %zu bytes", size);
            for (int i = 0; i < 3; ++i)
                FUZZ_CHECK(l.masks[i] == U32(data + 54 + 4 * i), "mask %d is %08x", i, l.masks[i]);
            break;
        default:
            FUZZ_CHECK(false, "compression %u accepted", l.compression);
    }

    // The colour table, as the loader reads it entry by entry.
    FUZZ_CHECK(l.paletteEntrySize == (core ? 3u : 4u), "colour entries of %u bytes", l.paletteEntrySize);
    if (l.bitCount <= 8) {
        FUZZ_CHECK(l.paletteEntries >= 1 && l.paletteEntries <= 1u << l.bitCount, "%u colours at %u bits",
                   l.paletteEntries, l.bitCount);
        FUZZ_CHECK(l.paletteOffset >= 14 + h, "the colour table at %zu is inside the header",
                   l.paletteOffset);
        FUZZ_CHECK(Inside(l.paletteOffset, std::uint64_t{l.paletteEntries} * l.paletteEntrySize, size),
                   "%u colours at %zu run past the end of %zu bytes", l.paletteEntries, l.paletteOffset,
                   size);
    } else {
        FUZZ_CHECK(l.paletteEntries == 0, "%u colours at %u bits", l.paletteEntries, l.bitCount);
    }

    FUZZ_CHECK(l.pixelOffset >= 14 + h, "pixels at %zu, inside the header", l.pixelOffset);
    FUZZ_CHECK(l.pixelBytes > 0 && Inside(l.pixelOffset, l.pixelBytes, size),
               "%zu pixel bytes at %zu, in a file of %zu", l.pixelBytes, l.pixelOffset, size);
    if (rle) {
        FUZZ_CHECK(l.stride == 0, "a stride of %zu for a compressed bitmap", l.stride);
        WalkRle(l, data);
        return;
    }
    const std::uint64_t rowBits = std::uint64_t{static_cast<std::uint32_t>(l.width)} * l.bitCount;
    FUZZ_CHECK(l.stride == (rowBits + 31) / 32 * 4, "a stride of %zu for %d pixels at %u bits", l.stride,
               l.width, l.bitCount);
    const std::uint64_t full = std::uint64_t{l.stride} * static_cast<std::uint32_t>(l.height);
    FUZZ_CHECK(full - l.stride + (rowBits + 7) / 8 <= l.pixelBytes && l.pixelBytes <= full,
               "%zu pixel bytes for %d rows of %zu", l.pixelBytes, l.height, l.stride);
    // As the loader does: whole rows, of which the file gives pixelBytes.
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(full));
    std::memcpy(rows.data(), data + l.pixelOffset, l.pixelBytes);
}

// A colour table is noted as running into the pixels exactly when the entries the bars read do not
// all lie before the pixels, and then with the count that does; the header's own count with it.
void CheckTable(const core::bmp::Result& result, const std::uint8_t* data) {
    const core::bmp::Layout& l = result.layout;
    const core::bmp::Damage& d = result.damage;
    const std::uint64_t tableEnd = l.paletteOffset + std::uint64_t{l.paletteEntries} * l.paletteEntrySize;
    const bool into = l.paletteEntries > 0 && tableEnd > l.pixelOffset;
    FUZZ_CHECK(d.tableIntoPixels == into, "a table of %u at %zu, pixels at %zu: noted %d", l.paletteEntries,
               l.paletteOffset, l.pixelOffset, d.tableIntoPixels);
    if (!into) return;
    FUZZ_CHECK(l.paletteOffset + std::uint64_t{d.coloursHeld} * l.paletteEntrySize <= l.pixelOffset &&
                   l.paletteOffset + std::uint64_t{d.coloursHeld + 1} * l.paletteEntrySize > l.pixelOffset,
               "%u colours held before the pixels at %zu", d.coloursHeld, l.pixelOffset);
    FUZZ_CHECK(d.coloursClaimed == (l.headerSize == 12 ? 0 : U32(data + 14 + 32)), "%u colours claimed",
               d.coloursClaimed);
}

bool Same(const core::bmp::Layout& a, const core::bmp::Layout& b) {
    return a.headerSize == b.headerSize && a.width == b.width && a.height == b.height &&
           a.topDown == b.topDown && a.bitCount == b.bitCount && a.compression == b.compression &&
           std::memcmp(a.masks, b.masks, sizeof a.masks) == 0 && a.paletteOffset == b.paletteOffset &&
           a.paletteEntries == b.paletteEntries && a.paletteEntrySize == b.paletteEntrySize &&
           a.pixelOffset == b.pixelOffset && a.pixelBytes == b.pixelBytes && a.stride == b.stride;
}

// The layout names every byte the check needs: the file cut right after the last of them (its
// colour table or its pixels) passes as it is. And bytes after the end never turn a file away:
// editors leave such bytes, and the platform shows those files.
void CheckEnds(const core::bmp::Layout& l, const std::uint8_t* data) {
    const std::size_t used = std::max<std::size_t>(
        l.paletteOffset + std::size_t{l.paletteEntries} * l.paletteEntrySize, l.pixelOffset + l.pixelBytes);
    std::vector<std::uint8_t> file(data, data + used);
    const core::bmp::Result cut = core::bmp::Check(file.data(), file.size());
    FUZZ_CHECK(cut.ok && Same(cut.layout, l),
               "the file cut after its last used byte (%zu) reads otherwise: %s", used, cut.reason.c_str());

    file.push_back(0xAB);
    const core::bmp::Result longer = core::bmp::Check(file.data(), file.size());
    FUZZ_CHECK(longer.ok, "a byte after the end turns the file away: %s", longer.reason.c_str());
    core::bmp::Layout expected = l;
    if (l.stride != 0) expected.pixelBytes = std::min(l.pixelBytes + 1, l.stride * std::size_t(l.height));
    FUZZ_CHECK(Same(longer.layout, expected), "a byte after the end makes %zu pixel bytes, not %zu",
               longer.layout.pixelBytes, expected.pixelBytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const core::bmp::Result result = core::bmp::Check(data, size);
    if (!result.ok) {
        FUZZ_CHECK(!result.reason.empty(), "a file is refused without a reason");
        return 0;
    }
    FUZZ_CHECK(result.reason.empty(), "an accepted file has a reason: %s", result.reason.c_str());
    CheckLayout(result.layout, data, size);
    CheckTable(result, data);
    CheckEnds(result.layout, data);
    return 0;
}

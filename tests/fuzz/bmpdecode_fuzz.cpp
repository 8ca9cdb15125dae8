// Any bytes to the BMP check, and what it accepts to the decoder. The decoder must read nothing
// outside the file (libFuzzer hands it a heap block of exactly the input's size), give one
// 0x00RRGGBB pixel for each of the picture's, draw an indexed picture only in its table's colours
// and black, hang on no byte the layout does not use, and draw a top-down file as the same rows
// bottom-up would be drawn, upside down. Noting the damage it meets changes no pixel, and each
// note names a place it can be.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "FuzzSupport.h"
#include "core/BmpCheck.h"
#include "core/BmpDecode.h"

namespace {

using Pixels = std::vector<std::uint32_t>;

Pixels DecodeCopy(const std::vector<std::uint8_t>& file, const core::bmp::Layout& layout) {
    const std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[file.size()]);
    std::copy(file.begin(), file.end(), exact.get());
    return core::bmp::Decode(exact.get(), file.size(), layout);
}

void CheckColours(const core::bmp::Layout& l, const std::uint8_t* data, const Pixels& pixels) {
    for (const std::uint32_t p : pixels) FUZZ_CHECK(p <= 0xFFFFFF, "a pixel of %08x", p);
    if (l.bitCount > 8) return;
    std::set<std::uint32_t> table = {0};
    for (std::uint32_t i = 0; i < l.paletteEntries; ++i) {
        const std::uint8_t* bgr = data + l.paletteOffset + std::size_t{i} * l.paletteEntrySize;
        table.insert(std::uint32_t{bgr[2]} << 16 | std::uint32_t{bgr[1]} << 8 | bgr[0]);
    }
    for (std::size_t i = 0; i < pixels.size(); ++i)
        FUZZ_CHECK(table.count(pixels[i]) == 1, "pixel %zu is %06x, in no entry of the table of %u", i,
                   pixels[i], l.paletteEntries);
}

// The file cut after its last used byte, and with bytes after its end, draws the same.
void CheckUnusedBytes(const core::bmp::Layout& l, const std::uint8_t* data, const Pixels& pixels) {
    const std::size_t used = std::max<std::size_t>(
        l.paletteOffset + std::size_t{l.paletteEntries} * l.paletteEntrySize, l.pixelOffset + l.pixelBytes);
    std::vector<std::uint8_t> file(data, data + used);
    for (int longer = 0; longer < 2; ++longer) {
        const core::bmp::Result checked = core::bmp::Check(file.data(), file.size());
        if (checked.ok) {  // whether it is, is the check's fuzzer's business
            FUZZ_CHECK(DecodeCopy(file, checked.layout) == pixels, "the file of %zu bytes draws otherwise",
                       file.size());
        }
        file.insert(file.end(), 7, 0xAB);
    }
}

void CheckDamage(const core::bmp::Result& checked, const std::uint8_t* data, std::size_t size,
                 const Pixels& pixels) {
    const core::bmp::Layout& l = checked.layout;
    core::bmp::Damage d = checked.damage;
    FUZZ_CHECK(core::bmp::Decode(data, size, l, &d) == pixels, "noting the damage changes the pixels");
    const std::uint64_t width = static_cast<std::uint64_t>(l.width);
    const std::uint64_t height = static_cast<std::uint64_t>(l.height);
    const bool rle = l.compression == core::bmp::kRle8 || l.compression == core::bmp::kRle4;
    FUZZ_CHECK(d.pastTable <= pixels.size(), "%llu of %zu pixels past the colour table",
               static_cast<unsigned long long>(d.pastTable), pixels.size());
    FUZZ_CHECK(d.pastTable == 0 || l.bitCount <= 8, "indices past the table at %u bits", l.bitCount);
    if (d.pastTable > 0) {
        const core::bmp::Point& first = d.firstPastTable;
        FUZZ_CHECK(first.x < width && first.y < height, "the first index past the table at (%llu, %llu)",
                   static_cast<unsigned long long>(first.x), static_cast<unsigned long long>(first.y));
        FUZZ_CHECK(pixels[first.y * width + first.x] == 0, "the first index past the table is drawn %06x",
                   pixels[first.y * width + first.x]);
    }
    FUZZ_CHECK(rle || (d.rowsPastEnd == 0 && !d.pastTop && !d.noEndMark), "RLE damage in a file without RLE");
    FUZZ_CHECK(d.rowsPastEnd <= height && (d.rowsPastEnd == 0 || d.firstRowPastEnd < height),
               "%llu rows past their end, the first row %llu", static_cast<unsigned long long>(d.rowsPastEnd),
               static_cast<unsigned long long>(d.firstRowPastEnd));
    FUZZ_CHECK(d.rowsPastEnd == 0 || d.firstPastEndFrom.y < height, "a run past a row's end from row %llu",
               static_cast<unsigned long long>(d.firstPastEndFrom.y));
    FUZZ_CHECK(!d.pastTop || (d.pastTopFrom.y < height && d.pastTopRows > d.pastTopFrom.y),
               "a jump of %u rows past the top from row %llu", d.pastTopRows,
               static_cast<unsigned long long>(d.pastTopFrom.y));
    FUZZ_CHECK(!(d.pastTop && d.noEndMark), "a jump past the top and no end mark after the last row");
}

void CheckUpsideDown(const core::bmp::Layout& l, const std::uint8_t* data, std::size_t size,
                     const Pixels& drawn) {
    if (l.headerSize == 12 || l.compression == core::bmp::kRle8 || l.compression == core::bmp::kRle4) return;
    std::vector<std::uint8_t> flipped(data, data + size);
    const std::uint32_t height = static_cast<std::uint32_t>(l.topDown ? l.height : -l.height);
    for (int i = 0; i < 4; ++i) flipped[22 + i] = static_cast<std::uint8_t>(height >> (8 * i));
    const core::bmp::Result checked = core::bmp::Check(flipped.data(), flipped.size());
    FUZZ_CHECK(checked.ok, "the file with its rows the other way up is refused: %s", checked.reason.c_str());
    const Pixels other = DecodeCopy(flipped, checked.layout);
    const std::size_t width = static_cast<std::size_t>(l.width);
    const std::size_t rows = static_cast<std::size_t>(l.height);
    for (std::size_t y = 0; y < rows; ++y)
        FUZZ_CHECK(std::equal(other.begin() + y * width, other.begin() + (y + 1) * width,
                              drawn.begin() + (rows - 1 - y) * width),
                   "row %zu of %zu is not the other way's row %zu", y, rows, rows - 1 - y);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const core::bmp::Result checked = core::bmp::Check(data, size);
    if (!checked.ok) return 0;
    const core::bmp::Layout& l = checked.layout;
    const Pixels pixels = core::bmp::Decode(data, size, l);
    FUZZ_CHECK(pixels.size() == static_cast<std::size_t>(l.width) * static_cast<std::size_t>(l.height),
               "%zu pixels for %d x %d", pixels.size(), l.width, l.height);
    CheckColours(l, data, pixels);
    CheckDamage(checked, data, size, pixels);
    CheckUnusedBytes(l, data, pixels);
    CheckUpsideDown(l, data, size, pixels);
    return 0;
}

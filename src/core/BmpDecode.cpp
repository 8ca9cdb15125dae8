#include "core/BmpDecode.h"

#include <algorithm>
#include <array>

namespace core::bmp {

namespace {

using Palette = std::array<std::uint32_t, 256>;

constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) noexcept {
    return r << 16 | g << 8 | b;
}

// The bytes of [offset, offset + count) that lie in the file.
struct Span {
    const std::uint8_t* bytes = nullptr;
    std::size_t count = 0;
};

Span Slice(const std::uint8_t* data, std::size_t size, std::uint64_t offset, std::uint64_t count) noexcept {
    if (offset >= size) return {};
    return {data + offset, static_cast<std::size_t>(std::min<std::uint64_t>(count, size - offset))};
}

// One colour channel of a 16- or 32-bit pixel, widened to 8 bits as viewers do: a narrower field
// repeats its high bits into the low ones, a wider one keeps its top 8. A mask with holes counts
// from its lowest to its highest bit.
class Channel {
public:
    explicit Channel(std::uint32_t mask) noexcept : mask_(mask) {
        if (mask == 0) return;
        while (!(mask >> shift_ & 1)) ++shift_;
        int top = 31;
        while (!(mask >> top & 1)) --top;
        bits_ = top - shift_ + 1;
        for (std::uint32_t v = 0; bits_ < 8 && v < (1u << bits_); ++v) {
            std::uint32_t wide = 0;
            int filled = 0;
            for (; filled < 8; filled += bits_) wide = wide << bits_ | v;
            widened_[v] = static_cast<std::uint8_t>(wide >> (filled - 8));
        }
    }

    std::uint32_t operator()(std::uint32_t pixel) const noexcept {
        if (bits_ == 0) return 0;
        const std::uint32_t v = (pixel & mask_) >> shift_;
        return bits_ >= 8 ? v >> (bits_ - 8) & 0xFF : widened_[v];
    }

private:
    std::uint32_t mask_;
    int shift_ = 0;
    int bits_ = 0;
    std::array<std::uint8_t, 128> widened_{};
};

struct Channels {
    Channel r, g, b;
    std::uint32_t operator()(std::uint32_t v) const noexcept { return Rgb(r(v), g(v), b(v)); }
};

Channels ChannelsOf(const Layout& layout) noexcept {
    if (layout.compression == kBitfields)
        return {Channel(layout.masks[0]), Channel(layout.masks[1]), Channel(layout.masks[2])};
    if (layout.bitCount == 16) return {Channel(0x7C00), Channel(0x03E0), Channel(0x001F)};
    return {Channel(0xFF0000), Channel(0x00FF00), Channel(0x0000FF)};
}

// Entries past the table, or past the end of the file, are black.
Palette PaletteOf(const std::uint8_t* data, std::size_t size, const Layout& layout) noexcept {
    Palette palette{};
    const std::uint32_t entries = std::min<std::uint32_t>(layout.paletteEntries, 256);
    const std::size_t entrySize = std::max<std::size_t>(layout.paletteEntrySize, 3);
    const Span table = Slice(data, size, layout.paletteOffset, entries * entrySize);
    for (std::size_t i = 0; i < entries && i * entrySize + 3 <= table.count; ++i) {
        const std::uint8_t* bgr = table.bytes + i * entrySize;
        palette[i] = Rgb(bgr[2], bgr[1], bgr[0]);
    }
    return palette;
}

// Whether a comes before b reading from the top row, left to right.
bool Before(const Point& a, const Point& b) noexcept { return a.y != b.y ? a.y < b.y : a.x < b.x; }

// `count` pixels drawn from an index past the colour table (black), the first of them at `at`.
void PastTable(std::uint64_t count, const Point& at, Damage& noted) noexcept {
    if (count == 0) return;
    if (noted.pastTable == 0 || Before(at, noted.firstPastTable)) noted.firstPastTable = at;
    noted.pastTable += count;
}

// Calls each(y, row) for every stored row of an uncompressed picture, in the file's order; bytes
// past the end of the file read as zero.
template <typename Each>
void ForEachRow(const std::uint8_t* data, std::size_t size, const Layout& layout, Each each) {
    const std::size_t height = static_cast<std::size_t>(layout.height);
    const std::uint64_t rowBits = static_cast<std::uint64_t>(layout.width) * layout.bitCount;
    const std::uint64_t stride = (rowBits + 31) / 32 * 4;
    const std::size_t rowBytes = static_cast<std::size_t>((rowBits + 7) / 8);
    std::vector<std::uint8_t> scratch;
    for (std::size_t stored = 0; stored < height; ++stored) {
        const std::size_t y = layout.topDown ? stored : height - 1 - stored;
        const Span span = Slice(data, size, layout.pixelOffset + stored * stride, rowBytes);
        const std::uint8_t* row = span.bytes;
        if (span.count < rowBytes) {  // only a bad layout gets here: what is missing reads as zero
            scratch.assign(rowBytes, 0);
            std::copy(span.bytes, span.bytes + span.count, scratch.begin());
            row = scratch.data();
        }
        each(y, row);
    }
}

// The palette index of pixel x in a stored row of kBits (1, 4 or 8) a pixel.
template <int kBits>
std::uint32_t IndexAt(const std::uint8_t* row, std::size_t x) noexcept {
    if constexpr (kBits == 1) return row[x / 8] >> (7 - x % 8) & 1;
    if constexpr (kBits == 4) return row[x / 2] >> (x % 2 ? 0 : 4) & 15;
    return row[x];
}

// Indices past the colour table are found by marking each index drawn, a store a pixel and no
// branch; only a file that has them is read again, to say how many and where.
template <int kBits>
void DecodeIndexed(const std::uint8_t* data, std::size_t size, const Layout& layout, std::uint32_t* pixels,
                   Damage& noted) {
    const std::size_t width = static_cast<std::size_t>(layout.width);
    const Palette palette = PaletteOf(data, size, layout);
    std::array<std::uint8_t, 256> drawn{};
    ForEachRow(data, size, layout, [&](std::size_t y, const std::uint8_t* row) {
        std::uint32_t* out = pixels + y * width;
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint32_t index = IndexAt<kBits>(row, x);
            drawn[index] = 1;
            out[x] = palette[index];
        }
    });
    const std::uint32_t entries = layout.paletteEntries;
    if (entries >= drawn.size() || std::count(drawn.begin() + entries, drawn.end(), 1) == 0) return;
    ForEachRow(data, size, layout, [&](std::size_t y, const std::uint8_t* row) {
        for (std::size_t x = 0; x < width; ++x)
            if (IndexAt<kBits>(row, x) >= entries) PastTable(1, {x, y}, noted);
    });
}

void DecodeRows(const std::uint8_t* data, std::size_t size, const Layout& layout, std::uint32_t* pixels,
                Damage& noted) {
    const std::size_t width = static_cast<std::size_t>(layout.width);
    switch (layout.bitCount) {
        case 1:
            return DecodeIndexed<1>(data, size, layout, pixels, noted);
        case 4:
            return DecodeIndexed<4>(data, size, layout, pixels, noted);
        case 8:
            return DecodeIndexed<8>(data, size, layout, pixels, noted);
        default:
            break;
    }
    const Channels channels = ChannelsOf(layout);
    ForEachRow(data, size, layout, [&](std::size_t y, const std::uint8_t* row) {
        std::uint32_t* out = pixels + y * width;
        switch (layout.bitCount) {
            case 16:
                for (std::size_t x = 0; x < width; ++x)
                    out[x] = channels(static_cast<std::uint32_t>(row[2 * x] | row[2 * x + 1] << 8));
                break;
            case 24:
                for (std::size_t x = 0; x < width; ++x) {
                    const std::uint8_t* bgr = row + 3 * x;
                    out[x] = Rgb(bgr[2], bgr[1], bgr[0]);
                }
                break;
            case 32:
                for (std::size_t x = 0; x < width; ++x) {
                    const std::uint8_t* p = row + 4 * x;
                    out[x] = channels(
                        static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                        static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
                }
                break;
            default:
                break;
        }
    });
}

// RLE streams run bottom-up. A run or a jump past the row's end draws nothing there, as the
// platform's loader clips it; rows above the top end the picture. What is wrong is noted on the
// way: a compare or two a run, one a pixel of a literal run.
void DecodeRle(const std::uint8_t* data, std::size_t size, const Layout& layout, std::uint32_t* pixels,
               Damage& noted) {
    const bool four = layout.compression == kRle4;
    const std::uint64_t width = static_cast<std::uint64_t>(layout.width);
    const std::uint64_t height = static_cast<std::uint64_t>(layout.height);
    const Palette palette = PaletteOf(data, size, layout);
    const std::uint32_t entries = layout.paletteEntries;
    const Span stream = Slice(data, size, layout.pixelOffset, layout.pixelBytes);
    const std::uint8_t* p = stream.bytes;
    const std::size_t end = stream.count;
    std::size_t at = 0;
    std::uint64_t x = 0;
    std::uint64_t row = 0;  // from the bottom
    const auto put = [&](std::uint32_t index) {
        if (x < width) pixels[(height - 1 - row) * width + x] = palette[index];
        ++x;
    };
    // Rows are noted once each, by the first run or jump to go past their end; the stream only
    // climbs, so the last row noted is the topmost.
    std::uint64_t rowNoted = height;  // from the bottom; height for none
    const auto pastRowEnd = [&](std::uint64_t length, std::uint64_t into, bool jump) {
        if (x + length <= width || into == rowNoted) return;
        rowNoted = into;
        ++noted.rowsPastEnd;
        noted.firstRowPastEnd = height - 1 - into;
        noted.firstPastEndFrom = {x, height - 1 - row};
        noted.firstPastEndIsJump = jump;
    };
    bool endMark = false;
    bool lastWasRowEnd = false;
    while (row < height && end - at >= 2) {
        const std::uint8_t count = p[at];
        const std::uint8_t value = p[at + 1];
        at += 2;
        lastWasRowEnd = count == 0 && value == 0;
        if (count > 0) {  // one index, or two alternating nibbles
            pastRowEnd(count, row, false);
            if (x < width) {  // what is drawn past the table: the first nibble's pixels, the second's
                const std::uint64_t drawn = std::min<std::uint64_t>(count, width - x);
                const std::uint32_t first = four ? value >> 4u : value;
                const std::uint32_t second = four ? value & 15u : value;
                const Point at{x, height - 1 - row};
                if (first >= entries) PastTable(four ? (drawn + 1) / 2 : drawn, at, noted);
                if (four && second >= entries) PastTable(drawn / 2, {x + 1, at.y}, noted);
            }
            for (unsigned i = 0; i < count && x < width; ++i)
                put(four ? (i % 2 ? value & 15u : value >> 4u) : value);
            continue;
        }
        if (value == 0) {  // end of the row
            x = 0;
            ++row;
        } else if (value == 1) {  // end of the picture
            endMark = true;
            break;
        } else if (value == 2) {  // a jump right and up; what it passes stays black
            if (end - at < 2) break;
            if (height - row <= p[at + 1]) {
                noted.pastTop = true;
                noted.pastTopFrom = {x, height - 1 - row};
                noted.pastTopRows = p[at + 1];
            } else {
                pastRowEnd(p[at], row + p[at + 1], true);
            }
            x += p[at];
            row += p[at + 1];
            at += 2;
        } else {  // `value` literal pixels, padded to a 16-bit boundary
            const std::size_t bytes = four ? (value + 1u) / 2 : value;
            if (end - at < bytes) break;
            pastRowEnd(value, row, false);
            for (unsigned i = 0; i < value && x < width; ++i) {
                const std::uint32_t index =
                    four ? (i % 2 ? p[at + i / 2] & 15u : p[at + i / 2] >> 4u) : p[at + i];
                if (index >= entries) PastTable(1, {x, height - 1 - row}, noted);
                put(index);
            }
            at += std::min(bytes + (bytes & 1), end - at);
        }
    }
    // The stream ended with its rows: its end mark should follow, just past what Check measured.
    if (!endMark && lastWasRowEnd && row >= height) {
        const std::size_t next = static_cast<std::size_t>(p - data) + at;
        noted.noEndMark = size - next < 2 || data[next] != 0 || data[next + 1] != 1;
    }
}

}  // namespace

std::vector<std::uint32_t> Decode(const std::uint8_t* data, std::size_t size, const Layout& layout,
                                  Damage* damage) {
    // Check never gives another size; anything else would not be a layout of these bytes.
    if (layout.width <= 0 || layout.height <= 0 || layout.width > kMaxSide || layout.height > kMaxSide)
        return {};
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(layout.width) *
                                      static_cast<std::size_t>(layout.height));
    Damage unused;
    Damage& noted = damage ? *damage : unused;
    if (layout.compression == kRle8 || layout.compression == kRle4) {
        DecodeRle(data, size, layout, pixels.data(), noted);
    } else {
        DecodeRows(data, size, layout, pixels.data(), noted);
    }
    return pixels;
}

std::vector<std::uint8_t> DecodeAlpha(const std::uint8_t* data, std::size_t size, const Layout& layout) {
    if (layout.bitCount != 32 || layout.alphaMask == 0 || layout.width <= 0 || layout.height <= 0) return {};
    const std::size_t width = static_cast<std::size_t>(layout.width);
    const std::size_t height = static_cast<std::size_t>(layout.height);
    const std::size_t stride = width * 4;
    const Channel alpha(layout.alphaMask);
    std::vector<std::uint8_t> out(width * height, 0);
    for (std::size_t stored = 0; stored < height; ++stored) {
        const std::size_t y = layout.topDown ? stored : height - 1 - stored;
        const Span span = Slice(data, size, layout.pixelOffset + stored * stride, stride);
        for (std::size_t x = 0; x < width && 4 * x + 3 < span.count; ++x) {
            const std::uint8_t* p = span.bytes + 4 * x;
            out[y * width + x] = static_cast<std::uint8_t>(
                alpha(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                      static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24));
        }
    }
    return out;
}

}  // namespace core::bmp

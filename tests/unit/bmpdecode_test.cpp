#include "core/BmpDecode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BmpFiles.h"

namespace {

using bmpfiles::Build;
using bmpfiles::Bytes;
using bmpfiles::Header;
using bmpfiles::Picture;
using Pixels = std::vector<std::uint32_t>;

std::uint32_t Rgb(const bmpfiles::Rgb& c) { return static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b); }

Pixels ToPixels(const std::vector<bmpfiles::Rgb>& colours) {
    Pixels pixels;
    for (const bmpfiles::Rgb& c : colours) pixels.push_back(Rgb(c));
    return pixels;
}

// Rows from the top, one character a pixel: '0' to '3' for kColours, '.' for black.
Pixels FromRows(const std::vector<std::string>& rows) {
    Pixels pixels;
    for (const std::string& row : rows)
        for (const char c : row) pixels.push_back(c == '.' ? 0 : Rgb(bmpfiles::kColours[c - '0']));
    return pixels;
}

// Checks the file and decodes it from a heap block of exactly its size, so that AddressSanitizer
// sees any read past its end. Nothing when Check refuses it.
std::optional<Pixels> CheckAndDecode(const Bytes& bytes) {
    const core::bmp::Result checked = core::bmp::Check(bytes.data(), bytes.size());
    if (!checked.ok) return std::nullopt;
    const std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    return core::bmp::Decode(exact.get(), bytes.size(), checked.layout);
}

Pixels Decoded(const Bytes& bytes) {
    const std::optional<Pixels> pixels = CheckAndDecode(bytes);
    EXPECT_TRUE(pixels.has_value()) << core::bmp::Check(bytes.data(), bytes.size()).reason;
    return pixels.value_or(Pixels{});
}

// What the check and the decoder note in a file it accepts; the pixels must be the ones decoded
// without noting anything.
core::bmp::Damage DamageOf(const Bytes& bytes) {
    const core::bmp::Result checked = core::bmp::Check(bytes.data(), bytes.size());
    EXPECT_TRUE(checked.ok) << checked.reason;
    core::bmp::Damage damage = checked.damage;
    const Pixels noted = core::bmp::Decode(bytes.data(), bytes.size(), checked.layout, &damage);
    EXPECT_EQ(noted, Decoded(bytes)) << "noting the damage changed the pixels";
    return damage;
}

bool Nothing(const core::bmp::Damage& d) {
    return !d.tableIntoPixels && d.profile == core::bmp::Damage::Profile::Absent && d.pastTable == 0 &&
           d.rowsPastEnd == 0 && !d.pastTop && !d.noEndMark;
}

Header Kind(std::uint32_t headerSize, std::uint16_t bits, std::uint32_t compression = 0,
            std::int32_t height = 3, std::int32_t width = 5) {
    Header h;
    h.headerSize = headerSize;
    h.width = width;  // 5: odd, so that rows need padding at every bit count
    h.height = height;
    h.bitCount = bits;
    h.compression = compression;
    return h;
}

struct KindCase {
    const char* name;
    Header header;
};

// Every kind Check accepts, in the sizes the tests use.
std::vector<KindCase> EveryKind() {
    return {
        {"24 bits", Kind(40, 24)},
        {"24 bits top-down", Kind(40, 24, 0, -3)},
        {"32 bits", Kind(40, 32)},
        {"32 bits top-down", Kind(40, 32, 0, -3)},
        {"32 bits with fields", Kind(40, 32, 3)},
        {"32 bits with fields, 124-byte header", Kind(124, 32, 3)},
        {"32 bits with fields, 108-byte header, top-down", Kind(108, 32, 3, -3)},
        {"16 bits 5-5-5", Kind(40, 16)},
        {"16 bits 5-5-5 top-down", Kind(40, 16, 0, -3)},
        {"16 bits 5-6-5", Kind(40, 16, 3)},
        {"16 bits 5-6-5, 56-byte header", Kind(56, 16, 3)},
        {"16 bits 5-6-5, 52-byte header", Kind(52, 16, 3)},
        {"8 bits", Kind(40, 8)},
        {"8 bits top-down", Kind(40, 8, 0, -3)},
        {"8 bits, 108-byte header", Kind(108, 8)},
        {"4 bits", Kind(40, 4)},
        {"4 bits top-down", Kind(40, 4, 0, -3)},
        {"1 bit", Kind(40, 1)},
        {"1 bit top-down", Kind(40, 1, 0, -3)},
        {"1 bit, 37 wide: rows of several bytes", Kind(40, 1, 0, 3, 37)},
        {"4 bits, 37 wide", Kind(40, 4, 0, 3, 37)},
        {"RLE8", Kind(40, 8, 1)},
        {"RLE8, 300 wide: runs longer than 255", Kind(40, 8, 1, 3, 300)},
        {"RLE4", Kind(40, 4, 2)},
        {"RLE4, 37 wide", Kind(40, 4, 2, 3, 37)},
        {"OS/2 core, 24 bits", Kind(12, 24)},
        {"OS/2 core, 8 bits", Kind(12, 8)},
        {"OS/2 core, 4 bits", Kind(12, 4)},
        {"OS/2 core, 1 bit", Kind(12, 1)},
    };
}

TEST(BmpDecode, EveryKindShowsItsPixels) {
    for (const KindCase& c : EveryKind()) {
        const Pixels pixels = Decoded(Picture(c.header));
        EXPECT_EQ(pixels, ToPixels(bmpfiles::Expected(c.header))) << c.name;
        EXPECT_TRUE(Nothing(DamageOf(Picture(c.header)))) << c.name << " is noted as damaged";
    }
}

// One pixel of 16 or 32 bits, stored as given, and the colour it shows.
TEST(BmpDecode, ChannelsWidenToEightBitsAsViewersShowThem) {
    struct Case {
        const char* name;
        std::uint16_t bits;
        std::vector<std::uint32_t> masks;  // none: 5-5-5 or 8-8-8 without bit fields
        std::uint32_t pixel;
        std::uint32_t shown;
    };
    const Case cases[] = {
        // 5 bits: (v << 3) | (v >> 2), so 1 -> 8, 16 -> 132, 30 -> 247, 31 -> 255.
        {"5-5-5", 16, {}, 1u << 10 | 16u << 5 | 30u, 0x0884F7},
        {"5-5-5 ignores its top bit", 16, {}, 0x8000 | 31u << 10, 0xFF0000},
        // 6 bits: (v << 2) | (v >> 4), so 1 -> 4, 32 -> 130, 63 -> 255.
        {"5-6-5, green 1", 16, {0xF800, 0x07E0, 0x001F}, 1u << 5, 0x000400},
        {"5-6-5, green 32 and red 31", 16, {0xF800, 0x07E0, 0x001F}, 31u << 11 | 32u << 5, 0xFF8200},
        {"5-6-5, white", 16, {0xF800, 0x07E0, 0x001F}, 0xFFFF, 0xFFFFFF},
        {"5-5-5 as bit fields", 16, {0x7C00, 0x03E0, 0x001F}, 16u << 10 | 1u, 0x840008},
        {"4-4-4 fields: 4 bits repeat", 16, {0x0F00, 0x00F0, 0x000F}, 0x0123, 0x112233},
        {"1-bit fields", 16, {0x4, 0x2, 0x1}, 0x5, 0xFF00FF},
        {"a field with no bits is black", 16, {0xF800, 0, 0x001F}, 0xFFFF, 0xFF00FF},
        {"8-8-8 without fields ignores the fourth byte", 32, {}, 0xAB123456, 0x123456},
        {"8-8-8 fields, blue first", 32, {0x0000FF, 0x00FF00, 0xFF0000}, 0x123456, 0x563412},
        {"10-10-10 fields keep their top 8 bits",
         32,
         {0x3FF00000, 0x000FFC00, 0x000003FF},
         0x3FFu << 20 | 0x200u << 10 | 0x0FFu,
         0xFF803F},
    };
    for (const Case& c : cases) {
        Header h = Kind(40, c.bits, c.masks.empty() ? 0 : 3, 1, 1);
        h.masks = c.masks;
        const Bytes pixel = {static_cast<std::uint8_t>(c.pixel), static_cast<std::uint8_t>(c.pixel >> 8),
                             static_cast<std::uint8_t>(c.pixel >> 16),
                             static_cast<std::uint8_t>(c.pixel >> 24)};
        EXPECT_EQ(Decoded(Build(h, pixel)), Pixels{c.shown}) << c.name;
    }
}

// An RLE file, 6 x 3, of the given stream with a table of kColours' four entries.
Bytes RleFile(std::uint16_t bits, const Bytes& stream) { return bmpfiles::RleFile(bits, 6, 3, stream); }

TEST(BmpDecode, RleStreamsWithJumpsAndLiteralRuns) {
    struct Case {
        const char* name;
        std::uint16_t bits;
        Bytes stream;
        std::vector<std::string> shown;  // from the top: the stream starts at the bottom row
    };
    const Case cases[] = {
        {"a jump leaves black behind",
         8,
         {2, 1, /* jump 2 right, 1 up */ 0, 2, 2, 1, 2, 3, /* end of row */ 0, 0, 1, 2, 0, 1},
         {"2.....", "....33", "11...."}},
        {"literal runs, an odd one padded",
         8,
         {0, 3, 0, 1, 2, /* pad */ 0, 0, 0, 0, 4, 3, 2, 1, 0, 0, 1},
         {"......", "3210..", "012..."}},
        {"RLE4 runs alternate their two nibbles; literal nibbles, padded",
         4,
         {5, 0x12, 0, 0, 0, 3, 0x30, 0x10, 0, 0, 0, 5, 0x01, 0x23, 0x00, /* pad */ 0, 0, 1},
         {"01230.", "301...", "12121."}},
        {"runs past the row's end are cut, not wrapped",
         8,
         {8, 1, 0, 0, 0, 8, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1},
         {"......", "012301", "111111"}},
        {"RLE4 runs past the row's end are cut", 4, {7, 0x23, 0, 1}, {"......", "......", "232323"}},
        {"the end mark leaves the rest black", 8, {3, 1, 0, 1, 3, 2}, {"......", "......", "111..."}},
        {"a jump past the top ends it", 8, {1, 3, 0, 2, 1, 5, 4, 2}, {"......", "......", "3....."}},
        {"rows, no end mark", 8, {6, 1, 0, 0, 6, 2, 0, 0, 6, 3, 0, 0}, {"333333", "222222", "111111"}},
        {"a jump along the row, then more of it",
         8,
         {1, 1, 0, 2, 3, 0, 2, 2, 0, 1},
         {"......", "......", "1...22"}},
        {"an index past the colour table is black", 8, {2, 9, 1, 3, 0, 1}, {"......", "......", "..3..."}},
    };
    for (const Case& c : cases) EXPECT_EQ(Decoded(RleFile(c.bits, c.stream)), FromRows(c.shown)) << c.name;
}

// What editors write and the platform's loader shows whole.
TEST(BmpDecode, TheSlipsOfRealEditorsShowWhole) {
    struct Case {
        const char* name;
        Header header;
        std::size_t cut;  // bytes taken off the end of the file
    };
    Header noOffset = Kind(40, 8);
    noOffset.offBits = 0;
    Header fewColours = Kind(40, 8);
    fewColours.colorsUsed = 4;
    fewColours.palette.assign(bmpfiles::kColours, bmpfiles::kColours + 4);
    Header wrongSizes = Kind(40, 24);
    wrongSizes.fileSize = 7;
    wrongSizes.sizeImage = 99999;
    const Case cases[] = {
        {"24 bits, last row without its padding", Kind(40, 24), 1},
        {"1 bit, last row without its padding", Kind(40, 1), 3},
        {"16 bits top-down, last row without its padding", Kind(40, 16, 0, -3), 2},
        {"no pixel offset", noOffset, 0},
        {"a short colour table", fewColours, 0},
        {"wrong sizes", wrongSizes, 0},
    };
    for (const Case& c : cases) {
        Bytes bytes = Picture(c.header);
        bytes.resize(bytes.size() - c.cut);
        EXPECT_EQ(Decoded(bytes), ToPixels(bmpfiles::Expected(c.header))) << c.name;
    }
}

// Damage in the RLE stream, noted as it is drawn: each row whose end the stream runs past once
// (the topmost named, with the run or jump that does it), a jump past the top, a missing end mark.
// What is legal is not noted: an early end mark, jumps inside the picture, a row filled exactly.
TEST(BmpDecode, RleDamageIsNotedWithWhereItIsFirstMet) {
    struct Case {
        const char* name;
        std::uint16_t bits;
        Bytes stream;  // of a 6 x 3 picture, from its bottom row (y = 2)
        std::uint64_t rowsPastEnd = 0;
        std::uint64_t row = 0;  // the topmost of them
        core::bmp::Point from{};  // the run or jump that runs past its end
        bool jump = false;
        bool pastTop = false;
        core::bmp::Point topFrom{};
        std::uint32_t topRows = 0;
        bool noEndMark = false;
    };
    const Case cases[] = {
        {"whole rows and the end mark", 8, {6, 1, 0, 0, 6, 2, 0, 0, 6, 3, 0, 0, 0, 1}},
        {"the end mark right after the last run", 8, {6, 1, 0, 0, 6, 2, 0, 0, 6, 3, 0, 1}},
        {"an early end mark", 8, {3, 1, 0, 1}},
        {"jumps inside the picture, a row filled exactly", 8, {1, 1, 0, 2, 3, 1, 2, 2, 0, 1}},
        {"a jump to the row's end, then its end", 8, {2, 1, 0, 2, 4, 0, 0, 0, 0, 1}},
        {"a run past the end of the bottom row", 8, {8, 1, 0, 0, 0, 1}, 1, 2, {0, 2}},
        {"past the end of two rows: the topmost is named",
         8,
         {4, 1, 4, 2, 0, 0, 8, 3, 0, 0, 0, 1},
         2,
         1,
         {0, 1}},
        {"two runs past the end of one row: the row once, by the first",
         8,
         {5, 1, 3, 2, 2, 3, 0, 1},
         1,
         2,
         {5, 2}},
        {"a run that starts at the row's end", 8, {6, 1, 1, 2, 0, 1}, 1, 2, {6, 2}},
        {"a literal run past the end", 8, {0, 8, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1}, 1, 2, {0, 2}},
        {"a jump along the row past its end", 8, {2, 1, 0, 2, 5, 0, 0, 0, 0, 1}, 1, 2, {2, 2}, true},
        {"a jump up and right, past the end of the row it lands in",
         8,
         {2, 1, 0, 2, 5, 1, 1, 3, 0, 0, 0, 1},
         1,
         1,
         {2, 2},
         true},
        {"a jump past the top; what follows is not read",
         8,
         {6, 1, 0, 0, 6, 2, 0, 0, 2, 3, 0, 2, 0, 1, 5, 5},
         0,
         0,
         {},
         false,
         true,
         {2, 0},
         1},
        {"a jump from the bottom row far past the top", 8, {0, 2, 1, 5}, 0, 0, {}, false, true, {0, 2}, 5},
        {"rows and no end mark: the file ends",
         8,
         {6, 1, 0, 0, 6, 2, 0, 0, 6, 3, 0, 0},
         0,
         0,
         {},
         false,
         false,
         {},
         0,
         true},
        {"rows, then another end of row",
         8,
         {6, 1, 0, 0, 6, 2, 0, 0, 6, 3, 0, 0, 0, 0},
         0,
         0,
         {},
         false,
         false,
         {},
         0,
         true},
        {"rows, then half an end mark",
         8,
         {6, 1, 0, 0, 6, 2, 0, 0, 6, 3, 0, 0, 0},
         0,
         0,
         {},
         false,
         false,
         {},
         0,
         true},
        {"RLE4: a run past the end", 4, {7, 0x23, 0, 1}, 1, 2, {0, 2}},
        {"RLE4: a literal run past the end",
         4,
         {2, 0x11, 0, 5, 0x01, 0x23, 0x00, 0, 0, 0, 0, 1},
         1,
         2,
         {2, 2}},
        {"RLE4: no end mark",
         4,
         {6, 0x12, 0, 0, 6, 0x12, 0, 0, 6, 0x12, 0, 0},
         0,
         0,
         {},
         false,
         false,
         {},
         0,
         true},
        {"past a row's end and past the top", 8, {9, 1, 0, 2, 0, 3}, 1, 2, {0, 2}, false, true, {6, 2}, 3},
    };
    for (const Case& c : cases) {
        const core::bmp::Damage d = DamageOf(RleFile(c.bits, c.stream));
        EXPECT_EQ(d.rowsPastEnd, c.rowsPastEnd) << c.name;
        if (c.rowsPastEnd > 0) {
            EXPECT_EQ(d.firstRowPastEnd, c.row) << c.name;
            EXPECT_EQ(d.firstPastEndFrom.x, c.from.x) << c.name;
            EXPECT_EQ(d.firstPastEndFrom.y, c.from.y) << c.name;
            EXPECT_EQ(d.firstPastEndIsJump, c.jump) << c.name;
        }
        EXPECT_EQ(d.pastTop, c.pastTop) << c.name;
        if (c.pastTop) {
            EXPECT_EQ(d.pastTopFrom.x, c.topFrom.x) << c.name;
            EXPECT_EQ(d.pastTopFrom.y, c.topFrom.y) << c.name;
            EXPECT_EQ(d.pastTopRows, c.topRows) << c.name;
        }
        EXPECT_EQ(d.noEndMark, c.noEndMark) << c.name;
        EXPECT_EQ(d.pastTable, 0u) << c.name;
    }
}

// Indices past the colour table are drawn black, and counted: every such pixel that is drawn, the
// first of them from the top row, whichever way the rows are stored.
TEST(BmpDecode, IndicesPastTheColourTableAreBlackAndCounted) {
    Header h = Kind(40, 8, 0, 1, 3);
    h.colorsUsed = 2;
    h.palette.assign(bmpfiles::kColours, bmpfiles::kColours + 2);
    EXPECT_EQ(Decoded(Build(h, {1, 2, 200, 0})), (Pixels{Rgb(bmpfiles::kColours[1]), 0, 0}));

    const auto table = [](std::uint16_t bits, std::int32_t height, std::uint32_t entries) {
        Header t = Kind(40, bits, 0, height, 3);
        t.palette.assign(bmpfiles::kColours, bmpfiles::kColours + entries);
        return t;
    };
    struct Case {
        const char* name;
        Bytes bytes;
        std::uint64_t count;
        core::bmp::Point first;
    };
    // Past a table of 2 at (2, 0), (0, 1) and (1, 1): the bottom row is stored first.
    const std::vector<std::vector<std::uint8_t>> rows = {{0, 1, 2}, {3, 9, 1}};
    const Case cases[] = {
        {"8 bits, bottom-up", bmpfiles::Indexed(table(8, 2, 2), rows), 3, {2, 0}},
        {"8 bits, top-down", bmpfiles::Indexed(table(8, -2, 2), rows), 3, {2, 0}},
        {"4 bits, bottom-up", bmpfiles::Indexed(table(4, 2, 2), rows), 3, {2, 0}},
        {"8 bits, a whole table of 4", bmpfiles::Indexed(table(8, 2, 4), {{0, 1, 2}, {3, 3, 1}}), 0, {}},
        {"1 bit, a table of 1", bmpfiles::Indexed(table(1, 2, 1), {{0, 0, 0}, {0, 1, 1}}), 2, {1, 1}},
        // Only what is drawn counts: 6 of the run of 8; the top row is y = 0.
        {"RLE8", RleFile(8, {1, 1, 0, 0, 8, 7, 0, 0, 2, 4, 0, 1}), 8, {0, 0}},
        {"RLE4, nibbles of a run and a literal run",
         RleFile(4, {4, 0x1F, 0, 0, 0, 3, 0x0F, 0x70, 0, 1}),
         4,
         {1, 1}},
    };
    for (const Case& c : cases) {
        const core::bmp::Damage d = DamageOf(c.bytes);
        EXPECT_EQ(d.pastTable, c.count) << c.name;
        if (c.count == 0) continue;
        EXPECT_EQ(d.firstPastTable.x, c.first.x) << c.name;
        EXPECT_EQ(d.firstPastTable.y, c.first.y) << c.name;
        const core::bmp::Result checked = core::bmp::Check(c.bytes.data(), c.bytes.size());
        const Pixels pixels = Decoded(c.bytes);
        EXPECT_EQ(pixels[c.first.y * static_cast<std::uint64_t>(checked.layout.width) + c.first.x], 0u)
            << c.name;
    }
}

// Check never gives such layouts, but the decoder stays inside the bytes whatever it is given:
// what lies past them is zero bytes (index 0) and colour-table entries past them are black.
TEST(BmpDecode, ALayoutPastTheFileReadsNothingThere) {
    const std::size_t size = 20;
    const std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[size]);
    std::fill(data.get(), data.get() + size, std::uint8_t{1});
    core::bmp::Layout indexed;
    indexed.headerSize = 40;
    indexed.width = 4;
    indexed.height = 2;
    indexed.bitCount = 8;
    indexed.paletteOffset = 17;  // entry 0 has its three bytes, entry 1 none
    indexed.paletteEntries = 256;
    indexed.paletteEntrySize = 4;
    indexed.pixelOffset = 18;  // two bytes of the bottom row, none of the top one
    indexed.pixelBytes = 8;
    indexed.stride = 4;
    const std::uint32_t grey = 0x010101;
    EXPECT_EQ(core::bmp::Decode(data.get(), size, indexed),
              (Pixels{grey, grey, grey, grey, 0, 0, grey, grey}));

    core::bmp::Layout rle = indexed;
    rle.compression = core::bmp::kRle8;
    rle.pixelOffset = 19;  // half of the first pair
    EXPECT_EQ(core::bmp::Decode(data.get(), size, rle), Pixels(8, 0));
    rle.pixelOffset = 1000;
    EXPECT_EQ(core::bmp::Decode(data.get(), size, rle), Pixels(8, 0));

    core::bmp::Layout direct = indexed;
    direct.bitCount = 24;
    direct.paletteEntries = 0;
    direct.pixelOffset = 15;  // the bottom row's first pixel and two bytes of the second
    direct.stride = 12;
    EXPECT_EQ(core::bmp::Decode(data.get(), size, direct), (Pixels{0, 0, 0, 0, grey, 0x000101, 0, 0}));

    core::bmp::Layout empty = indexed;
    empty.width = 0;
    EXPECT_TRUE(core::bmp::Decode(data.get(), size, empty).empty());
}

// Alpha: where each header keeps it, and none where it has no place for it.
TEST(BmpDecode, AlphaComesFromTheFourthByteOrTheHeadersAlphaMask) {
    const std::vector<std::uint8_t> alpha = {0, 64, 128, 200, 255, 1, 2, 3, 4, 5};  // 5 x 2
    Header v5 = bmpfiles::WithAlpha(5, 2, alpha);
    Header v5TopDown = bmpfiles::WithAlpha(5, -2, alpha);
    Header v4 = bmpfiles::WithAlpha(5, 2, alpha);
    v4.headerSize = 108;
    v4.masks = {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF};  // alpha in the low byte
    Header v3 = bmpfiles::WithAlpha(5, 2, alpha);
    v3.headerSize = 56;
    Header plain = Kind(40, 32, 0, 2);
    plain.alpha = alpha;
    // The same top bytes in headers with no place for an alpha mask: Build writes the fourth mask
    // after the three the header holds, where nothing reads it, so the bytes mean nothing.
    Header v2 = bmpfiles::WithAlpha(5, 2, alpha);
    v2.headerSize = 52;
    Header fields40 = bmpfiles::WithAlpha(5, 2, alpha);
    fields40.headerSize = 40;
    struct Case {
        const char* name;
        Header header;
        std::uint32_t mask;
    };
    const Case cases[] = {
        {"V5, bottom-up", v5, 0xFF000000},
        {"V5, top-down", v5TopDown, 0xFF000000},
        {"V4, alpha in the low byte", v4, 0x000000FF},
        {"V3", v3, 0xFF000000},
        {"BI_RGB, the fourth byte", plain, 0xFF000000},
    };
    for (const Case& c : cases) {
        const Bytes bytes = Picture(c.header);
        const core::bmp::Result checked = core::bmp::Check(bytes.data(), bytes.size());
        ASSERT_TRUE(checked.ok) << c.name << ": " << checked.reason;
        EXPECT_EQ(checked.layout.alphaMask, c.mask) << c.name;
        EXPECT_EQ(core::bmp::DecodeAlpha(bytes.data(), bytes.size(), checked.layout), alpha) << c.name;
        EXPECT_EQ(Decoded(bytes), ToPixels(bmpfiles::Expected(c.header))) << c.name;
    }
    for (const Header& h : {v2, fields40, Kind(40, 24, 0, 2)}) {
        const Bytes bytes = Picture(h);
        const core::bmp::Result checked = core::bmp::Check(bytes.data(), bytes.size());
        ASSERT_TRUE(checked.ok) << h.headerSize << ": " << checked.reason;
        EXPECT_EQ(checked.layout.alphaMask, 0u) << h.headerSize;
        EXPECT_TRUE(core::bmp::DecodeAlpha(bytes.data(), bytes.size(), checked.layout).empty())
            << h.headerSize;
        EXPECT_EQ(Decoded(bytes), ToPixels(bmpfiles::Expected(h))) << h.headerSize;
    }
}

// A file shorter than its layout (Check refuses one, but the decoder is given whatever it is
// given): the alpha of pixels past the end reads 0, and nothing past the bytes is read.
TEST(BmpDecode, AlphaPastTheEndOfTheFileReadsZero) {
    const std::vector<std::uint8_t> alpha = {10, 20, 30, 40, 50, 60};  // 3 x 2, bottom row stored first
    const Bytes whole = Picture(bmpfiles::WithAlpha(3, 2, alpha));
    const core::bmp::Layout layout = core::bmp::Check(whole.data(), whole.size()).layout;
    const std::size_t size = whole.size() - 6;  // the top row's last pixel and half of its second
    const std::unique_ptr<std::uint8_t[]> cut(new std::uint8_t[size]);
    std::copy(whole.begin(), whole.begin() + size, cut.get());
    EXPECT_EQ(core::bmp::DecodeAlpha(cut.get(), size, layout),
              (std::vector<std::uint8_t>{10, 0, 0, 40, 50, 60}));
    EXPECT_EQ(core::bmp::DecodeAlpha(cut.get(), 20, layout), std::vector<std::uint8_t>(6, 0));
}

// Every prefix of every kind that Check still accepts shows the whole picture, and the decoder
// reads nothing past the prefix (AddressSanitizer watches the exact-size copy).
TEST(BmpDecode, ReadsNothingPastTheFile) {
    for (const KindCase& c : EveryKind()) {
        const Bytes whole = Picture(c.header);
        const Pixels expected = ToPixels(bmpfiles::Expected(c.header));
        int accepted = 0;
        for (std::size_t size = 0; size <= whole.size(); ++size) {
            const std::optional<Pixels> pixels = CheckAndDecode(Bytes(whole.begin(), whole.begin() + size));
            if (!pixels) continue;
            ++accepted;
            EXPECT_EQ(*pixels, expected) << c.name << ", first " << size << " bytes";
        }
        EXPECT_GE(accepted, 1) << c.name;
    }
}

// Files of every kind with bytes changed at random: whatever Check lets through, the decoder
// draws within the file and the picture's size.
TEST(BmpDecode, DamagedFilesThatPassTheCheckDecodeWithinTheirBytes) {
    std::mt19937 rng(20240611);
    int decoded = 0;
    for (const KindCase& c : EveryKind()) {
        const Bytes whole = Picture(c.header);
        for (int round = 0; round < 300; ++round) {
            Bytes bytes = whole;
            const int changes = 1 + static_cast<int>(rng() % 4);
            for (int i = 0; i < changes; ++i) {
                // Mostly the headers and tables, where a change moves everything else.
                const std::size_t span = rng() % 2 ? std::min<std::size_t>(bytes.size(), 80) : bytes.size();
                bytes[rng() % span] = static_cast<std::uint8_t>(rng());
            }
            if (rng() % 3 == 0) bytes.resize(rng() % bytes.size());
            const core::bmp::Result checked = core::bmp::Check(bytes.data(), bytes.size());
            const std::optional<Pixels> pixels = CheckAndDecode(bytes);
            if (!pixels) continue;
            ++decoded;
            EXPECT_EQ(pixels->size(), static_cast<std::size_t>(checked.layout.width) * checked.layout.height)
                << c.name;
        }
    }
    EXPECT_GT(decoded, 1000);
}

}  // namespace

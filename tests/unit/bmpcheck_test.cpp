#include "core/BmpCheck.h"

#include <gtest/gtest.h>

#include <string>

#include "BmpFiles.h"

namespace {

using bmpfiles::Build;
using bmpfiles::Bytes;
using bmpfiles::Header;
using bmpfiles::Picture;

core::bmp::Result CheckBytes(const Bytes& bytes) { return core::bmp::Check(bytes.data(), bytes.size()); }

Bytes WithoutLast(Bytes bytes, std::size_t count) {
    bytes.resize(bytes.size() - count);
    return bytes;
}

Header Kind(std::uint32_t headerSize, std::uint16_t bits, std::uint32_t compression = 0,
            std::int32_t height = 2) {
    Header h;
    h.headerSize = headerSize;
    h.bitCount = bits;
    h.compression = compression;
    h.height = height;
    h.width = 5;
    return h;
}

// An RLE file, 5 x 2, of the given stream, with a colour table of four entries.
Bytes RleFile(std::uint16_t bits, const Bytes& stream) { return bmpfiles::RleFile(bits, 5, 2, stream); }

struct Refused {
    const char* name;
    Bytes bytes;
    const char* reason;  // a part of the reason given
};

TEST(BmpCheck, RefusesBrokenFilesWithTheReason) {
    const Bytes good = Picture(Header{});
    Header wide;
    wide.width = 16385;
    Header tall;
    tall.height = -16385;
    Header huge;  // within the side limit, beyond the memory limit
    huge.width = 16384;
    huge.height = 4097;
    Header sevenBits;
    sevenBits.bitCount = 7;
    Header planes;
    planes.planes = 2;
    Header offsetFar;
    offsetFar.offBits = 100000;
    Header offsetInHeader;
    offsetInHeader.offBits = 20;
    Header zeroWidth;
    zeroWidth.width = 0;
    Header negativeWidth;
    negativeWidth.width = -3;
    Header zeroHeight;
    zeroHeight.height = 0;
    Header header64 = Kind(64, 24);

    const Refused cases[] = {
        {"empty", {}, "the file is empty"},
        {"a few bytes", {'B', 'M', 1, 2, 3}, "only 5 bytes"},
        {"header cut", WithoutLast(good, good.size() - 30), "info header runs past the end"},
        {"header only", WithoutLast(good, good.size() - 54), "pixel data runs past the end of the file"},
        {"pixels cut short", WithoutLast(good, 10), "pixel data runs past the end of the file"},
        {"offset past the end", Build(offsetFar, Bytes(24, 0)), "pixel data runs past the end of the file"},
        {"offset into the header", Build(offsetInHeader, Bytes(24, 0)), "points into its header"},
        {"width 0", Build(zeroWidth, Bytes(24, 0)), "width is 0"},
        {"negative width", Build(negativeWidth, Bytes(24, 0)), "width is -3"},
        {"height 0", Build(zeroHeight, Bytes(24, 0)), "height is 0"},
        {"two planes", Build(planes, Bytes(24, 0)), "2 colour planes"},
        {"seven bits", Build(sevenBits, Bytes(24, 0)), "bit count of 7"},
        {"RLE8 on 24 bits", Build(Kind(40, 24, 1), Bytes(64, 0)),
         "compression (RLE8) does not fit a bit count of 24"},
        {"RLE4 on 8 bits", Build(Kind(40, 8, 2), Bytes(64, 0)),
         "compression (RLE4) does not fit a bit count of 8"},
        {"bit fields on 24 bits", Build(Kind(40, 24, 3), Bytes(64, 0)), "does not fit a bit count of 24"},
        {"JPEG inside", Build(Kind(40, 24, 4), Bytes(64, 0)), "compression (4) is not one"},
        {"top-down RLE", Build(Kind(40, 8, 1, -2), Bytes(64, 0)), "top-down bitmap cannot be compressed"},
        {"unknown header", Build(header64, Bytes(64, 0)), "64 bytes is none of the known kinds"},
        {"too wide", Build(wide, {}), "too large"},
        {"too tall", Build(tall, {}), "too large"},
        {"too many pixels", Build(huge, {}), "too large"},
        {"palette cut", WithoutLast(Picture(Kind(40, 8)), 700), "colour table runs past the end"},
        {"masks cut", Build(Kind(40, 16, 3), {}), "colour masks run past the end"},
        {"RLE without its end", WithoutLast(Picture(Kind(40, 8, 1, 3)), 6), "compressed pixel data ends"},
        {"RLE literal cut", RleFile(8, Bytes{0, 9, 1, 2, 3}), "compressed pixel data ends"},
        {"RLE4 jump cut", RleFile(4, Bytes{0, 2, 1}), "compressed pixel data ends"},
    };
    for (const Refused& c : cases) {
        const core::bmp::Result result = CheckBytes(c.bytes);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_NE(result.reason.find(c.reason), std::string::npos)
            << c.name << ": \"" << result.reason << "\" does not say \"" << c.reason << "\"";
    }
}

// A picture of another format renamed .bmp is named by its signature, with what to do; anything
// else that does not start with "BM" is only not a BMP.
TEST(BmpCheck, NamesPicturesOfOtherFormatsByTheirSignature) {
    const auto bytes = [](const char* text, std::size_t size) { return Bytes(text, text + size); };
    const std::pair<Bytes, const char*> cases[] = {
        {bytes("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), "it is a PNG file, not a BMP: export it as BMP"},
        {bytes("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11), "it is a JPEG file, not a BMP: export it as BMP"},
        {bytes("\xFF\xD8\xFF", 3), "it is a JPEG file, not a BMP: export it as BMP"},
        {bytes("GIF87a\x01\0\x01\0", 10), "it is a GIF file, not a BMP: export it as BMP"},
        {bytes("GIF89a\x01\0\x01\0", 10), "it is a GIF file, not a BMP: export it as BMP"},
        {bytes("RIFF\x1A\0\0\0WEBPVP8 ", 16), "it is a WebP file, not a BMP: export it as BMP"},
        // Near misses: a signature cut short, another RIFF file, text.
        {bytes("\x89PNG\r\n", 6), "it is not a BMP file (no \"BM\" at its start)"},
        {bytes("GIF88a", 6), "it is not a BMP file (no \"BM\" at its start)"},
        {bytes("RIFF\x1A\0\0\0WAVEfmt ", 16), "it is not a BMP file (no \"BM\" at its start)"},
        {bytes("\xFF\xD8", 2), "it is not a BMP file (no \"BM\" at its start)"},
        {bytes("hello", 5), "it is not a BMP file (no \"BM\" at its start)"},
        {bytes("B", 1), "it is not a BMP file (no \"BM\" at its start)"},
    };
    for (const auto& [file, reason] : cases) {
        const core::bmp::Result result = CheckBytes(file);
        EXPECT_FALSE(result.ok) << reason;
        EXPECT_EQ(result.reason, reason) << std::string(file.begin(), file.end());
    }
}

TEST(BmpCheck, AcceptsEveryStandardKind) {
    struct Case {
        const char* name;
        Header header;
    };
    Header v5masks = Kind(124, 32, 3);
    const Case cases[] = {
        {"24 bits", Kind(40, 24)},
        {"24 bits top-down", Kind(40, 24, 0, -2)},
        {"32 bits", Kind(40, 32)},
        {"32 bits with fields", Kind(40, 32, 3)},
        {"32 bits, 124-byte header with fields", v5masks},
        {"16 bits", Kind(40, 16)},
        {"16 bits 5-6-5, 56-byte header", Kind(56, 16, 3)},
        {"16 bits 5-6-5, 52-byte header", Kind(52, 16, 3)},
        {"8 bits, 108-byte header", Kind(108, 8)},
        {"8 bits", Kind(40, 8)},
        {"4 bits", Kind(40, 4)},
        {"1 bit", Kind(40, 1)},
        {"RLE8", Kind(40, 8, 1, 3)},
        {"RLE4", Kind(40, 4, 2, 3)},
        {"OS/2 core, 24 bits", Kind(12, 24)},
        {"OS/2 core, 8 bits", Kind(12, 8)},
    };
    for (const Case& c : cases) {
        const Bytes bytes = Picture(c.header);
        const core::bmp::Result result = CheckBytes(bytes);
        ASSERT_TRUE(result.ok) << c.name << ": " << result.reason;
        const core::bmp::Layout& l = result.layout;
        EXPECT_EQ(l.width, 5) << c.name;
        EXPECT_EQ(l.height, std::abs(c.header.height)) << c.name;
        EXPECT_EQ(l.topDown, c.header.height < 0) << c.name;
        EXPECT_EQ(l.bitCount, c.header.bitCount) << c.name;
        EXPECT_LE(l.pixelOffset + l.pixelBytes, bytes.size()) << c.name;
        EXPECT_EQ(l.paletteEntries, c.header.bitCount <= 8 ? 1u << c.header.bitCount : 0u) << c.name;
        if (c.header.compression == 3) {
            EXPECT_EQ(l.masks[1], c.header.bitCount == 16 ? 0x07E0u : 0xFF00u) << c.name;
        }
    }
}

// What editors write and the platform's loader shows: never refused.
TEST(BmpCheck, AcceptsTheSlipsOfRealEditors) {
    Header h;  // 3 pixels of 24 bits: 9 bytes a row, 3 of padding
    const Bytes good = Picture(h);
    Bytes trailing = good;
    trailing.insert(trailing.end(), 1000, 0xAB);
    Header zeroSizes = h;
    zeroSizes.fileSize = 0;
    Header wrongSizes = h;
    wrongSizes.fileSize = 7;
    wrongSizes.sizeImage = 99999;
    Header noOffset = Kind(40, 8);
    noOffset.offBits = 0;
    Header fewColours = Kind(40, 8);
    fewColours.colorsUsed = 4;
    fewColours.palette.assign(bmpfiles::kColours, bmpfiles::kColours + 4);

    const std::pair<const char*, Bytes> cases[] = {
        {"trailing bytes", trailing},           {"last row without padding", WithoutLast(good, 3)},
        {"file size 0", Picture(zeroSizes)},    {"wrong sizes", Picture(wrongSizes)},
        {"no pixel offset", Picture(noOffset)}, {"a short colour table", Picture(fewColours)},
    };
    for (const auto& [name, bytes] : cases) {
        const core::bmp::Result result = CheckBytes(bytes);
        EXPECT_TRUE(result.ok) << name << ": " << result.reason;
        EXPECT_LE(result.layout.pixelOffset + result.layout.pixelBytes, bytes.size()) << name;
    }
    EXPECT_EQ(CheckBytes(Picture(fewColours)).layout.paletteEntries, 4u);
    EXPECT_EQ(CheckBytes(WithoutLast(good, 3)).layout.pixelBytes, 2 * 12u - 3);
}

TEST(BmpCheck, RleEndsWithItsRowsOrItsEndMark) {
    // Two rows ended by end-of-row marks and no end mark: every row is there.
    const Bytes rows = RleFile(8, Bytes{5, 1, 0, 0, 5, 2, 0, 0});
    EXPECT_TRUE(CheckBytes(rows).ok) << CheckBytes(rows).reason;
    // A jump past the last row ends it as well; a jump with its offsets is four bytes.
    const Bytes jump = RleFile(8, Bytes{0, 2, 0, 2});
    EXPECT_TRUE(CheckBytes(jump).ok) << CheckBytes(jump).reason;
    // Literal runs are padded to an even length: 3 pixels take 4 bytes.
    const Bytes literal = RleFile(8, Bytes{0, 3, 1, 2, 3, 0, 0, 1});
    ASSERT_TRUE(CheckBytes(literal).ok) << CheckBytes(literal).reason;
    EXPECT_EQ(CheckBytes(literal).layout.pixelBytes, 8u);
}

// What the headers say that is wrong in a file drawn all the same: a colour table the pixels cut
// short, a colour profile that is never applied. The layout stays what it was.
TEST(BmpCheck, NotesAColourTableThatRunsIntoThePixelsAndAColourProfile) {
    using Profile = core::bmp::Damage::Profile;
    struct Case {
        const char* name;
        Bytes bytes;
        bool intoPixels;
        std::uint32_t claimed, held;
        Profile profile;
    };
    const auto longer = [](Bytes bytes) {  // room for a table of 256 past the short one
        bytes.insert(bytes.end(), 1024, 0);
        return bytes;
    };
    Header fewColours = Kind(40, 8);
    fewColours.colorsUsed = 4;
    fewColours.palette.assign(bmpfiles::kColours, bmpfiles::kColours + 4);
    Header gap = Kind(40, 8);  // the pixels 100 bytes after the table
    gap.palette.assign(256, bmpfiles::Rgb{1, 2, 3});
    gap.offBits = 14 + 40 + 256 * 4 + 100;
    Header oversized = Kind(40, 8);  // 300 colours, all of them there: the bars read 256
    oversized.colorsUsed = 300;
    oversized.palette.assign(300, bmpfiles::Rgb{1, 2, 3});
    Header v4 = Kind(108, 24);
    v4.colourSpace = bmpfiles::kProfileEmbedded;  // only a Windows 5 header holds a profile
    const Case cases[] = {
        {"a whole table", Picture(Kind(40, 8)), false, 0, 0, Profile::Absent},
        {"a short table it says is short", Picture(fewColours), false, 0, 0, Profile::Absent},
        {"pixels after a gap", Build(gap, Bytes(100 + 2 * 8, 0)), false, 0, 0, Profile::Absent},
        {"more colours than 8 bits index, all there", Picture(oversized), false, 0, 0, Profile::Absent},
        {"16 claimed, 4 there", longer(bmpfiles::ShortTable(Kind(40, 8), 16, 4)), true, 16, 4, Profile::Absent},
        {"256 by the bit count, 4 there", longer(bmpfiles::ShortTable(Kind(40, 8), 0, 4)), true, 0, 4,
         Profile::Absent},
        {"300 claimed, 200 there", longer(bmpfiles::ShortTable(Kind(40, 8), 300, 200)), true, 300, 200,
         Profile::Absent},
        {"OS/2, 252 of 256 there", longer(bmpfiles::ShortTable(Kind(12, 8), 0, 252)), true, 0, 252,
         Profile::Absent},
        {"1 bit, 1 of 2 there", longer(bmpfiles::ShortTable(Kind(40, 1), 0, 1)), true, 0, 1, Profile::Absent},
        {"RLE4, 3 of 4 there", longer(bmpfiles::ShortTable(Kind(40, 4, 2), 4, 3)), true, 4, 3, Profile::Absent},
        {"pixels right after the header", longer(bmpfiles::ShortTable(Kind(40, 8), 0, 0)), true, 0, 0,
         Profile::Absent},
        {"an embedded profile",
         Picture(bmpfiles::WithProfile(Kind(40, 24), bmpfiles::kProfileEmbedded, Bytes(64, 7))), false, 0, 0,
         Profile::Embedded},
        {"a linked profile",
         Picture(bmpfiles::WithProfile(Kind(40, 24), bmpfiles::kProfileLinked, {'a', '.', 'i', 'c', 'c', 0})),
         false, 0, 0, Profile::Linked},
        {"sRGB", Picture(bmpfiles::WithProfile(Kind(40, 8), bmpfiles::kSrgb, {})), false, 0, 0,
         Profile::Absent},
        {"'MBED' in a Windows 4 header", Picture(v4), false, 0, 0, Profile::Absent},
    };
    for (const Case& c : cases) {
        const core::bmp::Result result = CheckBytes(c.bytes);
        ASSERT_TRUE(result.ok) << c.name << ": " << result.reason;
        const core::bmp::Damage& d = result.damage;
        EXPECT_EQ(d.tableIntoPixels, c.intoPixels) << c.name;
        EXPECT_EQ(d.coloursClaimed, c.claimed) << c.name;
        EXPECT_EQ(d.coloursHeld, c.held) << c.name;
        EXPECT_EQ(d.profile, c.profile) << c.name;
    }
    // The bars read the table the header claims, all the same.
    EXPECT_EQ(CheckBytes(longer(bmpfiles::ShortTable(Kind(40, 8), 16, 4))).layout.paletteEntries, 16u);
    // A refused file has nothing to note, the reason says it all: here the whole table the header
    // claims is in the file, but not the rows of 100 pixels after it.
    Header wide = Kind(40, 8);
    wide.width = 100;
    const Bytes cut = WithoutLast(bmpfiles::ShortTable(wide, 16, 4), 20);
    const core::bmp::Result refused = CheckBytes(cut);
    ASSERT_FALSE(refused.ok);
    EXPECT_NE(refused.reason.find("pixel data runs past the end"), std::string::npos) << refused.reason;
    EXPECT_FALSE(refused.damage.tableIntoPixels);
}

}  // namespace

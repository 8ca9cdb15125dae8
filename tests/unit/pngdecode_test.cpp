// Each platform's PNG decoder on files made by code: every kind a skin's picture comes in decoded to
// the RGBA the core's contract asks for, and damaged pixel data refused, as the core prepares them.
// One table for both, so that they agree: libpng on Linux, the imaging component under Wine (built
// by tests/wine too).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "PngFiles.h"
#include "core/PictureFile.h"
#include "core/PngCheck.h"
#ifdef _WIN32
#include "forms/PngDecode_win.h"
namespace decoder = forms;
#else
#include "posix/PngDecode.h"
namespace decoder = posix;
#endif

namespace {

using pngfiles::Bytes;
using pngfiles::Image;

struct Kind {
    const char* name;
    std::uint8_t colourType, bitDepth;
    bool interlaced = false;
    bool trns = false;  // a tRNS chunk naming the colour of the pixel at (2, 1)
};

// Samples that differ from pixel to pixel and channel to channel, within the bit depth; 16-bit ones
// with a low byte of their own, so that rounding instead of taking the high byte shows.
std::uint16_t Sample(const Kind& k, std::uint32_t x, std::uint32_t y, int channel) {
    const std::uint32_t v = x * 37 + y * 91 + static_cast<std::uint32_t>(channel) * 53;
    if (k.bitDepth == 16) return static_cast<std::uint16_t>((v & 0xFF) << 8 | ((v * 7 + 0x80) & 0xFF));
    return static_cast<std::uint16_t>(v & ((1u << k.bitDepth) - 1));
}

Image ImageOf(const Kind& k) {
    Image image;
    image.colourType = k.colourType;
    image.bitDepth = k.bitDepth;
    image.interlaced = k.interlaced;
    image.samples = [k](std::uint32_t x, std::uint32_t y) {
        std::vector<std::uint16_t> s;
        for (int c = 0; c < pngfiles::Channels(k.colourType); ++c) s.push_back(Sample(k, x, y, c));
        return s;
    };
    return image;
}

Bytes FileOf(const Kind& k) {
    const Image image = ImageOf(k);
    std::vector<Bytes> before;
    if (k.colourType == 3) {
        // A palette the decoder never sees: the core hands it a stand-in whose entry i is (i, i, i).
        Bytes palette;
        for (int i = 0; i < 1 << k.bitDepth; ++i) palette.insert(palette.end(), {7, 77, 177});
        before.push_back(pngfiles::Chunk("PLTE", palette));
    }
    if (k.trns) before.push_back(pngfiles::Chunk("tRNS", pngfiles::BigEndian16(image.samples(2, 1))));
    return pngfiles::File(image, before);
}

// The contract, pixel by pixel: grey to R = G = B, low-bit grey scaled to 0..255, a palette index as
// the stand-in's grey, 16-bit samples to their high byte, tRNS's colour see-through, 255 elsewhere.
std::vector<std::uint8_t> Expected(const Kind& k) {
    const Image image = ImageOf(k);
    std::vector<std::uint8_t> rgba;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const std::vector<std::uint16_t> s = image.samples(x, y);
            const auto level = [&](std::uint16_t v) -> std::uint8_t {
                if (k.bitDepth == 16) return static_cast<std::uint8_t>(v >> 8);
                if (k.colourType != 3 && k.bitDepth < 8)
                    return static_cast<std::uint8_t>(v * 255 / ((1 << k.bitDepth) - 1));
                return static_cast<std::uint8_t>(v);
            };
            const bool colour = k.colourType == 2 || k.colourType == 6;
            const std::uint8_t r = level(s[0]);
            const std::uint8_t g = colour ? level(s[1]) : r;
            const std::uint8_t b = colour ? level(s[2]) : r;
            std::uint8_t a = 255;
            if (k.colourType == 4) a = level(s[1]);
            if (k.colourType == 6) a = level(s[3]);
            if (k.trns && s == image.samples(2, 1)) a = 0;
            rgba.insert(rgba.end(), {r, g, b, a});
        }
    }
    return rgba;
}

const Kind kKinds[] = {
    {"rgb8", 2, 8},
    {"rgba8", 6, 8},
    {"rgb16", 2, 16},
    {"rgba16", 6, 16},
    {"grey1", 0, 1},
    {"grey2", 0, 2},
    {"grey4", 0, 4},
    {"grey8", 0, 8},
    {"grey16", 0, 16},
    {"grey-alpha8", 4, 8},
    {"grey-alpha16", 4, 16},
    {"pal1", 3, 1},
    {"pal2", 3, 2},
    {"pal4", 3, 4},
    {"pal8", 3, 8},
    {"rgb8-trns", 2, 8, false, true},
    {"rgb16-trns", 2, 16, false, true},
    {"grey8-trns", 0, 8, false, true},
    {"grey4-trns", 0, 4, false, true},
    {"grey16-trns", 0, 16, false, true},
    {"rgba8-interlaced", 6, 8, true},
    {"pal4-interlaced", 3, 4, true},
    {"grey2-interlaced", 0, 2, true},
    {"rgb16-trns-interlaced", 2, 16, true, true},
};

core::png::Prepared Prepared(const Bytes& file) {
    core::png::Prepared prepared = core::png::Prepare(file.data(), file.size());
    EXPECT_TRUE(prepared.ok) << prepared.reason;
    return prepared;
}

TEST(PngDecode, EveryKindToTheCoresRgba) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        const core::png::Prepared prepared = Prepared(FileOf(k));
        std::vector<std::uint8_t> rgba;
        ASSERT_TRUE(decoder::DecodePng(prepared.stream, 9, 9, rgba));
        const std::vector<std::uint8_t> expected = Expected(k);
        ASSERT_EQ(rgba.size(), expected.size());
        for (std::size_t i = 0; i < rgba.size(); ++i)
            ASSERT_EQ(int{rgba[i]}, int{expected[i]})
                << "pixel " << i / 4 % 9 << ", " << i / 36 << " channel " << i % 4;
    }
}

// The bytes of an 8-bit RGBA picture whose zlib stream `damage` spoils, checksums kept right: only
// the decoder can tell.
struct Damage {
    const char* what;
    std::function<Bytes(const Bytes& raw)> zlib;
    bool decoded;
};

const Damage kDamages[] = {
    {"whole", [](const Bytes& raw) { return pngfiles::Deflate(raw); }, true},
    {"in blocks of 7 bytes", [](const Bytes& raw) { return pngfiles::Deflate(raw, 7); }, true},
    {"a block of a kind deflate does not have",
     [](const Bytes& raw) {
         Bytes z = pngfiles::Deflate(raw);
         z[2] = 0x07;  // BFINAL, BTYPE 3
         return z;
     },
     false},
    {"a stored block's length and its complement at odds",
     [](const Bytes& raw) {
         Bytes z = pngfiles::Deflate(raw);
         z[5] ^= 0x01;
         return z;
     },
     false},
    {"a zlib header of another method",
     [](const Bytes& raw) {
         Bytes z = pngfiles::Deflate(raw);
         z[0] = 0x79;
         return z;
     },
     false},
    {"the stream cut short in the middle of the rows",
     [](const Bytes& raw) {
         Bytes z = pngfiles::Deflate(raw);
         z.resize(z.size() / 2);
         return z;
     },
     false},
    {"a whole stream of half the rows",
     [](const Bytes& raw) { return pngfiles::Deflate(Bytes(raw.begin(), raw.begin() + raw.size() / 2)); },
     false},
    {"a whole stream short of one byte",
     [](const Bytes& raw) { return pngfiles::Deflate(Bytes(raw.begin(), raw.end() - 1)); }, false},
    {"a row of a filter type PNG does not have",
     [](const Bytes& raw) {
         Bytes bad = raw;
         bad[bad.size() / 2 / 37 * 37] = 9;  // the filter byte of a row in the middle (rows of 37 bytes)
         return pngfiles::Deflate(bad);
     },
     false},
    // The zlib stream's end is read with the last row: a checksum found wrong there, or missing,
    // refuses the file. What is found only after the rows are whole is not judged, as under Wine,
    // whose decoder is libpng called the same way: more data than the picture needs, and a wrong
    // checksum after it.
    {"more data than the rows need",
     [](const Bytes& raw) {
         Bytes more = raw;
         more.insert(more.end(), 100, 0x5A);
         return pngfiles::Deflate(more);
     },
     true},
    {"a wrong Adler-32",
     [](const Bytes& raw) {
         Bytes z = pngfiles::Deflate(raw);
         z.back() ^= 0x01;
         return z;
     },
     false},
    {"a wrong Adler-32 after more data",
     [](const Bytes& raw) {
         Bytes more = raw;
         more.insert(more.end(), 100, 0x5A);
         Bytes z = pngfiles::Deflate(more);
         z.back() ^= 0x01;
         return z;
     },
     true},
    {"no Adler-32",
     [](const Bytes& raw) {
         Bytes z = pngfiles::Deflate(raw);
         z.resize(z.size() - 4);
         return z;
     },
     false},
};

TEST(PngDecode, PixelDataDamagedBeforeTheRowsAreWholeIsRefused) {
    Kind k{"rgba8", 6, 8};
    const Image image = ImageOf(k);
    const Bytes raw = pngfiles::Raw(image);
    ASSERT_EQ(raw.size(), 9u * 37u);
    for (const Damage& d : kDamages) {
        SCOPED_TRACE(d.what);
        const core::png::Prepared prepared = Prepared(pngfiles::File(image, {}, d.zlib(raw)));
        std::vector<std::uint8_t> rgba;
        testing::internal::CaptureStderr();
        const bool decoded = decoder::DecodePng(prepared.stream, 9, 9, rgba);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "libpng's own words are for nobody";
        ASSERT_EQ(decoded, d.decoded);
        if (decoded) {
            EXPECT_EQ(rgba, Expected(k));
        }
    }
}

TEST(PngDecode, AStreamOtherThanAskedForIsRefused) {
    const Kind k{"rgb8", 2, 8};
    const Bytes stream = Prepared(FileOf(k)).stream;
    struct Case {
        const char* what;
        Bytes stream;
        std::uint32_t width, height;
    };
    const Case cases[] = {
        {"a width other than the header's", stream, 8, 9},
        {"a height other than the header's", stream, 9, 10},
        {"the stream cut inside its IDAT chunk", Bytes(stream.begin(), stream.begin() + stream.size() / 2), 9,
         9},
        {"the stream cut before its header ends", Bytes(stream.begin(), stream.begin() + 20), 9, 9},
        {"no stream", {}, 9, 9},
        {"not a PNG", Bytes(64, 0x42), 9, 9},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> rgba;
        EXPECT_FALSE(decoder::DecodePng(c.stream, c.width, c.height, rgba)) << c.what;
    }
}

// The whole path the bars take, file to pixels: the damaged file is named with the core's reason.
TEST(PngDecode, TheBarsReportADamagedFileInTheCoresWords) {
    const Image image = ImageOf({"rgba8", 6, 8});
    Bytes z = pngfiles::Deflate(pngfiles::Raw(image));
    z[2] = 0x07;
    const core::picture::Loaded loaded =
        core::picture::FromBytes("skin/bg.png", pngfiles::File(image, {}, z), &decoder::DecodePng);
    EXPECT_FALSE(loaded.pixels);
    EXPECT_EQ(loaded.report, std::string("Invalid picture: skin/bg.png: ") + core::png::kDamagedData);
}

}  // namespace

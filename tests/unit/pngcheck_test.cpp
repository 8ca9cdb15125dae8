// A PNG's chunks are judged before any decoder sees them: the refusals every platform shows, the
// stream of critical chunks a decoder gets, and the palette and alpha applied after it.
#include "core/PngCheck.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/PictureFile.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

Bytes Chunk(const char* type, const Bytes& body) {
    Bytes out;
    Put32(out, static_cast<std::uint32_t>(body.size()));
    Bytes named(type, type + 4);
    named.insert(named.end(), body.begin(), body.end());
    out.insert(out.end(), named.begin(), named.end());
    Put32(out, core::png::Crc(named.data(), named.size()));
    return out;
}

Bytes Header(std::uint32_t w, std::uint32_t h, std::uint8_t depth, std::uint8_t type,
             std::uint8_t interlace = 0) {
    Bytes body;
    Put32(body, w);
    Put32(body, h);
    body.insert(body.end(), {depth, type, 0, 0, interlace});
    return Chunk("IHDR", body);
}

const Bytes kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
const Bytes kData{0x78, 0x9C, 1, 2, 3};  // never inflated here

Bytes File(std::initializer_list<Bytes> chunks) {
    Bytes out = kSignature;
    for (const Bytes& c : chunks) out.insert(out.end(), c.begin(), c.end());
    return out;
}

Bytes Rgba(std::uint32_t w = 2, std::uint32_t h = 1) {
    return File({Header(w, h, 8, 6), Chunk("IDAT", kData), Chunk("IEND", {})});
}

core::png::Prepared Prepare(const Bytes& file) { return core::png::Prepare(file.data(), file.size()); }

// The chunk names of a stream, in order.
std::vector<std::string> Names(const Bytes& stream) {
    std::vector<std::string> names;
    for (std::size_t at = 8; at + 12 <= stream.size();) {
        const std::uint32_t length = static_cast<std::uint32_t>(stream[at]) << 24 | stream[at + 1] << 16 |
                                     stream[at + 2] << 8 | stream[at + 3];
        names.emplace_back(reinterpret_cast<const char*>(&stream[at + 4]), 4);
        at += 12 + length;
    }
    return names;
}

TEST(PngCheck, TheChecksumIsIso3309s) {
    const char* iend = "IEND";
    EXPECT_EQ(core::png::Crc(reinterpret_cast<const std::uint8_t*>(iend), 4), 0xAE426082u);
}

TEST(PngCheck, DamagedAndHostileFilesAreRefusedWithTheirReason) {
    Bytes badChecksum = Rgba();
    badChecksum[8 + 25 + 8] ^= 1;  // a byte of IDAT's data
    Bytes cut = Rgba();
    cut.resize(8 + 25 + 10);
    Bytes huge = File({Header(2, 1, 8, 6)});
    Put32(huge, 0x80000000u);
    huge.insert(huge.end(), {'z', 'T', 'X', 't', 0, 0, 0, 0});
    Bytes badName = File({Header(2, 1, 8, 6), Chunk("I@AT", kData), Chunk("IEND", {})});
    Bytes jpegCmyk{0xFF, 0xD8, 0xFF, 0xC0, 0,    17, 8, 0,    1, 0, 1,    4,
                   1,    0x11, 0,    2,    0x11, 0,  3, 0x11, 0, 4, 0x11, 0};
    struct Case {
        Bytes file;
        const char* reason;
    };
    const Case cases[] = {
        {{}, "the file is empty"},
        {{'B', 'M', 0, 0}, "it is a BMP file, not a PNG: name it .bmp"},
        {{0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1},
         "it is a JPEG picture, not a PNG: export it as PNG"},
        {jpegCmyk, "it is a CMYK JPEG picture, not a PNG: export it as an RGB PNG"},
        {{'G', 'I', 'F', '8', '9', 'a'}, "it is a GIF picture, not a PNG: export it as PNG"},
        {{'x', 'y'}, "it is not a PNG file (it does not start with a PNG signature)"},
        {kSignature, "the file is cut short: it ends before its IEND chunk"},
        {badChecksum, "the checksum of its IDAT chunk is wrong: the file is damaged"},
        {cut, "the file is cut short: it ends inside its IDAT chunk (of 5 bytes)"},
        {huge, "its zTXt chunk claims 2147483648 bytes, more than a PNG chunk may hold: the file is damaged"},
        {badName, "a chunk at byte 33 has the name I@AT, which is not four letters: the file is damaged"},
        {File({Chunk("IDAT", kData)}), "its first chunk is IDAT, not the IHDR header"},
        {Rgba(20000, 1), "20000 x 1 pixels is too large (at most 16384 on a side and 256 MiB of pixels)"},
        {Rgba(16384, 16384),
         "16384 x 16384 pixels is too large (at most 16384 on a side and 256 MiB of pixels)"},
        {Rgba(0, 1), "its header gives a size of 0 x 1 pixels, which PNG does not allow"},
        {File({Header(2, 1, 16, 3), Chunk("IDAT", kData), Chunk("IEND", {})}),
         "its header gives colour type 3 at 16 bits, which PNG does not have"},
        {File({Header(2, 1, 8, 6, 2), Chunk("IDAT", kData), Chunk("IEND", {})}),
         "its header names interlace method 2, which PNG does not have"},
        {File({Header(2, 1, 8, 6), Chunk("IEND", {})}), "it holds no pixel data (no IDAT chunk)"},
        {File({Header(2, 1, 8, 3), Chunk("IDAT", kData), Chunk("IEND", {})}),
         "it is a palette picture without a palette (PLTE)"},
        {File({Header(2, 1, 8, 3), Chunk("PLTE", {1, 2, 3, 4}), Chunk("IDAT", kData), Chunk("IEND", {})}),
         "its palette (PLTE) is 4 bytes; a palette is 1 to 256 colours of 3 bytes"},
        {File({Header(2, 1, 8, 3), Chunk("PLTE", {1, 2, 3}), Chunk("tRNS", {0, 0}), Chunk("IDAT", kData),
               Chunk("IEND", {})}),
         "its tRNS chunk holds 2 alpha values for a palette of 1 colours"},
        {File({Header(2, 1, 8, 2), Chunk("tRNS", {0, 0}), Chunk("IDAT", kData), Chunk("IEND", {})}),
         "its tRNS chunk is 2 bytes; a truecolour picture's is 6"},
        {File({Header(2, 1, 8, 6), Chunk("IDAT", kData), Chunk("ABCD", {}), Chunk("IEND", {})}),
         "it has a critical chunk ABCD that PNG readers do not know"},
    };
    for (const Case& c : cases) {
        const core::png::Prepared p = Prepare(c.file);
        EXPECT_FALSE(p.ok) << c.reason;
        EXPECT_EQ(p.reason, c.reason);
    }
}

// Whatever a decoder would make of ancillary chunks (gamma, profiles, animation), it never sees
// them; a palette picture reaches it with the stand-in palette, and its alpha is applied after.
TEST(PngCheck, TheDecoderGetsOnlyTheCriticalChunks) {
    Bytes gamma;
    Put32(gamma, 55556);
    Bytes frames;
    Put32(frames, 3);
    Put32(frames, 0);
    struct Case {
        Bytes file;
        std::vector<std::string> stream;
        bool hasAlpha;
    };
    const Case cases[] = {
        {File({Header(2, 1, 8, 6), Chunk("gAMA", gamma), Chunk("iCCP", {'p', 0, 0, 1}), Chunk("acTL", frames),
               Chunk("IDAT", kData), Chunk("tEXt", {'a', 0, 'b'}), Chunk("IDAT", kData), Chunk("IEND", {})}),
         {"IHDR", "IDAT", "IDAT", "IEND"},
         true},
        {File({Header(2, 1, 4, 3), Chunk("PLTE", {1, 2, 3, 4, 5, 6}), Chunk("tRNS", {7}),
               Chunk("IDAT", kData), Chunk("IEND", {})}),
         {"IHDR", "PLTE", "IDAT", "IEND"},
         true},
        {File({Header(2, 1, 16, 0), Chunk("tRNS", {1, 2}), Chunk("IDAT", kData), Chunk("IEND", {})}),
         {"IHDR", "tRNS", "IDAT", "IEND"},
         true},
        // A suggested palette in a truecolour picture, and a tRNS where an alpha channel says it all.
        {File({Header(2, 1, 8, 2), Chunk("PLTE", {1, 2, 3}), Chunk("IDAT", kData), Chunk("IEND", {})}),
         {"IHDR", "IDAT", "IEND"},
         false},
        {File({Header(2, 1, 8, 4), Chunk("tRNS", {1, 2}), Chunk("IDAT", kData), Chunk("IEND", {})}),
         {"IHDR", "IDAT", "IEND"},
         true},
        // A tRNS colour past what the bit depth holds is no pixel's: decoders that cut it to the
        // depth would make some pixels see-through, others none.
        {File({Header(2, 1, 8, 0), Chunk("tRNS", {0x01, 0x2C}), Chunk("IDAT", kData), Chunk("IEND", {})}),
         {"IHDR", "IDAT", "IEND"},
         false},
        {File({Header(2, 1, 1, 0), Chunk("tRNS", {0, 2}), Chunk("IDAT", kData), Chunk("IEND", {})}),
         {"IHDR", "IDAT", "IEND"},
         false},
        {File({Header(2, 1, 4, 0), Chunk("tRNS", {0, 15}), Chunk("IDAT", kData), Chunk("IEND", {})}),
         {"IHDR", "tRNS", "IDAT", "IEND"},
         true},
        {File({Header(2, 1, 8, 2), Chunk("tRNS", {0, 1, 0, 255, 1, 0}), Chunk("IDAT", kData),
               Chunk("IEND", {})}),
         {"IHDR", "IDAT", "IEND"},
         false},
        {File({Header(2, 1, 8, 2), Chunk("tRNS", {1, 0, 0, 0, 0, 0}), Chunk("IDAT", kData),
               Chunk("IEND", {})}),
         {"IHDR", "IDAT", "IEND"},
         false},
        {File({Header(2, 1, 8, 2), Chunk("tRNS", {0, 255, 0, 0, 0, 255}), Chunk("IDAT", kData),
               Chunk("IEND", {})}),
         {"IHDR", "tRNS", "IDAT", "IEND"},
         true},
    };
    for (const Case& c : cases) {
        const core::png::Prepared p = Prepare(c.file);
        ASSERT_TRUE(p.ok) << p.reason;
        EXPECT_EQ(Names(p.stream), c.stream);
        EXPECT_EQ(p.hasAlpha, c.hasAlpha);
        // Every chunk of the stream has its right checksum, or no decoder would take it.
        const core::png::Prepared again = Prepare(p.stream);
        EXPECT_TRUE(again.ok) << again.reason;
    }
    const core::png::Prepared first = Prepare(cases[0].file);
    EXPECT_EQ(first.damage.gamma, 55556u);
    EXPECT_TRUE(first.damage.profile);
    EXPECT_EQ(first.damage.frames, 3u);

    const core::png::Prepared indexed = Prepare(cases[1].file);
    const Bytes standIn(indexed.stream.begin() + 8 + 25 + 8, indexed.stream.begin() + 8 + 25 + 8 + 48);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(standIn[3 * i], i) << "entry " << i;
    EXPECT_EQ(indexed.palette, (std::vector<core::composer::Rgb>{{1, 2, 3}, {4, 5, 6}}));
    EXPECT_EQ(indexed.paletteAlpha, (Bytes{7, 255}));
}

TEST(PngCheck, AGammaIsToldOnlyWhenItIsNotSrgbs) {
    const auto gammaOf = [](std::uint32_t value, bool srgb) {
        Bytes body;
        Put32(body, value);
        Bytes file = srgb ? File({Header(1, 1, 8, 2), Chunk("sRGB", {0}), Chunk("gAMA", body)})
                          : File({Header(1, 1, 8, 2), Chunk("gAMA", body)});
        for (const Bytes& c : {Chunk("IDAT", kData), Chunk("IEND", {})})
            file.insert(file.end(), c.begin(), c.end());
        return Prepare(file).damage.gamma;
    };
    EXPECT_EQ(gammaOf(45455, false), 0u);
    EXPECT_EQ(gammaOf(45000, false), 0u);  // 1/2.22: rounding in the writer
    EXPECT_EQ(gammaOf(100000, false), 100000u);
    EXPECT_EQ(gammaOf(100000, true), 0u);  // sRGB says how to read it, and that is how it is drawn
}

TEST(PngCheck, PaletteColoursAndAlphaAreAppliedAndIndicesPastThePaletteAreBlack) {
    const Bytes file = File({Header(4, 1, 2, 3), Chunk("PLTE", {10, 20, 30, 40, 50, 60}), Chunk("tRNS", {0}),
                             Chunk("IDAT", kData), Chunk("IEND", {})});
    const core::png::Prepared p = Prepare(file);
    ASSERT_TRUE(p.ok) << p.reason;
    // The decoder gives the stand-in palette's entries: index i as (i, i, i).
    const Bytes rgba{0, 0, 0, 255, 1, 1, 1, 255, 3, 3, 3, 255, 2, 2, 2, 255};
    core::png::Damage damage = p.damage;
    const core::png::Picture picture = core::png::Finish(p, rgba, damage);
    EXPECT_EQ(picture.pixels.rgb,
              (std::vector<core::composer::Rgb>{{10, 20, 30}, {40, 50, 60}, {0, 0, 0}, {0, 0, 0}}));
    EXPECT_EQ(picture.alpha, (Bytes{0, 255, 255, 255}));
    EXPECT_EQ(damage.pastPalette, 2u);
    EXPECT_EQ(damage.firstPastPalette.x, 2u);
    EXPECT_EQ(damage.paletteEntries, 2u);
}

// The file a picture comes from, and what its alpha means, with a decoder that gives fixed pixels.
core::picture::FileBytes g_bmp, g_png;
core::picture::FileBytes Read(const std::string& path, std::uint64_t) {
    return path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0 ? g_png : g_bmp;
}
Bytes g_decoded;
bool g_decodes = true;
bool Decode(const Bytes&, std::uint32_t, std::uint32_t, Bytes& rgba) {
    rgba = g_decoded;
    return g_decodes;
}

TEST(PngCheck, APngStandsInForAMissingBmpAndTheBmpWinsWhenBothAreThere) {
    using Outcome = core::picture::FileBytes::Outcome;
    const core::picture::FileBytes png{Outcome::Read, Rgba()}, none{Outcome::NotFound, {}};
    const core::picture::FileBytes bmp{Outcome::Read, {'B', 'M', 1, 2}};  // refused, but read
    g_decoded = {1, 2, 3, 128, 4, 5, 6, 255};
    g_decodes = true;
    struct Case {
        core::picture::FileBytes bmp, png;
        core::picture::PngDecoder decode;
        const char* file;
        const char* report;
    };
    const Case cases[] = {
        {none, png, &Decode, "/s/bg.png", ""},
        {bmp, png, &Decode, "/s/bg.bmp", "Invalid picture: /s/bg.bmp: the file is only 4 bytes long"},
        {none, none, &Decode, "/s/bg.bmp", "File not found: /s/bg.bmp"},
        {none, png, nullptr, "/s/bg.bmp", "File not found: /s/bg.bmp"},  // a host without PNG
    };
    for (const Case& c : cases) {
        g_bmp = c.bmp;
        g_png = c.png;
        const core::picture::Loaded loaded = core::picture::Load("/s/bg.bmp", &Read, c.decode);
        EXPECT_EQ(loaded.file, c.file);
        EXPECT_EQ(loaded.report, c.report);
        EXPECT_EQ(loaded.png, loaded.pixels.has_value());
    }
    g_bmp = none;
    g_decodes = false;
    EXPECT_EQ(core::picture::Load("/s/bg.bmp", &Read, &Decode).report,
              std::string("Invalid picture: /s/bg.png: ") + core::png::kDamagedData);
    g_decodes = true;
    g_decoded.resize(4);  // a decoder's picture of another size is never drawn
    EXPECT_FALSE(core::picture::Load("/s/bg.bmp", &Read, &Decode).pixels);
}

TEST(PngCheck, AlphaMeansWhatABmpsAlphaWouldMean) {
    using Outcome = core::picture::FileBytes::Outcome;
    g_bmp = {Outcome::NotFound, {}};
    g_png = {Outcome::Read, Rgba()};
    g_decodes = true;
    struct Case {
        Bytes decoded;
        bool alpha;
        bool unused;
    };
    const Case cases[] = {
        {{1, 2, 3, 128, 4, 5, 6, 255}, true, false},
        {{1, 2, 3, 255, 4, 5, 6, 255}, false, false},  // all opaque: a colour-key picture
        {{1, 2, 3, 0, 4, 5, 6, 0}, false, true},       // all 0: drawn opaque, and the tool says so
    };
    for (const Case& c : cases) {
        g_decoded = c.decoded;
        const core::picture::Loaded loaded = core::picture::Load("/s/bg.bmp", &Read, &Decode);
        ASSERT_TRUE(loaded.pixels) << loaded.report;
        EXPECT_EQ(loaded.pixels->HasAlpha(), c.alpha);
        EXPECT_EQ(loaded.unusedAlpha, c.unused);
        EXPECT_EQ(loaded.pixels->rgb[1], (core::composer::Rgb{4, 5, 6}));
    }
}

TEST(PngCheck, WhatIsLeftOutIsToldByTheTool) {
    core::picture::Loaded loaded;
    loaded.pixels = core::composer::Pixels(1, 1);
    loaded.png = true;
    loaded.pngDamage.gamma = 100000;
    loaded.pngDamage.frames = 12;
    loaded.pngDamage.pastPalette = 3;
    loaded.pngDamage.firstPastPalette = {5, 1};
    loaded.pngDamage.paletteEntries = 4;
    EXPECT_EQ(core::picture::DamageNotes(loaded),
              (std::vector<std::string>{
                  "3 pixels use palette indices past the palette's 4 colours (the first at (5, 1)): they "
                  "are drawn black; save the file again from an editor",
                  "it is an animated PNG (12 frames): the bars draw only its still picture; export a PNG "
                  "without animation",
                  "a gamma of 1/1.00 (gAMA) is ignored: the bars draw the stored values as they are, as "
                  "sRGB; if they look wrong, export the picture in sRGB"}));
}

}  // namespace

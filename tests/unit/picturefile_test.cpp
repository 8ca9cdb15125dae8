// A picture file to pixels: what the reader says becomes the report every platform shows, and the
// bytes that pass the check are decoded top row first.
#include "core/PictureFile.h"

#include <gtest/gtest.h>

#include "BmpFiles.h"

namespace {

using Outcome = core::picture::FileBytes::Outcome;

core::picture::FileBytes g_file;
core::picture::FileBytes Give(const std::string&, std::uint64_t) { return g_file; }

TEST(PictureFile, WhatTheReaderSaysIsReportedWithThePath) {
    struct Case {
        core::picture::FileBytes file;
        const char* report;
    };
    const Case cases[] = {
        {{Outcome::NotFound, {}}, "File not found: /s/bg.bmp"},
        {{Outcome::Folder, {}}, "Invalid picture: /s/bg.bmp: it is a folder"},
        {{Outcome::Unreadable, {}}, "Invalid picture: /s/bg.bmp: the file cannot be read"},
        {{Outcome::Read, {}}, "Invalid picture: /s/bg.bmp: the file is empty"},
        {{Outcome::Read, {'B', 'M', 1, 2}}, "Invalid picture: /s/bg.bmp: the file is only 4 bytes long"},
        {{Outcome::Read, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13}},
         "Invalid picture: /s/bg.bmp: it is a PNG file, not a BMP: export it as BMP"},
    };
    for (const Case& c : cases) {
        g_file = c.file;
        const core::picture::Loaded loaded = core::picture::Load("/s/bg.bmp", &Give);
        EXPECT_FALSE(loaded.pixels) << c.report;
        EXPECT_EQ(loaded.report, c.report);
    }
}

TEST(PictureFile, ThePixelsComeOutTopRowFirstWithTheKeyIntact) {
    for (const std::int32_t height : {3, -3}) {  // bottom-up and top-down
        bmpfiles::Header header;
        header.width = 4;
        header.height = height;
        g_file = {Outcome::Read, bmpfiles::Picture(header)};
        const core::picture::Loaded loaded = core::picture::Load("/s/bg.bmp", &Give);
        ASSERT_TRUE(loaded.pixels) << loaded.report;
        std::vector<core::composer::Rgb> expected;
        for (const bmpfiles::Rgb c : bmpfiles::Expected(header)) expected.push_back({c.r, c.g, c.b});
        EXPECT_EQ(loaded.pixels->width, 4);
        EXPECT_EQ(loaded.pixels->height, 3);
        EXPECT_EQ(loaded.pixels->rgb, expected) << height;
    }
}

// An alpha channel counts only when it says something: all 0 is a fourth byte nobody wrote, all 255
// is opaque; either way the picture is a colour-key one.
TEST(PictureFile, AnAlphaChannelIsKeptOnlyWhenItIsNotAll0OrAll255) {
    struct Case {
        std::vector<std::uint8_t> alpha;
        bool kept;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, false},        {{255, 255, 255, 255}, false},
        {{0, 255, 255, 255}, true},                          // only the two ends, but not one of them
        {{255, 128, 255, 255}, true}, {{7, 7, 7, 7}, true},  // uniform, but neither end
    };
    for (const Case& c : cases) {
        for (const std::uint32_t header : {40u, 124u}) {  // the fourth byte, the V5 alpha mask
            bmpfiles::Header h = bmpfiles::WithAlpha(2, 2, c.alpha);
            if (header == 40) h.compression = 0, h.headerSize = 40, h.masks.clear();
            g_file = {Outcome::Read, bmpfiles::Picture(h)};
            const core::picture::Loaded loaded = core::picture::Load("/s/bg.bmp", &Give);
            ASSERT_TRUE(loaded.pixels) << loaded.report;
            EXPECT_EQ(loaded.pixels->HasAlpha(), c.kept) << header << ", alpha " << int(c.alpha[1]);
            if (c.kept) {
                EXPECT_EQ(loaded.pixels->alpha, c.alpha) << header;
            }
            // The colours are the same either way, the key among them.
            EXPECT_EQ(loaded.pixels->at(1, 1), (core::composer::Rgb{255, 0, 255}));
        }
    }
}

// What is wrong in a file that is drawn all the same: one sentence for each kind, saying where
// ((0, 0) the top-left pixel) and what to do, in a fixed order (good files of every kind have none:
// BmpDecode.EveryKindShowsItsPixels).
TEST(PictureFile, DamageDrawnAllTheSameIsOneSentenceAKind) {
    using bmpfiles::Header;
    using bmpfiles::RleFile;
    const std::string again = "save the file again from an editor";
    const std::string ignored =
        " is ignored: the bars draw the stored colours as they are; if they look wrong, export the picture "
        "in "
        "sRGB without a profile";
    const auto kind = [](std::uint16_t bits, std::int32_t width, std::int32_t height) {
        Header h;
        h.bitCount = bits;
        h.width = width;
        h.height = height;
        return h;
    };
    const auto longer = [](bmpfiles::Bytes bytes) {  // room for the table the header claims
        bytes.insert(bytes.end(), 1024, 0);
        return bytes;
    };
    Header four = kind(8, 3, 1);
    four.palette.assign(bmpfiles::kColours, bmpfiles::kColours + 4);
    Header two = kind(4, 3, 1);
    two.palette.assign(bmpfiles::kColours, bmpfiles::kColours + 2);
    Header os2 = kind(8, 4, 2);
    os2.headerSize = 12;
    // RLE8, 4 x 2, claiming 8 colours and holding 2; its bottom row a run of 6 of index 9, its top
    // row a run and a jump up out of the picture.
    Header everything = bmpfiles::WithProfile(kind(8, 4, 2), bmpfiles::kProfileEmbedded, {1, 2, 3});
    everything.compression = 1;
    everything.colorsUsed = 8;
    everything.palette.assign(bmpfiles::kColours, bmpfiles::kColours + 2);
    struct Case {
        const char* name;
        bmpfiles::Bytes bytes;
        std::vector<std::string> damage;
    };
    const Case cases[] = {
        {"a run past the end of a row",
         RleFile(8, 6, 3, {8, 1, 0, 0, 0, 1}),
         {"the RLE stream runs past the end of row 2 (a run from (0, 2)): the bars cut it there; " + again}},
        {"jumps past the end of two rows",
         RleFile(8, 6, 3, {2, 1, 0, 2, 5, 0, 0, 0, 0, 2, 7, 0, 0, 0, 0, 1}),
         {"the RLE stream runs past the end of 2 rows (the first is row 1, a jump from (0, 1)): the bars cut "
          "it there; " +
          again}},
        {"a jump past the top",
         RleFile(4, 6, 3, {6, 0x12, 0, 0, 3, 0x12, 0, 2, 0, 2}),
         {"the RLE stream runs past the top of the picture (a jump 2 rows up from (3, 1)): the bars draw "
          "nothing after it; " +
          again}},
        {"no end mark",
         RleFile(8, 2, 2, {2, 1, 0, 0, 2, 2, 0, 0}),
         {"the RLE stream has no end mark: the bars read it to its last row and stop there; " + again}},
        {"one index past the table",
         bmpfiles::Indexed(two, {{0, 1, 2}}),
         {"1 pixel uses a palette index past the 2 colours of the colour table, at (2, 0): it is drawn "
          "black; " +
          again}},
        {"indices past the table",
         bmpfiles::Indexed(four, {{9, 4, 3}}),
         {"2 pixels use palette indices past the 4 colours of the colour table (the first at (0, 0)): "
          "they are drawn black; " +
          again}},
        {"a short table the header claims",
         longer(bmpfiles::ShortTable(kind(8, 4, 2), 16, 4)),
         {"the header claims 16 colours but the file holds 4 before its pixels: the bars take the other 12 "
          "from the pixel data, so pixels using them may show wrong colours; " +
          again}},
        {"more colours claimed than 8 bits index",
         longer(bmpfiles::ShortTable(kind(8, 4, 2), 1000, 250)),
         {"the header claims 1000 colours (at 8 bits a pixel, 256 at most) but the file holds 250 before "
          "its pixels: the bars take the other 6 from the pixel data, so pixels using them may show wrong "
          "colours; " +
          again}},
        {"a short OS/2 table",
         longer(bmpfiles::ShortTable(os2, 0, 1)),
         {"a picture of 8 bits a pixel has a colour table of 256 colours but the file holds 1 before its "
          "pixels: the bars take the other 255 from the pixel data, so pixels using them may show wrong "
          "colours; " +
          again}},
        {"no table at all",
         longer(bmpfiles::ShortTable(kind(1, 4, 2), 0, 0)),
         {"a picture of 1 bit a pixel has a colour table of 2 colours but the file holds none before its "
          "pixels: the bars take the other 2 from the pixel data, so pixels using them may show wrong "
          "colours; " +
          again}},
        {"an embedded profile",
         bmpfiles::Picture(bmpfiles::WithProfile(kind(24, 2, 2), bmpfiles::kProfileEmbedded, {1, 2, 3, 4})),
         {"an embedded colour profile" + ignored}},
        {"a linked profile",
         bmpfiles::Picture(bmpfiles::WithProfile(kind(32, 2, 2), bmpfiles::kProfileLinked, {'p', 0})),
         {"a linked colour profile (the name of a profile's file)" + ignored}},
        // Everything at once, each kind once, in this order.
        {"all of it",
         longer(bmpfiles::Build(everything, {6, 9, 0, 0, 1, 0, 0, 2, 0, 1})),
         {"the header claims 8 colours but the file holds 2 before its pixels: the bars take the other 6 "
          "from the pixel data, so pixels using them may show wrong colours; " +
              again,
          "4 pixels use palette indices past the 8 colours of the colour table (the first at (0, 1)): they "
          "are drawn black; " +
              again,
          "the RLE stream runs past the end of row 1 (a run from (0, 1)): the bars cut it there; " + again,
          "the RLE stream runs past the top of the picture (a jump 1 row up from (1, 0)): the bars draw "
          "nothing after it; " +
              again,
          "an embedded colour profile" + ignored}},
    };
    for (const Case& c : cases) {
        g_file = {Outcome::Read, c.bytes};
        const core::picture::Loaded loaded = core::picture::Load("/s/bg.bmp", &Give);
        ASSERT_TRUE(loaded.pixels) << c.name << ": " << loaded.report;
        EXPECT_EQ(core::picture::DamageNotes(loaded), c.damage) << c.name;
    }
}

}  // namespace

// A picture file to pixels: what the reader says becomes the report every platform shows, and the
// bytes that pass the check are decoded top row first.
#include "core/PictureFile.h"

#include <gtest/gtest.h>

#include "BmpFiles.h"

namespace {

using Outcome = picture::FileBytes::Outcome;

picture::FileBytes g_file;
picture::FileBytes Give(const std::string&, std::uint64_t) { return g_file; }

TEST(PictureFile, WhatTheReaderSaysIsReportedWithThePath) {
    struct Case {
        picture::FileBytes file;
        const char* report;
    };
    const Case cases[] = {
        {{Outcome::NotFound, {}}, "File not found: /s/bg.bmp"},
        {{Outcome::Folder, {}}, "Invalid picture: /s/bg.bmp: it is a folder"},
        {{Outcome::Unreadable, {}}, "Invalid picture: /s/bg.bmp: the file cannot be read"},
        {{Outcome::Read, {}}, "Invalid picture: /s/bg.bmp: the file is empty"},
        {{Outcome::Read, {'B', 'M', 1, 2}}, "Invalid picture: /s/bg.bmp: the file is only 4 bytes long"},
    };
    for (const Case& c : cases) {
        g_file = c.file;
        const picture::Loaded loaded = picture::Load("/s/bg.bmp", &Give);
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
        const picture::Loaded loaded = picture::Load("/s/bg.bmp", &Give);
        ASSERT_TRUE(loaded.pixels) << loaded.report;
        std::vector<composer::Rgb> expected;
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
        {{0, 0, 0, 0}, false},
        {{255, 255, 255, 255}, false},
        {{0, 255, 255, 255}, true},  // only the two ends, but not one of them
        {{255, 128, 255, 255}, true},
        {{7, 7, 7, 7}, true},  // uniform, but neither end
    };
    for (const Case& c : cases) {
        for (const std::uint32_t header : {40u, 124u}) {  // the fourth byte, the V5 alpha mask
            bmpfiles::Header h = bmpfiles::WithAlpha(2, 2, c.alpha);
            if (header == 40) h.compression = 0, h.headerSize = 40, h.masks.clear();
            g_file = {Outcome::Read, bmpfiles::Picture(h)};
            const picture::Loaded loaded = picture::Load("/s/bg.bmp", &Give);
            ASSERT_TRUE(loaded.pixels) << loaded.report;
            EXPECT_EQ(loaded.pixels->HasAlpha(), c.kept) << header << ", alpha " << int(c.alpha[1]);
            if (c.kept) {
                EXPECT_EQ(loaded.pixels->alpha, c.alpha) << header;
            }
            // The colours are the same either way, the key among them.
            EXPECT_EQ(loaded.pixels->at(1, 1), (composer::Rgb{255, 0, 255}));
        }
    }
}

}  // namespace

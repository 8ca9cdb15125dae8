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

}  // namespace

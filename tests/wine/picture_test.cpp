// Bitmaps of every kind, loaded as the bar loads them, must hold the pixels an image viewer shows:
// exactly the core decoder's, the ones the Linux bar and the skin tool draw from.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BmpFiles.h"
#include "core/PictureFile.h"
#include "forms/Forms_win.h"
#include "forms/RuntimeError.h"

namespace {

using bmpfiles::Header;

std::string TempPath(const char* name) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + name;
}

void WriteFile(const std::string& path, const bmpfiles::Bytes& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// The picture's pixels, top row first, as the screen would get them.
std::vector<bmpfiles::Rgb> PixelsOf(const forms::Picture& picture) {
    const int w = picture.WidthPx(), h = picture.HeightPx();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    std::vector<RGBQUAD> raw(static_cast<std::size_t>(w) * h);
    forms::WindowDc screen(nullptr);
    EXPECT_EQ(GetDIBits(screen.get(), picture.Handle(), 0, h, raw.data(), &info, DIB_RGB_COLORS), h);
    std::vector<bmpfiles::Rgb> pixels;
    for (const RGBQUAD& q : raw) pixels.push_back({q.rgbRed, q.rgbGreen, q.rgbBlue});
    return pixels;
}

// The picture as the bar puts it on a window: Picture::Draw's blit, here into a 32-bit DIB.
std::vector<bmpfiles::Rgb> DrawnPixels(const forms::Picture& picture) {
    const int w = picture.WidthPx(), h = picture.HeightPx();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const forms::OwnedBitmap target(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    EXPECT_TRUE(target && bits);
    if (!target || !bits) return {};
    const forms::OwnedMemoryDc dc(CreateCompatibleDC(nullptr));
    const forms::SelectedObject selected(dc.get(), target.get());
    const RECT all{0, 0, w, h};
    // White first, a colour no test picture has: a blit that drew nothing cannot pass.
    FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    picture.Draw(dc.get());
    GdiFlush();
    std::vector<bmpfiles::Rgb> pixels;
    const auto* q = static_cast<const RGBQUAD*>(bits);
    for (int i = 0; i < w * h; ++i) pixels.push_back({q[i].rgbRed, q[i].rgbGreen, q[i].rgbBlue});
    return pixels;
}

// The picture at `path`, or a failure that names the case and what was reported.
bool Loads(const std::string& path, const std::string& name, forms::Picture& picture) {
    try {
        picture = forms::Picture::Load(path);
        return true;
    } catch (const forms::RuntimeError& error) {
        ADD_FAILURE() << name << ": " << error.what();
        return false;
    }
}

// The core decoder's pixels of the same bytes, top row first.
std::vector<bmpfiles::Rgb> CorePixels(const bmpfiles::Bytes& bytes) {
    const core::picture::Loaded loaded = core::picture::FromBytes("core", bytes);
    EXPECT_TRUE(loaded.pixels) << loaded.report;
    std::vector<bmpfiles::Rgb> pixels;
    if (loaded.pixels)
        for (const core::composer::Rgb c : loaded.pixels->rgb) pixels.push_back({c.r, c.g, c.b});
    return pixels;
}

Header Kind(std::uint32_t headerSize, std::uint16_t bits, std::uint32_t compression = 0,
            std::int32_t height = 3) {
    Header h;
    h.headerSize = headerSize;
    h.width = 5;  // odd, so that rows need padding at every bit count
    h.height = height;
    h.bitCount = bits;
    h.compression = compression;
    return h;
}

TEST(Picture, EveryKindShowsItsPixels) {
    struct Case {
        const char* name;
        Header header;
    };
    const Case cases[] = {
        {"24 bits", Kind(40, 24)},
        {"24 bits top-down", Kind(40, 24, 0, -3)},
        {"32 bits", Kind(40, 32)},
        {"32 bits top-down", Kind(40, 32, 0, -3)},
        {"32 bits with fields", Kind(40, 32, 3)},
        {"32 bits with fields, 124-byte header", Kind(124, 32, 3)},
        {"32 bits with fields, 108-byte header, top-down", Kind(108, 32, 3, -3)},
        {"16 bits", Kind(40, 16)},
        {"16 bits 5-6-5", Kind(40, 16, 3)},
        {"16 bits 5-6-5, 56-byte header", Kind(56, 16, 3)},
        {"16 bits 5-6-5, 52-byte header", Kind(52, 16, 3)},
        {"8 bits", Kind(40, 8)},
        {"8 bits top-down", Kind(40, 8, 0, -3)},
        {"4 bits", Kind(40, 4)},
        {"1 bit", Kind(40, 1)},
        {"1 bit top-down", Kind(40, 1, 0, -3)},
        {"RLE8", Kind(40, 8, 1)},
        {"RLE4", Kind(40, 4, 2)},
        {"OS/2 core, 24 bits", Kind(12, 24)},
        {"OS/2 core, 8 bits", Kind(12, 8)},
        {"OS/2 core, 1 bit", Kind(12, 1)},
    };
    const std::string path = TempPath("brivel-kind.bmp");
    for (const Case& c : cases) {
        WriteFile(path, bmpfiles::Picture(c.header));
        const forms::Picture picture = forms::Picture::Load(path);
        EXPECT_EQ(picture.WidthPx(), 5) << c.name;
        EXPECT_EQ(picture.HeightPx(), 3) << c.name;
        EXPECT_EQ(PixelsOf(picture), bmpfiles::Expected(c.header)) << c.name;
        EXPECT_EQ(DrawnPixels(picture), bmpfiles::Expected(c.header)) << c.name;
    }
    DeleteFileA(path.c_str());
}

// The masks of 16- and 32-bit files with bit fields that the system's own loader reads otherwise
// than the core does (narrow, wide, shifted, swapped, with a channel missing): the bar shows the
// core's pixels all the same, so pure magenta stays the colour key on every platform.
struct Fields {
    const char* name;
    std::uint16_t bits;
    std::vector<std::uint32_t> masks;  // red, green, blue (and alpha, ignored)
};
const Fields kOddFields[] = {
    {"5-5-5 one bit up", 16, {0xF800, 0x07C0, 0x003E}},
    {"5-5-5 blue on top", 16, {0x001F, 0x03E0, 0x7C00}},
    {"4-4-4", 16, {0x0F00, 0x00F0, 0x000F}},
    {"4-4-4-4", 16, {0x0F00, 0x00F0, 0x000F, 0xF000}},
    {"8-8-0", 16, {0xFF00, 0x00FF, 0x0000}},
    {"1-1-1", 16, {0x0004, 0x0002, 0x0001}},
    {"1-1-1 spread", 16, {0x8000, 0x0100, 0x0001}},
    {"2-3-1", 16, {0x0030, 0x000E, 0x0001}},
    {"3-10-3", 16, {0xE000, 0x1FF8, 0x0007}},
    {"3-10-3, green on top", 16, {0x0038, 0xFFC0, 0x0007}},
    {"1-9-2-4", 16, {0x8000, 0x7FC0, 0x0030, 0x000F}},
    {"1-9-2-4, interleaved", 16, {0x0800, 0x01FF, 0x0600, 0xF000}},
    {"11-11-10", 32, {0xFFE00000, 0x001FFC00, 0x000003FF}},
    {"10-10-10-2", 32, {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000}},
    {"7-18-7", 32, {0xFE000000, 0x01FFFF80, 0x0000007F}},
    {"8-8-8 in the top bytes, blue first", 32, {0x0000FF00, 0x00FF0000, 0xFF000000}},
};

TEST(Picture, OddBitFieldsShowTheCoresPixelsAndKeepMagentaExact) {
    const std::string path = TempPath("brivel-fields.bmp");
    for (const Fields& f : kOddFields) {
        for (const std::uint32_t headerSize : {40u, 56u, 124u}) {
            Header h = Kind(headerSize, f.bits, 3);
            h.masks = f.masks;
            const std::string name = std::string(f.name) + ", " + std::to_string(headerSize) + "-byte header";
            const bmpfiles::Bytes bytes = bmpfiles::Picture(h);
            WriteFile(path, bytes);
            forms::Picture picture;
            if (!Loads(path, name, picture)) continue;  // 8-8-0 too: it loads
            EXPECT_EQ(picture.WidthPx(), 5) << name;
            EXPECT_EQ(picture.HeightPx(), 3) << name;
            const std::vector<bmpfiles::Rgb> expected = bmpfiles::Expected(h);
            EXPECT_EQ(CorePixels(bytes), expected) << name;
            EXPECT_EQ(PixelsOf(picture), expected) << name;
            EXPECT_EQ(DrawnPixels(picture), expected) << name;
            // (2, 0) is magenta in the test picture; without a blue field it is red.
            const bmpfiles::Rgb magenta = f.masks[2] ? bmpfiles::Rgb{255, 0, 255} : bmpfiles::Rgb{255, 0, 0};
            EXPECT_EQ(DrawnPixels(picture)[2], magenta) << name;
        }
    }
    DeleteFileA(path.c_str());
}

// Every 16-bit value, and 65536 spread 32-bit ones, in each of those layouts: the bitmap the bar
// draws holds the core decoder's pixels, value for value.
TEST(Picture, EveryValueOfOddBitFieldsShowsTheCoresPixel) {
    const std::string path = TempPath("brivel-values.bmp");
    for (const Fields& f : kOddFields) {
        Header h;
        h.headerSize = f.bits == 16 ? 56 : 40;
        h.width = 256;
        h.height = 256;
        h.bitCount = f.bits;
        h.compression = 3;
        h.masks = f.masks;
        bmpfiles::Bytes rows;
        std::uint32_t spread = 12345;
        for (std::uint32_t v = 0; v < 65536; ++v) {
            spread = spread * 1664525u + 1013904223u;
            const std::uint32_t value = f.bits == 16 ? v : spread;
            for (int i = 0; i < f.bits / 8; ++i) rows.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
        const bmpfiles::Bytes bytes = bmpfiles::Build(h, rows);
        WriteFile(path, bytes);
        forms::Picture picture;
        if (!Loads(path, f.name, picture)) continue;
        const std::vector<bmpfiles::Rgb> core = CorePixels(bytes);
        const std::vector<bmpfiles::Rgb> read = PixelsOf(picture), drawn = DrawnPixels(picture);
        ASSERT_EQ(core.size(), 65536u) << f.name;
        ASSERT_EQ(read.size(), core.size()) << f.name;
        ASSERT_EQ(drawn.size(), core.size()) << f.name;
        int readWrong = 0, drawnWrong = 0, first = -1;
        for (int i = 0; i < 65536; ++i) {
            if (!(read[i] == core[i]) && first < 0) first = i;
            readWrong += !(read[i] == core[i]);
            drawnWrong += !(drawn[i] == core[i]);
        }
        EXPECT_EQ(readWrong, 0) << f.name << ": the first at (" << first % 256 << ", " << first / 256 << ")";
        EXPECT_EQ(drawnWrong, 0) << f.name;
    }
    DeleteFileA(path.c_str());
}

// The bar's bitmap is one 32-bit top-down DIB section of the core's pixels, its fourth byte 0:
// what a blit copies to a colour-keyed window is the file's colour and nothing else.
TEST(Picture, IsATopDownDibSectionOfTheCoresPixels) {
    Header h = Kind(40, 16, 3);
    h.masks = {0x0030, 0x000E, 0x0001};  // 2-3-1: Wine's GDI makes magenta (240, 0, 192) of it
    const bmpfiles::Bytes bytes = bmpfiles::Picture(h);
    const std::string path = TempPath("brivel-dib.bmp");
    WriteFile(path, bytes);
    const forms::Picture picture = forms::Picture::Load(path);
    DeleteFileA(path.c_str());
    DIBSECTION dib{};
    ASSERT_EQ(GetObjectA(picture.Handle(), sizeof dib, &dib), static_cast<int>(sizeof dib));
    EXPECT_EQ(dib.dsBm.bmBitsPixel, 32);
    EXPECT_EQ(dib.dsBm.bmWidth, 5);
    EXPECT_EQ(dib.dsBm.bmHeight, 3);
    ASSERT_NE(dib.dsBm.bmBits, nullptr);
    const auto* bits = static_cast<const std::uint32_t*>(dib.dsBm.bmBits);
    const std::vector<bmpfiles::Rgb> core = CorePixels(bytes);
    ASSERT_EQ(core.size(), 15u);
    for (std::size_t i = 0; i < core.size(); ++i) {
        const std::uint32_t want = static_cast<std::uint32_t>(core[i].r) << 16 |
                                   static_cast<std::uint32_t>(core[i].g) << 8 | core[i].b;
        EXPECT_EQ(bits[i], want) << "pixel " << i << ", the top row first";
    }
    EXPECT_EQ(bits[2], 0x00FF00FFu);  // (2, 0): pure magenta, the colour key
}

// A last row without its padding is drawn whole, and nothing after the file is read into it.
TEST(Picture, ALastRowWithoutPaddingShowsWhole) {
    Header h = Kind(40, 24);
    bmpfiles::Bytes bytes = bmpfiles::Picture(h);
    bytes.resize(bytes.size() - 1);  // 15 bytes a row, 1 of padding
    const std::string path = TempPath("brivel-short.bmp");
    WriteFile(path, bytes);
    EXPECT_EQ(PixelsOf(forms::Picture::Load(path)), bmpfiles::Expected(h));
    DeleteFileA(path.c_str());
}

std::string ReportFor(const std::string& path) {
    try {
        (void)forms::Picture::Load(path);
    } catch (const forms::RuntimeError& error) {
        return error.what();
    }
    return "(loaded)";
}

TEST(Picture, RefusedAndMissingFilesAreReportedByPath) {
    const std::string path = TempPath("brivel-bad.bmp");
    bmpfiles::Bytes headerOnly = bmpfiles::Picture(Kind(40, 24));
    headerOnly.resize(54);
    WriteFile(path, headerOnly);
    EXPECT_EQ(ReportFor(path), "Invalid picture: " + path +
                                   ": the pixel data runs past the end of the file (47 bytes from offset 54, "
                                   "the file has 54)");
    DeleteFileA(path.c_str());
    EXPECT_EQ(ReportFor(path), "File not found: " + path);
    const std::string folder = TempPath("brivel-folder.bmp");
    CreateDirectoryA(folder.c_str(), nullptr);
    EXPECT_EQ(ReportFor(folder), "Invalid picture: " + folder + ": it is a folder");
    RemoveDirectoryA(folder.c_str());
}

}  // namespace

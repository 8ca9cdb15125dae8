// Bitmaps of every kind, loaded as the bar loads them, must hold the pixels an image viewer shows.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BmpFiles.h"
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
    }
    DeleteFileA(path.c_str());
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

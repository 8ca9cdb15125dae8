// PNG files of every kind, decoded by the system's imaging component as the bar and the tool load
// them, must give the pixels the Linux bars draw from the same files; damaged ones are refused in
// the same words. The files are made by tests/support/pngfixtures.py, into png/ beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BmpFiles.h"
#include "core/PictureFile.h"
#include "core/PngCheck.h"
#include "forms/Forms_win.h"
#include "forms/PngDecode_win.h"
#include "forms/RuntimeError.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string Fixtures() {
    char exe[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string folder(exe, length);
    return folder.substr(0, folder.find_last_of('\\') + 1) + "png\\";
}

Bytes ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << path;
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string Text(const std::string& path) {
    const Bytes bytes = ReadAll(path);
    return std::string(bytes.begin(), bytes.end());
}

// What the bar draws from a loaded picture: R G B A a pixel, alpha 255 where it keeps none.
Bytes Drawn(const core::composer::Pixels& pixels) {
    Bytes out;
    for (std::size_t i = 0; i < pixels.rgb.size(); ++i) {
        const core::composer::Rgb c = pixels.rgb[i];
        out.insert(out.end(), {c.r, c.g, c.b, pixels.alpha.empty() ? std::uint8_t{255} : pixels.alpha[i]});
    }
    return out;
}

core::picture::Loaded Load(const std::string& path) {
    return core::picture::Load(path, &forms::ReadFile, &forms::DecodePng);
}

// The 16-bit kinds' low bytes vary from pixel to pixel: a decoder that rounds shows. The last two
// carry damage past the last row, which libpng lets pass on every platform (pngfixtures.ACCEPTED).
TEST(Png, EveryKindGivesThePixelsStored) {
    const char* const kinds[] = {
        "rgb8",
        "rgba8",
        "rgb16",
        "rgba16",
        "grey8",
        "grey4",
        "grey1",
        "grey16",
        "grey-alpha8",
        "grey-alpha16",
        "pal8",
        "pal4",
        "pal2",
        "pal1",
        "pal8-trns",
        "rgb8-trns",
        "grey8-trns",
        "rgba8-interlaced",
        "pal4-interlaced",
        "rgba8-gamma",
        "too-much-data",
        "late-bad-adler",
    };
    for (const char* kind : kinds) {
        const std::string path = Fixtures() + kind + ".png";
        const core::picture::Loaded loaded = Load(path);
        ASSERT_TRUE(loaded.pixels) << kind << ": " << loaded.report;
        EXPECT_TRUE(loaded.png) << kind;
        EXPECT_EQ(loaded.file, path) << kind;
        EXPECT_EQ(loaded.pixels->width, 13) << kind;
        EXPECT_EQ(loaded.pixels->height, 11) << kind;
        EXPECT_EQ(Drawn(*loaded.pixels), ReadAll(Fixtures() + kind + ".rgba")) << kind;
    }
}

TEST(Png, DamagedFilesAreRefusedByNameAndReason) {
    const char* const damages[] = {"bad-checksum", "cut-short",       "huge-chunk", "too-large",
                                   "bad-data",     "not-enough-data", "jpeg",       "bad-adler"};
    for (const char* damage : damages) {
        const std::string path = Fixtures() + damage + ".png";
        const core::picture::Loaded loaded = Load(path);
        EXPECT_FALSE(loaded.pixels) << damage;
        EXPECT_EQ(loaded.report, "Invalid picture: " + path + ": " + Text(Fixtures() + damage + ".reason"))
            << damage;
    }
}

// The decoder itself, on streams the core has checked: it refuses a picture of another size than
// the header's, and a stream it cannot read, rather than hand back something else.
TEST(Png, TheDecoderRefusesWhatItCannotMakeExactly) {
    const Bytes file = ReadAll(Fixtures() + "rgba8.png");
    const core::png::Prepared prepared = core::png::Prepare(file.data(), file.size());
    ASSERT_TRUE(prepared.ok) << prepared.reason;
    struct Case {
        const char* what;
        Bytes stream;
        std::uint32_t width, height;
        bool decodes;
    };
    const Case cases[] = {
        {"as checked", prepared.stream, 13, 11, true},
        {"one column more", prepared.stream, 14, 11, false},
        {"one row fewer", prepared.stream, 13, 10, false},
        {"no stream", {}, 13, 11, false},
        {"the signature alone", Bytes(prepared.stream.begin(), prepared.stream.begin() + 8), 13, 11, false},
    };
    for (const Case& c : cases) {
        Bytes rgba;
        EXPECT_EQ(forms::DecodePng(c.stream, c.width, c.height, rgba), c.decodes) << c.what;
        if (c.decodes) {
            EXPECT_EQ(rgba.size(), std::size_t{13} * 11 * 4) << c.what;
        }
    }
}

std::string TempFolder() {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    const std::string made = std::string(folder) + "brivel-png\\";
    CreateDirectoryA(made.c_str(), nullptr);
    return made;
}

void Put(const std::string& path, const Bytes& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The bar asks for bg.bmp: without one it draws bg.png, and a bg.bmp beside it wins.
TEST(Png, TheBarTakesThePngBesideAMissingBmp) {
    const std::string folder = TempFolder();
    const std::string bmp = folder + "bg.bmp", png = folder + "bg.png";
    DeleteFileA(bmp.c_str());
    Put(png, ReadAll(Fixtures() + "rgb8.png"));
    const forms::Picture picture = forms::Picture::Load(bmp);
    EXPECT_EQ(picture.WidthPx(), 13);
    EXPECT_EQ(picture.HeightPx(), 11);
    EXPECT_EQ(Drawn(forms::LoadPixels(bmp)), ReadAll(Fixtures() + "rgb8.rgba"));

    // A BMP beside it: it is the one drawn.
    const bmpfiles::Header header;  // 3 x 2, 24 bits
    Put(bmp, bmpfiles::Picture(header));
    Bytes expected;
    for (const bmpfiles::Rgb c : bmpfiles::Expected(header))
        expected.insert(expected.end(), {c.r, c.g, c.b, 255});
    EXPECT_EQ(Drawn(forms::LoadPixels(bmp)), expected);

    DeleteFileA(bmp.c_str());
    Put(png, ReadAll(Fixtures() + "bad-data.png"));
    try {
        (void)forms::LoadPixels(bmp);
        ADD_FAILURE() << "a damaged bg.png loaded";
    } catch (const forms::RuntimeError& error) {
        EXPECT_EQ(std::string(error.what()), "Invalid picture: " + png + ": " + core::png::kDamagedData);
    }
    DeleteFileA(png.c_str());
    RemoveDirectoryA(folder.c_str());
}

}  // namespace

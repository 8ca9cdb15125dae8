#pragma once
// A skin folder loaded as the bar loads it: the bitmaps by the bar's picture loader, the numbers by
// its INI rules, laid out by the bars' own twips-to-pixels conversion. Where the bar would stop at
// the first failure, this keeps each one as an error and goes on. No platform headers: what the
// system gives (files, INI reading, the screen) comes in as a Platform, one for each system.
#include <optional>
#include <string>
#include <vector>

#include "core/IniNumbers.h"
#include "core/PictureFile.h"
#include "core/Startup.h"
#include "skin/SkinRules.h"

namespace skin::load {

struct Result {
    skin::rules::Bar bar;
    // Which kind of skin it is (once the background loaded), then the errors in the order the bar
    // meets them, then the warnings.
    std::vector<skin::rules::Issue> issues;
    std::string iniFile;       // the skin's skin.ini
    skin::rules::Files files;  // what was read for each picture besides its pixels
    [[nodiscard]] bool HasErrors() const noexcept;
};

// What the tool needs of the system it runs on, as the bar there has it.
class Platform {
public:
    Platform(core::ininumbers::Converter toNumber, core::picture::Reader read,
             core::picture::PngDecoder decodePng = nullptr) noexcept
        : toNumber_(toNumber), read_(read), decodePng_(decodePng) {}

    enum class Kind { Missing, File, Folder };
    [[nodiscard]] virtual Kind KindOf(const std::string& path) = 0;
    // The folder as the user names it, made whole (absolute), ending in one path separator.
    [[nodiscard]] virtual std::string FullFolder(const std::string& given) = 0;
    // As the bar reads an INI value: "1" when the file, section or key is missing.
    [[nodiscard]] virtual std::string ReadIni(const std::string& file, const char* section,
                                              const char* key) = 0;
    // The sections of an INI file and the key names in each, in the file's order, as the bar's INI
    // reading sees them (a section written twice is one, the first).
    [[nodiscard]] virtual std::vector<skin::rules::Section> SectionsOf(const std::string& file) = 0;
    [[nodiscard]] virtual core::startup::Screen Screen() = 0;
    // The colour a button shows where its strip is missing (the system's button face).
    [[nodiscard]] virtual skin::rules::Rgb ButtonFace() = 0;

    [[nodiscard]] core::ininumbers::Converter ToNumber() const noexcept { return toNumber_; }
    [[nodiscard]] core::picture::Reader Reader() const noexcept { return read_; }
    // The bar's own PNG decoder there.
    [[nodiscard]] core::picture::PngDecoder DecodePng() const noexcept { return decodePng_; }

protected:
    ~Platform() = default;

private:
    core::ininumbers::Converter toNumber_;
    core::picture::Reader read_;
    core::picture::PngDecoder decodePng_;
};

// folder: the skin's folder, as the user names it.
[[nodiscard]] Result Load(Platform& platform, const std::string& folder);

// Load on the system the tool was built for (skin/SkinLoad_win.cpp, skin/SkinLoad_posix.cpp).
[[nodiscard]] Result LoadHere(const std::string& folder);

}  // namespace skin::load

#include "skin/SkinLoad_win.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/PictureFile.h"
#include "core/Startup.h"
#include "forms/Forms_win.h"

namespace SkinLoad {

namespace {

using SkinRules::Issue;
using SkinRules::Severity;

// A list of strings each ending in a NUL, the list ending in a second one, from a reader that
// says how much it wrote and fills the buffer to its size less 2 when the buffer is too small.
template <typename Reader>
std::vector<std::string> NulList(Reader&& read) {
    std::vector<char> buffer(4096);
    DWORD length = 0;
    for (;;) {
        length = read(buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length + 2 < buffer.size()) break;
        buffer.resize(buffer.size() * 2);
    }
    std::vector<std::string> items;
    for (const char* item = buffer.data(); item < buffer.data() + length && *item;
         item += items.back().size() + 1)
        items.emplace_back(item);
    return items;
}

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool SameName(const std::string& a, const std::string& b) {
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) == CSTR_EQUAL;
}

// The sections of an INI file and the key names in each, as the system's INI reader sees them. A
// section written twice is read once: the reader finds the first.
std::vector<SkinRules::Section> SectionsOf(const std::string& ini) {
    std::vector<SkinRules::Section> sections;
    const auto names = NulList(
        [&](char* buffer, DWORD size) { return GetPrivateProfileSectionNamesA(buffer, size, ini.c_str()); });
    for (const std::string& name : names) {
        if (std::any_of(sections.begin(), sections.end(),
                        [&](const SkinRules::Section& s) { return SameName(s.name, name); }))
            continue;
        SkinRules::Section section{name, {}};
        const auto lines = NulList([&](char* buffer, DWORD size) {
            return GetPrivateProfileSectionA(name.c_str(), buffer, size, ini.c_str());
        });
        for (const std::string& line : lines) section.keys.push_back(Trim(line.substr(0, line.find('='))));
        sections.push_back(std::move(section));
    }
    return sections;
}

// The folder's full path with one backslash at its end.
std::string FullFolder(const std::string& folder) {
    const DWORD size = GetFullPathNameA(folder.c_str(), 0, nullptr, nullptr);
    std::string full(size, '\0');
    const DWORD length = size ? GetFullPathNameA(folder.c_str(), size, full.data(), nullptr) : 0;
    full.resize(length && length < size ? length : 0);
    if (full.empty()) full = folder;
    while (full.size() > 1 && (full.back() == '\\' || full.back() == '/')) full.pop_back();
    return full + "\\";
}

// The core's start-up on the bar's own picture loader and INI reading, with every failure kept as
// an error line; the pictures' pixels go into the bar to judge.
class Host final : public startup::Host {
public:
    Host(SkinRules::Bar& bar, std::vector<Issue>& errors)
        : startup::Host(&forms::CDbl), bar_(bar), errors_(errors) {}

    std::string ReadIni(const std::string& file, const char* section, const char* key) override {
        return forms::ReadProfileString(file, section, key);
    }
    std::string SkinFolder(const std::string& name) override { return name; }  // the tool names it
    std::optional<startup::Size> LoadPicture(int part, const std::string& path) override {
        (part == startup::kBackground ? bar_.backgroundFile : bar_.buttons[part].file) = path;
        // The core's pixels from the bar's own reader: what the bar draws, by construction.
        picture::Loaded loaded = picture::Load(path, &forms::ReadFile);
        if (!loaded.pixels) {
            errors_.push_back({Severity::Error, loaded.report});
            return std::nullopt;
        }
        const startup::Size size{loaded.pixels->width, loaded.pixels->height};
        (part == startup::kBackground ? bar_.background : bar_.buttons[part].strip) =
            std::move(*loaded.pixels);
        return size;
    }
    void Error(const startup::Failure& failure) override {
        errors_.push_back(
            {Severity::Error, failure.aboutFile.empty() ? failure.report : failure.aboutFile + ": " + failure.report});
    }

private:
    SkinRules::Bar& bar_;
    std::vector<Issue>& errors_;
};

}  // namespace

bool Result::HasErrors() const noexcept {
    return std::any_of(issues.begin(), issues.end(),
                       [](const Issue& i) { return i.severity == Severity::Error; });
}

Result Load(const std::string& given) {
    Result result;
    const std::string folder = FullFolder(given);
    const std::string folderName = folder.substr(0, folder.size() - 1);
    // "C:" alone would name the current folder of drive C, not its root.
    const bool root = folderName.back() == ':';
    const DWORD attributes = GetFileAttributesA((root ? folder : folderName).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        const char* what = attributes == INVALID_FILE_ATTRIBUTES ? ": no such folder" : ": not a folder";
        result.issues.push_back({Severity::Error, folderName + what});
        return result;
    }

    const startup::Screen screen{forms::Screen::TwipsPerPixelX(), forms::Screen::TwipsPerPixelY()};
    SkinRules::Bar& bar = result.bar;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    bar.buttonFace = {GetRValue(face), GetGValue(face), GetBValue(face)};
    std::vector<Issue> errors;
    std::vector<Issue> warnings;

    // The bar's start-up, without settings.ini: the background, the five strips, the positions, the
    // handle.
    Host host(bar, errors);
    startup::Skin skin = startup::LoadSkin(host, screen, "", folder);
    startup::Finish(host, screen, "", skin);
    startup::Place(skin, screen, bar);
    const std::string& ini = skin.iniFile;
    std::vector<Issue> handleWarnings;
    if (skin.handle && skin.hiddenTop)
        handleWarnings =
            SkinRules::JudgeHandle(ini, skin.handleText, *skin.handle, *skin.hiddenTop, bar.background->height);

    if (GetFileAttributesA(ini.c_str()) == INVALID_FILE_ATTRIBUTES) {
        warnings.push_back(
            {Severity::Warning, ini + ": no such file, so every key reads 1: each button sits at "
                                      "(1, 1) and the handle is 1 pixel"});
    } else {
        const auto keys = SkinRules::JudgeKeys(ini, SectionsOf(ini));
        warnings.insert(warnings.end(), keys.begin(), keys.end());
    }
    const auto pictures = SkinRules::JudgePictures(bar, ini);
    warnings.insert(warnings.end(), pictures.begin(), pictures.end());
    warnings.insert(warnings.end(), handleWarnings.begin(), handleWarnings.end());

    // What kind of skin this is comes first: it decides how the rest is drawn and judged.
    if (auto kind = SkinRules::KindOf(bar, folderName)) result.issues.push_back(std::move(*kind));
    result.issues.insert(result.issues.end(), errors.begin(), errors.end());
    result.issues.insert(result.issues.end(), warnings.begin(), warnings.end());
    return result;
}

}  // namespace SkinLoad

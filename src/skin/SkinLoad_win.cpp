#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "forms/Forms_win.h"
#include "skin/SkinLoad.h"

namespace SkinLoad {

namespace {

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

class Windows final : public Platform {
public:
    Windows() noexcept : Platform(&forms::CDbl, &forms::ReadFile) {}

    Kind KindOf(const std::string& path) override {
        // "C:" alone would name the current folder of drive C, not its root.
        const DWORD attributes =
            GetFileAttributesA((!path.empty() && path.back() == ':' ? path + "\\" : path).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return Kind::Missing;
        return attributes & FILE_ATTRIBUTE_DIRECTORY ? Kind::Folder : Kind::File;
    }
    std::string FullFolder(const std::string& given) override { return SkinLoad::FullFolder(given); }
    std::string ReadIni(const std::string& file, const char* section, const char* key) override {
        return forms::ReadProfileString(file, section, key);
    }
    std::vector<SkinRules::Section> SectionsOf(const std::string& file) override {
        return SkinLoad::SectionsOf(file);
    }
    startup::Screen Screen() override {
        return {forms::Screen::TwipsPerPixelX(), forms::Screen::TwipsPerPixelY()};
    }
    SkinRules::Rgb ButtonFace() override {
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        return {GetRValue(face), GetGValue(face), GetBValue(face)};
    }
};

}  // namespace

Result LoadHere(const std::string& folder) {
    Windows windows;
    return Load(windows, folder);
}

}  // namespace SkinLoad

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "forms/Forms_win.h"
#include "forms/PngDecode_win.h"
#include "forms/ReadOpened_win.h"
#include "skin/SkinLoad.h"
#include "skin/Text_win.h"

namespace skin::load {

namespace {

// The tool's paths are UTF-8 (skin/Console.h), so it names files through the system's wide calls;
// the INI values it reads are the bar's all the same (see ReadIni).
using skin::text::Utf8;
using skin::text::Wide;

// A list of strings each ending in a NUL, the list ending in a second one, from a reader that
// says how much it wrote and fills the buffer to its size less 2 when the buffer is too small.
template <typename Reader>
std::vector<std::wstring> NulList(Reader&& read) {
    std::vector<wchar_t> buffer(4096);
    DWORD length = 0;
    for (;;) {
        length = read(buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length + 2 < buffer.size()) break;
        buffer.resize(buffer.size() * 2);
    }
    std::vector<std::wstring> items;
    for (const wchar_t* item = buffer.data(); item < buffer.data() + length && *item;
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
    return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, Wide(a).c_str(), -1, Wide(b).c_str(), -1) ==
           CSTR_EQUAL;
}

// The sections of an INI file and the key names in each, as the system's INI reader sees them. A
// section written twice is read once: the reader finds the first.
std::vector<skin::rules::Section> SectionsOf(const std::string& ini) {
    const std::wstring file = Wide(ini);
    std::vector<skin::rules::Section> sections;
    const auto names = NulList([&](wchar_t* buffer, DWORD size) {
        return GetPrivateProfileSectionNamesW(buffer, size, file.c_str());
    });
    for (const std::wstring& name : names) {
        if (std::any_of(sections.begin(), sections.end(),
                        [&](const skin::rules::Section& s) { return SameName(s.name, Utf8(name)); }))
            continue;
        skin::rules::Section section{Utf8(name), {}};
        const auto lines = NulList([&](wchar_t* buffer, DWORD size) {
            return GetPrivateProfileSectionW(name.c_str(), buffer, size, file.c_str());
        });
        for (const std::wstring& line : lines)
            section.keys.push_back(Trim(Utf8(line.substr(0, line.find(L'=')))));
        sections.push_back(std::move(section));
    }
    return sections;
}

// The folder's full path with one backslash at its end.
std::string FullFolder(const std::string& folder) {
    const std::wstring given = Wide(folder);
    const DWORD size = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    std::wstring full(size, L'\0');
    const DWORD length = size ? GetFullPathNameW(given.c_str(), size, full.data(), nullptr) : 0;
    full.resize(length && length < size ? length : 0);
    std::string whole = full.empty() ? folder : Utf8(full);
    while (whole.size() > 1 && (whole.back() == '\\' || whole.back() == '/')) whole.pop_back();
    return whole + "\\";
}

// "1" when the file, section or key is missing, as the bar reads it. The bar reads values in the
// ANSI code page (GetPrivateProfileStringA), which is the wide value brought to that code page; the
// tool keeps them as UTF-8 for its reports and brings them to the bar's bytes to convert them.
std::string ReadIni(const std::string& file, const char* section, const char* key) {
    constexpr DWORD kSize = 255;  // values come back cut to 254 characters, as the bar's
    std::wstring buffer(kSize, L' ');
    const DWORD length = GetPrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), L"1",
                                                  buffer.data(), kSize, Wide(file).c_str());
    buffer.resize(length);
    return Utf8(buffer);
}

// The value as the bar has it: its characters in the ANSI code page.
std::string AnsiOf(const std::string& utf8) {
    const std::wstring wide = Wide(utf8);
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string ansi(length > 0 ? length : 0, '\0');
    if (length > 0) WideCharToMultiByte(CP_ACP, 0, wide.data(), size, ansi.data(), length, nullptr, nullptr);
    return ansi;
}

forms::Number ToNumber(const std::string& utf8) noexcept try {
    return forms::CDbl(AnsiOf(utf8));
} catch (...) {
    return {forms::Conversion::TypeMismatch, 0};  // no memory for the copies
}

// forms::ReadFile, for a name in UTF-8.
core::picture::FileBytes ReadFile(const std::string& path, std::uint64_t mostBytes) {
    using Outcome = core::picture::FileBytes::Outcome;
    const std::wstring name = Wide(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return {Outcome::NotFound, {}};
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return {Outcome::Folder, {}};
    return forms::ReadOpened(CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr),
                             mostBytes);
}

class Windows final : public Platform {
public:
    Windows() noexcept : Platform(&skin::load::ToNumber, &skin::load::ReadFile, &forms::DecodePng) {}

    Kind KindOf(const std::string& path) override {
        // "C:" alone would name the current folder of drive C, not its root.
        const DWORD attributes =
            GetFileAttributesW(Wide(!path.empty() && path.back() == ':' ? path + "\\" : path).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return Kind::Missing;
        return attributes & FILE_ATTRIBUTE_DIRECTORY ? Kind::Folder : Kind::File;
    }
    std::string FullFolder(const std::string& given) override { return skin::load::FullFolder(given); }
    std::string ReadIni(const std::string& file, const char* section, const char* key) override {
        return skin::load::ReadIni(file, section, key);
    }
    std::vector<skin::rules::Section> SectionsOf(const std::string& file) override {
        return skin::load::SectionsOf(file);
    }
    core::startup::Screen Screen() override {
        return {forms::Screen::TwipsPerPixelX(), forms::Screen::TwipsPerPixelY()};
    }
    skin::rules::Rgb ButtonFace() override {
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        return {GetRValue(face), GetGValue(face), GetBValue(face)};
    }
};

}  // namespace

Result LoadHere(const std::string& folder) {
    forms::PngSession pngSession;  // one start of the imaging component for the skin's PNGs
    Windows windows;
    return Load(windows, folder);
}

}  // namespace skin::load

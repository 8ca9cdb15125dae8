#include "SkinLoad_win.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "../core/Layout.h"
#include "../forms/Forms_win.h"
#include "../forms/RuntimeError.h"
#include "../startup/IniNumbers.h"
#include "../startup/ReadWrite.h"

namespace SkinLoad {

namespace {

using SkinRules::Issue;
using SkinRules::Severity;

// A twips rectangle turned into pixels by the very conversion the bar's windows and images use.
class Placed : public forms::TwipsRect {
public:
    Placed(float left, float top, float width, float height) noexcept {
        left_ = left;
        top_ = top;
        width_ = width;
        height_ = height;
    }
    [[nodiscard]] SkinRules::Rect Rect() const noexcept {
        const RECT r = Pixels();
        return {r.left, r.top, r.right, r.bottom};
    }
};

// An image control's size for a picture: its pixels in twips, single precision.
float ImageTwips(int pixels, double twipsPerPixel) noexcept {
    return static_cast<float>(pixels * twipsPerPixel);
}

// The picture's pixels as the screen gets them when the bar draws it.
SkinRules::Pixels PixelsOf(const forms::Picture& picture) {
    const int w = picture.WidthPx(), h = picture.HeightPx();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<RGBQUAD> raw(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    forms::WindowDc screen(nullptr);
    if (GetDIBits(screen.get(), picture.Handle(), 0, h, raw.data(), &info, DIB_RGB_COLORS) != h)
        throw forms::RuntimeError("Cannot read the pixels of a picture back from the system.");
    SkinRules::Pixels pixels(w, h);
    std::transform(raw.begin(), raw.end(), pixels.rgb.begin(), [](RGBQUAD q) {
        return SkinRules::Rgb{q.rgbRed, q.rgbGreen, q.rgbBlue};
    });
    return pixels;
}

// A fatal error of the bar becomes a line of the report; false when there was one.
template <typename Step>
bool Try(std::vector<Issue>& errors, Step&& step) {
    try {
        step();
        return true;
    } catch (const forms::RuntimeError& error) {
        errors.push_back({Severity::Error, error.what()});
        return false;
    }
}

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

struct Keys {
    const char* x;
    const char* y;
};
constexpr Keys kPositionKeys[SkinRules::kButtonCount] = {
    {"prevX", "prevY"}, {"pauseX", "pauseY"}, {"stopX", "stopY"}, {"playX", "playY"}, {"nextX", "nextY"}};

}  // namespace

bool Result::HasErrors() const noexcept {
    return std::any_of(issues.begin(), issues.end(),
                       [](const Issue& i) { return i.severity == Severity::Error; });
}

Result Load(const std::string& given) {
    using forms::Picture;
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

    const double tx = forms::Screen::TwipsPerPixelX();
    const double ty = forms::Screen::TwipsPerPixelY();
    SkinRules::Bar& bar = result.bar;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    bar.buttonFace = {GetRValue(face), GetGValue(face), GetBValue(face)};
    std::vector<Issue> errors;
    std::vector<Issue> warnings;

    // The order of the bar's start-up: the background, the five strips, the positions, the handle.
    bar.backgroundFile = folder + "bg.bmp";
    float barWidth = 0, barHeight = 0;
    Try(errors, [&] {
        const Picture bg = Picture::Load(bar.backgroundFile);
        bar.background = PixelsOf(bg);
        barWidth = ImageTwips(bg.WidthPx(), tx);
        barHeight = ImageTwips(bg.HeightPx(), ty);
    });
    float stripWidth[SkinRules::kButtonCount] = {}, stripHeight[SkinRules::kButtonCount] = {};
    for (int i = 0; i < SkinRules::kButtonCount; ++i) {
        SkinRules::Button& b = bar.buttons[i];
        b.file = folder + SkinRules::kButtonNames[i] + ".bmp";
        Try(errors, [&] {
            const Picture strip = Picture::Load(b.file);
            b.strip = PixelsOf(strip);
            const float w = stripWidth[i] = ImageTwips(strip.WidthPx(), tx);
            const float h = stripHeight[i] = ImageTwips(strip.HeightPx(), ty);
            b.box = Placed(0, 0, Layout::FrameWidth(w), h).Rect();
            b.normal = Placed(0, 0, w, h).Rect();
            b.pressed = Placed(Layout::PressedLeft(w), 0, w, h).Rect();
        });
    }

    const std::string ini = folder + "skin.ini";
    ReadWrite::SetIniPath(ini);
    float left[SkinRules::kButtonCount] = {}, top[SkinRules::kButtonCount] = {};
    bool hasLeft[SkinRules::kButtonCount] = {}, hasTop[SkinRules::kButtonCount] = {};
    for (int i = 0; i < SkinRules::kButtonCount; ++i)
        hasLeft[i] = Try(errors, [&] { left[i] = IniNumbers::ReadTwips("pos", kPositionKeys[i].x, tx); });
    for (int i = 0; i < SkinRules::kButtonCount; ++i)
        hasTop[i] = Try(errors, [&] { top[i] = IniNumbers::ReadTwips("pos", kPositionKeys[i].y, ty); });
    for (int i = 0; i < SkinRules::kButtonCount; ++i) {
        SkinRules::Button& b = bar.buttons[i];
        if (!b.strip || !hasLeft[i] || !hasTop[i]) continue;
        b.box = Placed(left[i], top[i], Layout::FrameWidth(stripWidth[i]), stripHeight[i]).Rect();
        b.placed = true;
    }

    std::int16_t handle = 0;
    const bool hasHandle = Try(errors, [&] { handle = IniNumbers::ReadTwips16("ops", "handle", ty); });
    std::vector<Issue> handleWarnings;
    if (hasHandle && bar.background) {
        const auto hiddenTop = Layout::HiddenTop(handle, barHeight);
        if (!hiddenTop) {
            errors.push_back({Severity::Error, ini + ": " + Layout::HiddenTopOverflow(handle, barHeight)});
        } else {
            // A bar whose hidden top is below the screen's edge stays where it is, at the top.
            const float hiddenAt = std::min(0.0f, static_cast<float>(*hiddenTop));
            bar.hiddenTop = Placed(0, hiddenAt, barWidth, barHeight).Rect().top;
            handleWarnings = SkinRules::JudgeHandle(ini, ReadWrite::ReadIni("ops", "handle"), handle,
                                                    *hiddenTop, bar.background->height);
        }
    }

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

    result.issues = std::move(errors);
    result.issues.insert(result.issues.end(), warnings.begin(), warnings.end());
    return result;
}

}  // namespace SkinLoad

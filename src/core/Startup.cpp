#include "core/Startup.h"

#include <algorithm>

#include "core/Layout.h"
#include "core/Scale.h"
#include "core/Twips.h"

namespace core::startup {

namespace {

float ImageTwips(int pixels, double twipsPerPixel) noexcept {
    return static_cast<float>(pixels * twipsPerPixel);
}

// The picture, then its @2x when the skin has one and the bar may draw it (`withTwice`): a @2x that
// does not fit is reported before the next picture is loaded.
Part Load(Host& host, const Screen& screen, int part, const std::string& path, bool withTwice) {
    const std::optional<Size> size = host.LoadPicture(part, path);
    if (!size) return {};
    const std::string twicePath = TwicePath(path);
    if (!withTwice) return {true, ImageTwips(size->width, screen.x), ImageTwips(size->height, screen.y)};
    if (const std::optional<Size> twice = host.LoadTwice(part, twicePath))
        if (twice->width != 2 * size->width || twice->height != 2 * size->height)
            host.Error({TwiceSizeReport(twicePath, path, *twice, *size), {}});
    return {true, ImageTwips(size->width, screen.x), ImageTwips(size->height, screen.y)};
}

ininumbers::Value ValueOf(Host& host, const std::string& file, const char* section, const char* key) {
    return {file, section, key, host.ReadIni(file, section, key)};
}

// A number, or nothing once Error has had the report.
template <typename T>
std::optional<T> Checked(Host& host, ininumbers::Read<T> read) {
    if (!read.value) host.Error({read.report, {}});
    return read.value;
}

}  // namespace

std::string TwicePath(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + "@2x";
    return path.substr(0, dot) + "@2x" + path.substr(dot);
}

std::string TwiceSizeReport(const std::string& twicePath, const std::string& path, const Size& twice,
                            const Size& one) {
    const auto size = [](int w, int h) { return std::to_string(w) + " x " + std::to_string(h); };
    const std::size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return "Invalid picture: " + twicePath + ": it is " + size(twice.width, twice.height) +
           " pixels; a @2x picture is twice the size of " + name + " (" + size(one.width, one.height) +
           "): " + size(2 * one.width, 2 * one.height) + ".";
}

Skin LoadSkin(Host& host, const Screen& screen, const std::string& settingsFile,
              const std::string& skinFolder) {
    Skin skin;
    // The skin name is used as it is read.
    skin.folder =
        settingsFile.empty() ? skinFolder : host.SkinFolder(host.ReadIni(settingsFile, "gen", "skin"));
    // The scale, before the pictures: a bar fixed at 1 (the absent key) never draws @2x ones, and
    // reads none. The skin tool reads them all.
    bool withTwice = true;
    if (!settingsFile.empty()) {
        if (const auto scale =
                Checked(host, monitors::Scale(ValueOf(host, settingsFile, "gen", "scale"), host.ToNumber())))
            skin.monitors.scale = *scale;
        withTwice = !skin.monitors.scale || scale::WholeScale(*skin.monitors.scale) > 1;
    }
    skin.background = Load(host, screen, kBackground, skin.folder + "bg.bmp", withTwice);
    for (int i = 0; i < buttons::kCount; ++i)
        skin.buttons[i].strip = Load(host, screen, i, skin.folder + buttons::kButtons[i].bitmap, withTwice);

    if (!settingsFile.empty())
        skin.left = Checked(
            host, ininumbers::Twips(ValueOf(host, settingsFile, "pos", "x"), host.ToNumber(), screen.x));

    skin.iniFile = skin.folder + "skin.ini";
    const char* section = buttons::kPositionSection;
    for (Button& b : skin.buttons)
        b.left = Checked(host, ininumbers::Twips(ValueOf(host, skin.iniFile, section,
                                                         buttons::kButtons[&b - skin.buttons].keyX),
                                                 host.ToNumber(), screen.x));
    for (Button& b : skin.buttons)
        b.top = Checked(host, ininumbers::Twips(ValueOf(host, skin.iniFile, section,
                                                        buttons::kButtons[&b - skin.buttons].keyY),
                                                host.ToNumber(), screen.y));
    return skin;
}

void Finish(Host& host, const Screen& screen, const std::string& settingsFile, Skin& skin) {
    // skin.ini is still the file read: the handle height belongs to the skin.
    const ininumbers::Value handle = ValueOf(host, skin.iniFile, "ops", "handle");
    skin.handleText = handle.text;
    skin.handle = Checked(host, ininumbers::Twips16(handle, host.ToNumber(), screen.y));
    // The horizontal factor, although the margin applies on all four sides.
    if (!settingsFile.empty())
        skin.padding = Checked(host, ininumbers::Margin16(ValueOf(host, settingsFile, "gen", "padding"),
                                                          host.ToNumber(), screen.x));
    if (skin.handle && skin.background.loaded) {
        skin.hiddenTop = layout::HiddenTop(*skin.handle, skin.background.height);
        if (!skin.hiddenTop)
            host.Error({layout::HiddenTopOverflow(*skin.handle, skin.background.height), skin.iniFile});
    }
    if (settingsFile.empty()) return;
    skin.monitors.monitor = host.ReadIni(settingsFile, "pos", "monitor");
    if (const auto dwell =
            Checked(host, monitors::Dwell(ValueOf(host, settingsFile, "gen", "dwell"), host.ToNumber())))
        skin.monitors.dwellMs = *dwell;
}

composer::Rect Pixels(float left, float top, float width, float height, const Screen& screen) {
    const int l = twips::ToPixels(left, screen.x);
    const int t = twips::ToPixels(top, screen.y);
    return {l, t, l + twips::ToPixels(width, screen.x), t + twips::ToPixels(height, screen.y)};
}

void Place(const Skin& skin, const Screen& screen, composer::Bar& bar) {
    for (int i = 0; i < buttons::kCount; ++i) {
        const Button& from = skin.buttons[i];
        composer::Button& to = bar.buttons[i];
        if (!from.strip.loaded) continue;
        const float w = from.strip.width, h = from.strip.height;
        // One frame of the two-frame strip shows: the normal one on the left, the held one on the right.
        to.placed = from.left && from.top;
        to.box = to.placed ? Pixels(*from.left, *from.top, layout::FrameWidth(w), h, screen)
                           : Pixels(0, 0, layout::FrameWidth(w), h, screen);
        to.normal = Pixels(0, 0, w, h, screen);
        to.pressed = Pixels(layout::PressedLeft(w), 0, w, h, screen);
    }
    // A bar whose hidden top is below the screen's edge stays where it is, at the top.
    if (skin.hiddenTop)
        bar.hiddenTop = twips::ToPixels(std::min(0.0f, static_cast<float>(*skin.hiddenTop)), screen.y);
}

}  // namespace core::startup

#include "x11/Screen.h"

#include <X11/Xresource.h>

#include <cmath>
#include <cstdlib>

#include "core/Twips.h"

namespace x11 {

namespace {

constexpr int kUnknownDpi = 96;

int Round(double dpi) noexcept { return dpi >= 1 && dpi < 1e6 ? static_cast<int>(std::lround(dpi)) : 0; }

int ResourceDpi(Display* display) noexcept {
    const char* resources = XResourceManagerString(display);
    if (!resources) return 0;
    XrmInitialize();
    const XrmDatabase database = XrmGetStringDatabase(resources);
    if (!database) return 0;
    char* type = nullptr;
    XrmValue value{};
    int dpi = 0;
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
        dpi = Round(std::strtod(value.addr, nullptr));
    XrmDestroyDatabase(database);
    return dpi;
}

int PhysicalDpi(int pixels, int millimetres) noexcept {
    return millimetres > 0 ? Round(pixels * 25.4 / millimetres) : 0;
}

}  // namespace

core::startup::Screen ScreenTwips(Display* display) noexcept {
    if (!display) return {core::twips::PerPixel(kUnknownDpi), core::twips::PerPixel(kUnknownDpi)};
    if (const int dpi = ResourceDpi(display)) return {core::twips::PerPixel(dpi), core::twips::PerPixel(dpi)};
    const int screen = DefaultScreen(display);
    int x = PhysicalDpi(DisplayWidth(display, screen), DisplayWidthMM(display, screen));
    int y = PhysicalDpi(DisplayHeight(display, screen), DisplayHeightMM(display, screen));
    if (!x) x = kUnknownDpi;
    if (!y) y = kUnknownDpi;
    return {core::twips::PerPixel(x), core::twips::PerPixel(y)};
}

}  // namespace x11

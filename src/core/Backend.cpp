#include "core/Backend.h"

namespace core::backend {

using detail::Forced;
using detail::Parse;

bool Known(std::string_view forced) noexcept { return Parse(forced) != Forced::kUnknown; }

bool LooksAtWayland(std::string_view forced) noexcept {
    const Forced f = Parse(forced);
    return f == Forced::kNone || f == Forced::kWayland;
}

namespace {

std::string Quoted(std::string_view waylandDisplay) {
    return "WAYLAND_DISPLAY \"" + std::string(waylandDisplay) + "\"";
}

std::string NoAnswer(std::string_view waylandDisplay, std::string_view why) {
    std::string text = "no Wayland compositor answers at " + Quoted(waylandDisplay);
    if (!why.empty()) text += " (" + std::string(why) + ")";
    return text;
}

std::string NoLayerShell(std::string_view waylandDisplay) {
    return "the compositor at " + Quoted(waylandDisplay) + " offers no zwlr_layer_shell_v1";
}

}  // namespace

Choice Choose(std::string_view forced, Wayland found, std::string_view waylandDisplay, std::string_view why) {
    switch (Parse(forced)) {
        case Forced::kX11:
            return {Shell::kX11, ""};
        case Forced::kUnknown:
            return {std::nullopt, "BRIVEL_BACKEND=" + std::string(forced) +
                                      " names no shell: it takes x11 or wayland, or unset to choose."};
        case Forced::kNone:
            // Any doubt about the compositor leaves it to X11, which XWayland serves on a Wayland desktop.
            return {found == Wayland::kLayerShell ? Shell::kWayland : Shell::kX11, ""};
        case Forced::kWayland:
            break;
    }
    switch (found) {
        case Wayland::kLayerShell:
            return {Shell::kWayland, ""};
        case Wayland::kNoDisplay:
            return {std::nullopt, "BRIVEL_BACKEND=wayland, but WAYLAND_DISPLAY is not set."};
        case Wayland::kNoConnection:
            return {std::nullopt, "BRIVEL_BACKEND=wayland, but " + NoAnswer(waylandDisplay, why) + "."};
        case Wayland::kNoLayerShell:
            return {std::nullopt, "BRIVEL_BACKEND=wayland, but " + NoLayerShell(waylandDisplay) +
                                      ", which the bar needs."};
        case Wayland::kNotAsked:
            break;
    }
    return {std::nullopt, "BRIVEL_BACKEND=wayland, but nobody looked for a Wayland compositor."};
}

std::string PassedOver(Wayland found, std::string_view waylandDisplay, std::string_view why) {
    switch (found) {
        case Wayland::kNoConnection:
            return NoAnswer(waylandDisplay, why);
        case Wayland::kNoLayerShell:
            return NoLayerShell(waylandDisplay);
        case Wayland::kNotAsked:
        case Wayland::kNoDisplay:
        case Wayland::kLayerShell:
            break;
    }
    return "";
}

std::string NoXDisplay(const char* display, std::string_view passedOver) {
    std::string text = display && *display
                           ? "Cannot open the X display \"" + std::string(display) + "\""
                           : std::string("No X display to show the bar on: DISPLAY is ") + (display ? "empty" : "not set");
    if (!passedOver.empty()) text += "; Wayland was passed over: " + std::string(passedOver);
    return text + ".";
}

}  // namespace core::backend

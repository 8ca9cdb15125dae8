#include "core/Backend.h"

namespace backend {

using detail::Forced;
using detail::Parse;

bool Known(std::string_view forced) noexcept { return Parse(forced) != Forced::kUnknown; }

bool LooksAtWayland(std::string_view forced) noexcept {
    const Forced f = Parse(forced);
    return f == Forced::kNone || f == Forced::kWayland;
}

Choice Choose(std::string_view forced, Wayland found, std::string_view waylandDisplay) {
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
    const std::string display = "WAYLAND_DISPLAY \"" + std::string(waylandDisplay) + "\"";
    switch (found) {
        case Wayland::kLayerShell:
            return {Shell::kWayland, ""};
        case Wayland::kNoDisplay:
            return {std::nullopt, "BRIVEL_BACKEND=wayland, but WAYLAND_DISPLAY is not set."};
        case Wayland::kNoConnection:
            return {std::nullopt, "BRIVEL_BACKEND=wayland, but no Wayland compositor answers at " + display + "."};
        case Wayland::kNoLayerShell:
            return {std::nullopt, "BRIVEL_BACKEND=wayland, but the compositor at " + display +
                                      " offers no zwlr_layer_shell_v1, which the bar needs."};
        case Wayland::kNotAsked:
            break;
    }
    return {std::nullopt, "BRIVEL_BACKEND=wayland, but nobody looked for a Wayland compositor."};
}

}  // namespace backend

#pragma once
// Which shell a Linux bar runs: the layer-shell one when the Wayland compositor named by
// WAYLAND_DISPLAY offers zwlr_layer_shell_v1, else the X11 one (XWayland on desktops without it).
// BRIVEL_BACKEND=x11 or =wayland forces one; a forced one that cannot start is a fatal report that
// says why, and so is a value that names no shell. No platform headers: the rule is tested alone.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace core::backend {

enum class Shell { kX11, kWayland };

// What a look at the Wayland side found.
enum class Wayland {
    kNotAsked,      // nobody looked: the choice did not need it
    kNoDisplay,     // WAYLAND_DISPLAY unset or empty
    kNoConnection,  // no compositor answered there
    kNoLayerShell,  // a compositor answered without zwlr_layer_shell_v1
    kLayerShell,    // one that can show the bar
};

struct Choice {
    std::optional<Shell> shell;  // nothing: `report` says why the bar cannot start
    std::string report;
};

namespace detail {

enum class Forced { kNone, kX11, kWayland, kUnknown };

constexpr bool SameIgnoringCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (x != b[i]) return false;
    }
    return true;
}

constexpr Forced Parse(std::string_view value) noexcept {
    if (value.empty()) return Forced::kNone;
    if (SameIgnoringCase(value, "x11")) return Forced::kX11;
    if (SameIgnoringCase(value, "wayland")) return Forced::kWayland;
    return Forced::kUnknown;
}

}  // namespace detail

// The program a start begins in, before anything is read: the X11 bar where Choose would say X11
// whatever a compositor offered (x11 forced, or nothing forced and WAYLAND_DISPLAY unset or empty),
// else the Wayland bar, which looks, reports, or starts the X11 bar in its place. Inline and free of
// the C++ runtime, for the launcher that links none.
constexpr Shell FirstProgram(std::string_view forced, std::string_view waylandDisplay) noexcept {
    const detail::Forced f = detail::Parse(forced);
    if (f == detail::Forced::kX11 || (f == detail::Forced::kNone && waylandDisplay.empty())) return Shell::kX11;
    return Shell::kWayland;
}

// Whether BRIVEL_BACKEND's value ("" when unset) is one Choose takes: a report comes before anything
// else otherwise, the screen to start up for being unknown.
[[nodiscard]] bool Known(std::string_view forced) noexcept;

// Whether choosing with this BRIVEL_BACKEND ("" when unset) needs a look at the Wayland side.
[[nodiscard]] bool LooksAtWayland(std::string_view forced) noexcept;

// The shell for BRIVEL_BACKEND `forced` ("" when unset; case does not matter), with what the look
// at WAYLAND_DISPLAY (`waylandDisplay`, its value) found, and `why` no compositor answered there
// (the system's word for it, "" when it gave none).
[[nodiscard]] Choice Choose(std::string_view forced, Wayland found, std::string_view waylandDisplay,
                            std::string_view why = {});

// The variable in which the Wayland bar hands the X11 bar it starts in its place PassedOver's text:
// should X11 fail too, its report says what was tried before it.
inline constexpr const char* kPassedOver = "BRIVEL_WAYLAND_PASSED_OVER";

// Why a look at the Wayland side left the bar to X11 (found, WAYLAND_DISPLAY's value, and `why` no
// compositor answered, as for Choose); "" where nothing was there to pass over (none named, or none
// looked for).
[[nodiscard]] std::string PassedOver(Wayland found, std::string_view waylandDisplay,
                                     std::string_view why = {});

// The report of the X11 bar that cannot open its display: `display` is DISPLAY's value (null when
// unset), `passedOver` what the Wayland bar said of the compositor it passed over ("" when none).
[[nodiscard]] std::string NoXDisplay(const char* display, std::string_view passedOver);

}  // namespace core::backend

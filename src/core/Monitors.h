#pragma once
// Which monitor the bar sits on, at what scale, and where on it. No platform headers: each shell
// lists its window system's monitors, and the choice is made here for all of them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/AutoHide.h"
#include "core/Compose.h"
#include "core/IniNumbers.h"

namespace core::monitors {

struct Monitor {
    std::string name;     // the output's name (DP-1), or the Windows device (\\.\DISPLAY2)
    std::string alias;    // another name it answers to (the Windows friendly name), or ""
    composer::Rect area;  // desktop pixels
    bool primary = false;
    double scale = 1;  // its own: dpi / 96, or the output's scale
    // Its pixels per desktop pixel: the output's scale where the desktop is counted in logical
    // pixels (Wayland), 1 where it is counted in the monitors' own pixels.
    double unit = 1;
};

// settings.ini's word on it.
struct Settings {
    // [pos] monitor: a monitor's name or alias, "primary", or "1" (absent): the monitor under x.
    std::string monitor = "1";
    // [gen] scale: a fixed factor, or nothing for "auto": each monitor's own.
    std::optional<double> scale = 1.0;
    // [gen] dwell, ms.
    int dwellMs = 1;
};

// The most a scale or a dwell may be: past these a bar would not fit a screen or never come down.
constexpr double kMinScale = 0.5;
constexpr double kMaxScale = 8;
constexpr int kMaxDwellMs = 60000;

// The keys' values, or the report of one that is not what it must be (file, section, key, value).
[[nodiscard]] ininumbers::Read<std::optional<double>> Scale(const ininumbers::Value& value,
                                                            ininumbers::Converter convert);
[[nodiscard]] ininumbers::Read<int> Dwell(const ininumbers::Value& value, ininumbers::Converter convert);

// The monitor a name means: its name or alias (ASCII case aside), or "primary"; nothing when no
// monitor answers to it.
[[nodiscard]] std::optional<std::size_t> Named(const std::vector<Monitor>& monitors, std::string_view name);
// The primary monitor, or the first: monitors is not empty.
[[nodiscard]] std::size_t Primary(const std::vector<Monitor>& monitors) noexcept;
// The monitor whose columns hold desktop column x, the highest of those stacked there; with none,
// the one whose columns come nearest. monitors is not empty. (Place takes the primary where none
// holds x.)
[[nodiscard]] std::size_t Under(const std::vector<Monitor>& monitors, int x) noexcept;
// Whether another monitor lies directly above monitor `index` over the columns [left, right).
[[nodiscard]] bool SharedAbove(const std::vector<Monitor>& monitors, std::size_t index, int left,
                               int right) noexcept;

struct Placement {
    autohide::Geometry geometry;
    std::optional<std::size_t> monitor;  // nothing: no monitor was listed (one screen at 0, 0)
    bool waiting = false;                // the named monitor is not there: on the primary until it comes
    // The scale the bar is drawn at: its monitor's pixels per skin pixel. The geometry's own scale
    // is in desktop pixels, the same but for a monitor whose unit is not 1. A fixed scale is in
    // desktop pixels (as x is), "auto" the monitor's own.
    double drawScale = 1;
    friend bool operator==(const Placement& a, const Placement& b) noexcept;
    friend bool operator!=(const Placement& a, const Placement& b) noexcept { return !(a == b); }
};

// The bar placed: `bar` as start-up gives it (twips of the number rules, x counted on the desktop,
// scale 1, origin 0) on the monitor the settings choose. With x counted on the desktop the bar
// keeps its distance from its monitor's left edge, in skin pixels; with a named monitor x counts from
// that monitor's left edge. The origin is the monitor's top-left corner, the twips per pixel are
// divided by the scale (in desktop pixels: the drawing scale over the monitor's unit), and the dwell holds
// only where a monitor lies above the strip. With no monitors, or one at (0, 0) of scale 1 under the default
// settings, the geometry is `bar` itself.
[[nodiscard]] Placement Place(const autohide::Geometry& bar, const std::vector<Monitor>& monitors,
                              const Settings& settings);

}  // namespace core::monitors

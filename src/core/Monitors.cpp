#include "core/Monitors.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/IniRules.h"
#include "core/Twips.h"

namespace core::monitors {

namespace {

// How far column x lies from the monitor's columns; 0 inside them.
long long Distance(const composer::Rect& area, int x) noexcept {
    if (x < area.left) return static_cast<long long>(area.left) - x;
    if (x >= area.right) return static_cast<long long>(x) - area.right + 1;
    return 0;
}

}  // namespace

bool operator==(const Placement& a, const Placement& b) noexcept {
    return a.geometry == b.geometry && a.monitor == b.monitor && a.waiting == b.waiting &&
           a.drawScale == b.drawScale;
}

ininumbers::Read<std::optional<double>> Scale(const ininumbers::Value& value, ininumbers::Converter convert) {
    if (ini::SameName(value.text, "auto")) return {std::optional<double>(), {}};
    const numbers::Number number = convert(value.text);
    if (number.status != numbers::Conversion::Ok && number.status != numbers::Conversion::Overflow)
        return {std::nullopt, ininumbers::Report("Type mismatch", value, "neither a number nor auto.")};
    if (number.status == numbers::Conversion::Overflow || !(number.value >= kMinScale) ||
        !(number.value <= kMaxScale))
        return {std::nullopt, ininumbers::Report("Overflow", value, "a scale is 0.5 to 8, or auto.")};
    return {std::optional<double>(number.value), {}};
}

ininumbers::Read<int> Dwell(const ininumbers::Value& value, ininumbers::Converter convert) {
    const numbers::Number number = convert(value.text);
    if (number.status != numbers::Conversion::Ok && number.status != numbers::Conversion::Overflow)
        return {std::nullopt, ininumbers::Report("Type mismatch", value, "not a number.")};
    if (number.status == numbers::Conversion::Overflow || !(number.value >= 0) ||
        !(number.value <= kMaxDwellMs))
        return {std::nullopt, ininumbers::Report("Overflow", value, "a dwell is 0 to 60000 ms.")};
    return {static_cast<int>(std::lround(number.value)), {}};
}

std::optional<std::size_t> Named(const std::vector<Monitor>& monitors, std::string_view name) {
    if (monitors.empty()) return std::nullopt;
    if (ini::SameName(name, "primary")) return Primary(monitors);
    for (std::size_t i = 0; i < monitors.size(); ++i)
        if (ini::SameName(monitors[i].name, name) ||
            (!monitors[i].alias.empty() && ini::SameName(monitors[i].alias, name)))
            return i;
    return std::nullopt;
}

std::size_t Primary(const std::vector<Monitor>& monitors) noexcept {
    for (std::size_t i = 0; i < monitors.size(); ++i)
        if (monitors[i].primary) return i;
    return 0;
}

std::size_t Under(const std::vector<Monitor>& monitors, int x) noexcept {
    std::size_t best = 0;
    for (std::size_t i = 1; i < monitors.size(); ++i) {
        const long long d = Distance(monitors[i].area, x), bestD = Distance(monitors[best].area, x);
        if (d < bestD || (d == bestD && monitors[i].area.top < monitors[best].area.top)) best = i;
    }
    return best;
}

bool SharedAbove(const std::vector<Monitor>& monitors, std::size_t index, int left, int right) noexcept {
    const composer::Rect& below = monitors[index].area;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const composer::Rect& o = monitors[i].area;
        if (i == index || o.Empty() || o.bottom != below.top) continue;
        if (std::max(o.left, left) < std::min(o.right, right)) return true;
    }
    return false;
}

Placement Place(const autohide::Geometry& bar, const std::vector<Monitor>& monitors,
                const Settings& settings) {
    Placement placed{bar, std::nullopt, false};
    autohide::Geometry& g = placed.geometry;
    double scale = settings.scale.value_or(1.0);
    double unit = 1;
    bool offAll = false;  // x is counted on the desktop, and no monitor's columns hold it
    if (!monitors.empty()) {
        std::size_t index;
        if (settings.monitor == ini::kMissing) {
            // x is counted on the desktop; the bar keeps its distance from its monitor's left edge.
            const int x = twips::ToPixels(bar.left, bar.twipsPerPixelX);
            index = Under(monitors, x);
            offAll = Distance(monitors[index].area, x) > 0;
            if (offAll) index = Primary(monitors);
            g.left = static_cast<float>(bar.left - monitors[index].area.left * bar.twipsPerPixelX);
        } else {
            const std::optional<std::size_t> named = Named(monitors, settings.monitor);
            placed.waiting = !named;
            index = named ? *named : Primary(monitors);
        }
        const Monitor& on = monitors[index];
        placed.monitor = index;
        if (!settings.scale) scale = on.scale;
        unit = on.unit;
        g.originX = on.area.left;
        g.originY = on.area.top;
    }
    // A fixed scale counts the desktop's pixels, as x does: "1" keeps a logical desktop's bar the
    // size it always was. Each monitor's own scale counts its pixels.
    const bool own = !settings.scale && placed.monitor;
    placed.drawScale = own || unit == 1 ? scale : scale * unit;
    g.scale = !own || unit == 1 ? scale : scale / unit;
    g.twipsPerPixelX = bar.twipsPerPixelX / g.scale;
    g.twipsPerPixelY = bar.twipsPerPixelY / g.scale;
    if (offAll) {
        // Its monitor gone (or never there): the bar goes to the primary, its left edge kept
        // between that monitor's edges, so that all of it shows that can.
        const composer::Rect& area = monitors[*placed.monitor].area;
        const double room = area.Width() * bar.twipsPerPixelX / g.scale - bar.width;
        g.left = static_cast<float>(std::max(0.0, std::min(static_cast<double>(g.left), room)));
    }
    g.dwellMs = 0;
    if (placed.monitor) {
        const int left = g.originX + twips::ToPixels(g.left, g.twipsPerPixelX);
        const int right = left + twips::ToPixels(g.width, g.twipsPerPixelX);
        if (SharedAbove(monitors, *placed.monitor, left, right)) g.dwellMs = settings.dwellMs;
    }
    return placed;
}

}  // namespace core::monitors

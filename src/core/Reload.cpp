#include "core/Reload.h"

#include <algorithm>

#include "core/Buttons.h"
#include "core/IniRules.h"

namespace core::reload {

namespace {

bool Same(std::string_view a, std::string_view b, bool ignoreCase) noexcept {
    return ignoreCase ? ini::SameName(a, b) : a == b;
}

}  // namespace

bool Matters(std::string_view name, bool inSettingsFolder, bool inSkinFolder, bool ignoreCase) noexcept {
    if (inSettingsFolder && Same(name, "settings.ini", ignoreCase)) return true;
    if (!inSkinFolder) return false;
    if (Same(name, "skin.ini", ignoreCase) || Same(name, "bg.bmp", ignoreCase)) return true;
    return std::any_of(std::begin(buttons::kButtons), std::end(buttons::kButtons),
                       [&](const buttons::Button& b) { return Same(name, b.bitmap, ignoreCase); });
}

autohide::State Carry(const autohide::Geometry& next, autohide::State now) noexcept {
    // A hidden top above 0 never moves the bar: the slide up ends where it starts, at 0.
    const float lowest = std::min(static_cast<float>(next.hiddenTop), 0.0f);
    const bool sliding = now.slideDown || now.slideUp;
    if (now.hidden && !sliding)
        now.top = lowest;
    else
        now.top = std::clamp(now.top, lowest, 0.0f);
    return now;
}

}  // namespace core::reload

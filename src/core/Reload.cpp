#include "core/Reload.h"

#include <algorithm>

#include "core/Buttons.h"
#include "core/IniRules.h"

namespace core::reload {

namespace {

bool Same(std::string_view a, std::string_view b, bool ignoreCase) noexcept {
    return ignoreCase ? ini::SameName(a, b) : a == b;
}

// Whether `name` is one of the files the bar may read for the picture `bitmap` ("prev.bmp"): it, the
// PNG beside it, or the @2x of either.
bool IsPicture(std::string_view name, std::string_view bitmap, bool ignoreCase) noexcept {
    constexpr std::string_view kBmp = ".bmp", kPng = ".png", kTwice = "@2x";
    if (name.size() < kBmp.size()) return false;
    const std::string_view suffix = name.substr(name.size() - kBmp.size());
    if (!Same(suffix, kBmp, ignoreCase) && !Same(suffix, kPng, ignoreCase)) return false;
    std::string_view stem = name.substr(0, name.size() - suffix.size());
    if (stem.size() > kTwice.size() && Same(stem.substr(stem.size() - kTwice.size()), kTwice, ignoreCase))
        stem.remove_suffix(kTwice.size());
    return Same(stem, bitmap.substr(0, bitmap.size() - kBmp.size()), ignoreCase);
}

}  // namespace

bool Matters(std::string_view name, bool inSettingsFolder, bool inSkinFolder, bool ignoreCase) noexcept {
    if (inSettingsFolder && Same(name, "settings.ini", ignoreCase)) return true;
    if (!inSkinFolder) return false;
    if (Same(name, "skin.ini", ignoreCase) || IsPicture(name, "bg.bmp", ignoreCase)) return true;
    return std::any_of(std::begin(buttons::kButtons), std::end(buttons::kButtons),
                       [&](const buttons::Button& b) { return IsPicture(name, b.bitmap, ignoreCase); });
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

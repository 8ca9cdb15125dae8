#include "core/Reload.h"

#include <algorithm>

#include "core/Buttons.h"

namespace reload {

namespace {

char Lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool Same(std::string_view a, std::string_view b, bool ignoreCase) noexcept {
    if (!ignoreCase) return a == b;
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

}  // namespace

bool Matters(std::string_view name, bool inSettingsFolder, bool inSkinFolder, bool ignoreCase) noexcept {
    if (inSettingsFolder && Same(name, "settings.ini", ignoreCase)) return true;
    if (!inSkinFolder) return false;
    if (Same(name, "skin.ini", ignoreCase) || Same(name, "bg.bmp", ignoreCase)) return true;
    return std::any_of(std::begin(buttons::kButtons), std::end(buttons::kButtons),
                       [&](const buttons::Button& b) { return Same(name, b.bitmap, ignoreCase); });
}

}  // namespace reload

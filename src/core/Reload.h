#pragma once
// When a running bar loads its skin again: a file of its skin or its settings.ini has changed and
// the editor is done writing. No platform headers: every shell watches its folders by these rules.
#include <string_view>

#include "core/AutoHide.h"

namespace core::reload {

// Whether a change to the file `name` in a watched folder means loading again: settings.ini in the
// settings' folder; skin.ini or one of the six pictures in the skin's folder, as a BMP or a PNG, or
// its @2x as either (one folder may be both). Names compare without regard to ASCII case when ignoreCase (Windows).
[[nodiscard]] bool Matters(std::string_view name, bool inSettingsFolder, bool inSkinFolder,
                           bool ignoreCase) noexcept;

// Editors save in steps (truncate then write, or write a copy and rename it over the file): the bar
// loads once no change that matters has come for this long, so it reads each save once, whole.
constexpr int kQuietMs = 200;

// The slide state of a bar whose skin or settings were loaded again, on its new geometry: a hidden
// bar is at the new hidden top; a shown one stays shown (the next look at the pointer decides, as
// for any bar); a slide carries on from where it was, kept between the new hidden top and 0.
[[nodiscard]] autohide::State Carry(const autohide::Geometry& next, autohide::State now) noexcept;

}  // namespace core::reload

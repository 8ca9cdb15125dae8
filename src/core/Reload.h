#pragma once
// When a running bar loads its skin again: a file of its skin or its settings.ini has changed and
// the editor is done writing. No platform headers: every shell watches its folders by these rules.
#include <string_view>

namespace reload {

// Whether a change to the file `name` in a watched folder means loading again: settings.ini in the
// settings' folder; skin.ini or one of the six bitmaps in the skin's folder (one folder may be
// both). Names compare without regard to ASCII case when ignoreCase (Windows).
[[nodiscard]] bool Matters(std::string_view name, bool inSettingsFolder, bool inSkinFolder,
                           bool ignoreCase) noexcept;

// Editors save in steps (truncate then write, or write a copy and rename it over the file): the bar
// loads once no change that matters has come for this long, so it reads each save once, whole.
constexpr int kQuietMs = 200;

}  // namespace reload

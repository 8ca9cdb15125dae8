#pragma once
// The bar's buttons, once: every shell, the skin tool and each remote's lookup are made from the rows
// of core/Buttons.def. A sixth button is a row there and one entry in each remote's lookup, which
// fails to build until it has it (IsIndexedByCommand).
#include <cstddef>

namespace core::buttons {

// What a button asks the player to do: one command per row, in the rows' order.
enum class Command {
#define BRIVEL_BUTTON(name, bitmap, keyX, keyY, command) command,
#include "core/Buttons.def"
#undef BRIVEL_BUTTON
};

struct Button {
    const char* name;    // "prev": for reports
    const char* bitmap;  // its two-frame strip in the skin folder
    const char* keyX;    // skin.ini, section [pos]: its container's left edge, pixels
    const char* keyY;    // and its top edge
    Command command;     // sent on release
};

// In the bar's order: each is loaded, placed and drawn after the ones before it, so a later button
// lies over an earlier one.
inline constexpr Button kButtons[] = {
#define BRIVEL_BUTTON(name, bitmap, keyX, keyY, command) {name, bitmap, keyX, keyY, Command::command},
#include "core/Buttons.def"
#undef BRIVEL_BUTTON
};
inline constexpr int kCount = static_cast<int>(sizeof kButtons / sizeof kButtons[0]);

// True when `table` has one row per command, row i for command i: a remote's lookup (rows with a
// `command` member) checks itself with it in a static_assert, so one that misses a command, or has
// one out of place, does not build, and the lookup is then a plain index.
template <typename Row, std::size_t N>
constexpr bool IsIndexedByCommand(const Row (&table)[N]) noexcept {
    if (N != static_cast<std::size_t>(kCount)) return false;
    for (std::size_t i = 0; i < N; ++i)
        if (table[i].command != static_cast<Command>(i)) return false;
    return true;
}

// The section of skin.ini that holds the positions.
inline constexpr const char* kPositionSection = "pos";

}  // namespace core::buttons

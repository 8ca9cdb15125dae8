#pragma once
// The bar's five buttons, once: every shell, the skin tool and each remote's lookup are made from
// this table. A sixth button is a row here and one entry in each remote's lookup.
#include <cstddef>

namespace buttons {

// What a button asks the player to do.
enum class Command { Previous, Pause, Stop, Play, Next };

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
    {"prev", "prev.bmp", "prevX", "prevY", Command::Previous},
    {"pause", "pause.bmp", "pauseX", "pauseY", Command::Pause},
    {"stop", "stop.bmp", "stopX", "stopY", Command::Stop},
    {"play", "play.bmp", "playX", "playY", Command::Play},
    {"next", "next.bmp", "nextX", "nextY", Command::Next},
};
inline constexpr int kCount = static_cast<int>(sizeof kButtons / sizeof kButtons[0]);

// The section of skin.ini that holds the positions.
inline constexpr const char* kPositionSection = "pos";

}  // namespace buttons

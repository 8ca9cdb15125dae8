#pragma once
// The link to the media player: finds its main window by class and sends it commands.
#include <cstdint>

#include "core/Buttons.h"

class cls_Winamp {
public:
    // The player's main window class.
    static constexpr const char* kWindowClass = "Winamp v1.x";
    // A player that does not answer costs the bar at most this long per command.
    static constexpr unsigned kAnswerTimeoutMs = 3000;

    [[nodiscard]] bool IsWinampRunning() const noexcept;
    // Sends the command id as WM_COMMAND to the player's window; lost when no player runs.
    void Execute(std::int32_t l_Command) const noexcept;
};

// The player's command numbers for its transport buttons.
namespace WinampCommand {
constexpr std::int32_t kPrevious = 40044;
constexpr std::int32_t kPlay = 40045;
constexpr std::int32_t kPause = 40046;
constexpr std::int32_t kStop = 40047;
constexpr std::int32_t kNext = 40048;

// The command id of a button's command.
[[nodiscard]] constexpr std::int32_t Of(buttons::Command command) noexcept {
    switch (command) {
        case buttons::Command::Previous:
            return kPrevious;
        case buttons::Command::Pause:
            return kPause;
        case buttons::Command::Stop:
            return kStop;
        case buttons::Command::Play:
            return kPlay;
        case buttons::Command::Next:
            break;
    }
    return kNext;
}
}  // namespace WinampCommand

#pragma once
// The link to the media player: finds its main window by class and sends it commands.
#include <cstddef>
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

// Each command's id, row i for command i: one missing or out of place does not build.
struct Entry {
    core::buttons::Command command;
    std::int32_t id;
};
inline constexpr Entry kOfCommand[] = {
    {core::buttons::Command::Previous, kPrevious}, {core::buttons::Command::Pause, kPause},
    {core::buttons::Command::Stop, kStop},         {core::buttons::Command::Play, kPlay},
    {core::buttons::Command::Next, kNext},
};
static_assert(core::buttons::IsIndexedByCommand(kOfCommand), "every button's command needs its id here");

// The command id of a button's command.
[[nodiscard]] constexpr std::int32_t Of(core::buttons::Command command) noexcept {
    return kOfCommand[static_cast<std::size_t>(command)].id;
}
}  // namespace WinampCommand

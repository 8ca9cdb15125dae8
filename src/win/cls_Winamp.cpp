#include "win/cls_Winamp.h"

#include <windows.h>

namespace {
// Looked up on every call: a restarted player has a new window.
HWND FindPlayer() noexcept { return FindWindowA(cls_Winamp::kWindowClass, nullptr); }
}  // namespace

bool cls_Winamp::IsWinampRunning() const noexcept { return FindPlayer() != nullptr; }

void cls_Winamp::Execute(std::int32_t l_Command) const noexcept {
    const HWND player = FindPlayer();
    if (!player) return;
    // Synchronous, but bounded: a hung player must not freeze the bar.
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(player, WM_COMMAND, static_cast<WPARAM>(static_cast<std::uint32_t>(l_Command)), 0,
                        SMTO_ABORTIFHUNG, kAnswerTimeoutMs, &ignored);
}

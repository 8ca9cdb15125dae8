#pragma once
#include <windows.h>

namespace MakeAlwaysOnTop {
// Puts the window into the topmost band without moving or sizing it; it also activates it.
void SetAlwaysOnTop(HWND hwnd) noexcept;
}  // namespace MakeAlwaysOnTop

#pragma once
#include <windows.h>

namespace MakeAlwaysOnTop {
// Puts the window into the topmost band without moving, sizing or activating it.
void SetAlwaysOnTop(HWND hwnd) noexcept;
}  // namespace MakeAlwaysOnTop

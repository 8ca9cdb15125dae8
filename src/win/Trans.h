#pragma once
#include <windows.h>

namespace Trans {
// Pure magenta, the see-through colour of every skin bitmap.
constexpr COLORREF kColourKey = RGB(255, 0, 255);
// Makes the window layered with pure magenta as its colour key.
void MakeTransparent(HWND hwnd) noexcept;
}  // namespace Trans

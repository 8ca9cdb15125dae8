#include "win/Trans.h"

namespace Trans {

void MakeTransparent(HWND hwnd) noexcept {
    constexpr int kExStyleIndex = GWL_EXSTYLE;  // -20
    constexpr BYTE kOpaque = 255;               // passed, unused with a colour key alone
    SetWindowLongA(hwnd, kExStyleIndex, GetWindowLongA(hwnd, kExStyleIndex) | WS_EX_LAYERED);
    SetLayeredWindowAttributes(hwnd, kColourKey, kOpaque, LWA_COLORKEY);
}

}  // namespace Trans

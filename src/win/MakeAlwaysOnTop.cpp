#include "win/MakeAlwaysOnTop.h"

namespace MakeAlwaysOnTop {

void SetAlwaysOnTop(HWND hwnd) noexcept {
    // Nor activated: the bar never takes the keyboard from the window the user is typing in.
    constexpr UINT kKeepPlace = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, kKeepPlace);
}

}  // namespace MakeAlwaysOnTop

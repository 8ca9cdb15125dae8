#include "win/MakeAlwaysOnTop.h"

namespace MakeAlwaysOnTop {

void SetAlwaysOnTop(HWND hwnd) noexcept {
    constexpr UINT kKeepPlace = SWP_NOMOVE | SWP_NOSIZE;  // exactly these: activation is wanted
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, kKeepPlace);
}

}  // namespace MakeAlwaysOnTop

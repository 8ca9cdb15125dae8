#include "win/Slim.h"

#include "forms/Forms_win.h"

namespace Slim {

void TrimWorkingSet(HWND hwnd) {
    // All access as older system headers define it; newer headers' 0x1FFFFF is refused by old systems.
    constexpr DWORD kAllAccessLegacy = 0x1F0FFF;
    constexpr SIZE_T kTrim = static_cast<SIZE_T>(-1);
    DWORD processId = 0;
    GetWindowThreadProcessId(hwnd, &processId);
    // A failed open leaves a null handle, which makes the trim fail and report below.
    const forms::OwnedHandle process(OpenProcess(kAllAccessLegacy, FALSE, processId));
    if (!SetProcessWorkingSetSize(process.get(), kTrim, kTrim))
        forms::MsgBox(kTrimFailed, MB_OK | MB_ICONSTOP);
}

}  // namespace Slim

#include "win/Monitors.h"

#include <windows.h>

#include <cstddef>
#include <string>

#include "forms/Forms_win.h"

namespace Monitors {

namespace {

// shcore.dll's GetDpiForMonitor, looked up rather than imported: Windows 7 has no shcore.dll, and
// the import table stays what it was.
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
constexpr double kBaseDpi = 96;

GetDpiForMonitorFn DpiForMonitor() noexcept {
    // A system library, loaded once for the program's life; the bar has one thread.
    static bool looked = false;
    static GetDpiForMonitorFn found = nullptr;
    if (!looked) {
        looked = true;
        if (const HMODULE shcore = LoadLibraryW(L"shcore.dll"))
            found = reinterpret_cast<GetDpiForMonitorFn>(
                reinterpret_cast<void (*)()>(GetProcAddress(shcore, "GetDpiForMonitor")));
    }
    return found;
}

double ScaleOf(HMONITOR monitor) noexcept {
    UINT x = 0, y = 0;
    if (const GetDpiForMonitorFn dpi = DpiForMonitor())
        if (SUCCEEDED(dpi(monitor, kEffectiveDpi, &x, &y)) && x > 0) return x / kBaseDpi;
    // Without it every monitor has the system's dots per inch.
    return 1440 / forms::Screen::TwipsPerPixelX() / kBaseDpi;
}

// In the code page the INI files are read in, so that settings.ini's names compare alike. The
// system's names are short (32 and 128 characters).
void Narrow(const wchar_t* text, std::string& out) {
    char buffer[512];
    const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, buffer, sizeof buffer, nullptr, nullptr);
    if (size > 1) out.assign(buffer, static_cast<std::size_t>(size - 1));
}

// The handles first, the monitors made from them after: nothing that allocates runs in the
// system's callback, which an exception must not cross.
constexpr int kMost = 64;
struct Handles {
    HMONITOR handle[kMost];
    int count = 0;
};

BOOL CALLBACK Add(HMONITOR handle, HDC, LPRECT, LPARAM found) noexcept {
    Handles& handles = *reinterpret_cast<Handles*>(found);
    handles.handle[handles.count++] = handle;
    return handles.count < kMost;
}

}  // namespace

std::vector<core::monitors::Monitor> List() {
    Handles handles;
    EnumDisplayMonitors(nullptr, nullptr, &Add, reinterpret_cast<LPARAM>(&handles));
    std::vector<core::monitors::Monitor> monitors(static_cast<std::size_t>(handles.count));
    std::size_t listed = 0;
    for (int i = 0; i < handles.count; ++i) {
        MONITORINFOEXW info{};
        info.cbSize = sizeof info;
        // A monitor gone since it was listed is left out.
        if (!GetMonitorInfoW(handles.handle[i], reinterpret_cast<MONITORINFO*>(&info))) continue;
        core::monitors::Monitor& monitor = monitors[listed++];
        Narrow(info.szDevice, monitor.name);
        // The monitor on the adapter's output, as the display settings name it.
        DISPLAY_DEVICEW device{};
        device.cb = sizeof device;
        if (EnumDisplayDevicesW(info.szDevice, 0, &device, 0)) Narrow(device.DeviceString, monitor.alias);
        const RECT& r = info.rcMonitor;
        monitor.area = {r.left, r.top, r.right, r.bottom};
        monitor.primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
        monitor.scale = ScaleOf(handles.handle[i]);
    }
    monitors.erase(monitors.begin() + static_cast<std::ptrdiff_t>(listed), monitors.end());
    return monitors;
}

}  // namespace Monitors

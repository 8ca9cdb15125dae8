#include "win/Monitors.h"

#include <windows.h>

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
    static const GetDpiForMonitorFn found = [] {
        // A system library, loaded once for the program's life.
        const HMODULE shcore = LoadLibraryW(L"shcore.dll");
        return shcore ? reinterpret_cast<GetDpiForMonitorFn>(
                            reinterpret_cast<void (*)()>(GetProcAddress(shcore, "GetDpiForMonitor")))
                      : nullptr;
    }();
    return found;
}

double ScaleOf(HMONITOR monitor) noexcept {
    UINT x = 0, y = 0;
    if (const GetDpiForMonitorFn dpi = DpiForMonitor())
        if (SUCCEEDED(dpi(monitor, kEffectiveDpi, &x, &y)) && x > 0) return x / kBaseDpi;
    // Without it every monitor has the system's dots per inch.
    return 1440 / forms::Screen::TwipsPerPixelX() / kBaseDpi;
}

// In the code page the INI files are read in, so that settings.ini's names compare alike.
std::string Narrow(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.pop_back();
    return out;
}

BOOL CALLBACK Add(HMONITOR handle, HDC, LPRECT, LPARAM list) noexcept {
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(handle, reinterpret_cast<MONITORINFO*>(&info))) return TRUE;
    DISPLAY_DEVICEW device{};
    device.cb = sizeof device;
    core::monitors::Monitor monitor;
    try {
        monitor.name = Narrow(info.szDevice);
        // The monitor on the adapter's output, as the display settings name it.
        if (EnumDisplayDevicesW(info.szDevice, 0, &device, 0)) monitor.alias = Narrow(device.DeviceString);
        const RECT& r = info.rcMonitor;
        monitor.area = {r.left, r.top, r.right, r.bottom};
        monitor.primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
        monitor.scale = ScaleOf(handle);
        reinterpret_cast<std::vector<core::monitors::Monitor>*>(list)->push_back(std::move(monitor));
    } catch (...) {
        return FALSE;  // out of memory: the monitors listed so far
    }
    return TRUE;
}

}  // namespace

std::vector<core::monitors::Monitor> List() {
    std::vector<core::monitors::Monitor> monitors;
    EnumDisplayMonitors(nullptr, nullptr, &Add, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

}  // namespace Monitors

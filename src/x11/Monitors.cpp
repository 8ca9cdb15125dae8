#include "x11/Monitors.h"

#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace x11 {

namespace {

constexpr double kBaseDpi = 96;

struct FreeX {
    void operator()(void* data) const noexcept { XFree(data); }
};
struct FreeMonitors {
    void operator()(XRRMonitorInfo* monitors) const noexcept { XRRFreeMonitors(monitors); }
};
struct DestroyDatabase {
    void operator()(XrmDatabase database) const noexcept { XrmDestroyDatabase(database); }
};

bool HasMonitors(Display* display, int* events) {
    int error = 0, major = 0, minor = 0;
    return XRRQueryExtension(display, events, &error) && XRRQueryVersion(display, &major, &minor) &&
           (major > 1 || (major == 1 && minor >= 5));
}

}  // namespace

double ResourceScale(Display* display) {
    // Read from the server each time: Xlib keeps the string it found when it connected.
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom resources = XInternAtom(display, "RESOURCE_MANAGER", False);
    if (XGetWindowProperty(display, DefaultRootWindow(display), resources, 0, 1 << 16, False, XA_STRING,
                           &type, &format, &count, &after, &data) != Success)
        return 1;
    const std::unique_ptr<unsigned char, FreeX> owned(data);
    if (!data || format != 8) return 1;
    XrmInitialize();
    const std::unique_ptr<std::remove_pointer_t<XrmDatabase>, DestroyDatabase> database(
        XrmGetStringDatabase(reinterpret_cast<const char*>(data)));
    char* kind = nullptr;
    XrmValue value{};
    if (!database || !XrmGetResource(database.get(), "Xft.dpi", "Xft.Dpi", &kind, &value) || !value.addr)
        return 1;
    const double dpi = std::strtod(value.addr, nullptr);
    return dpi >= 1 && dpi < 1e6 ? dpi / kBaseDpi : 1;
}

std::vector<core::monitors::Monitor> ListMonitors(Display* display, double scale) {
    std::vector<core::monitors::Monitor> monitors;
    int events = 0, count = 0;
    if (!HasMonitors(display, &events)) return monitors;
    const std::unique_ptr<XRRMonitorInfo, FreeMonitors> listed(
        XRRGetMonitors(display, DefaultRootWindow(display), True, &count));
    for (int i = 0; listed && i < count; ++i) {
        const XRRMonitorInfo& m = listed.get()[i];
        if (m.width <= 0 || m.height <= 0) continue;
        core::monitors::Monitor monitor;
        if (const std::unique_ptr<char, FreeX> name(m.name != None ? XGetAtomName(display, m.name) : nullptr);
            name)
            monitor.name = name.get();
        monitor.area = {m.x, m.y, m.x + m.width, m.y + m.height};
        monitor.primary = m.primary;
        monitor.scale = scale;
        monitors.push_back(std::move(monitor));
    }
    return monitors;
}

MonitorWatch::MonitorWatch(Display* display, Window root, long rootEvents)
    : root_(root), resources_(XInternAtom(display, "RESOURCE_MANAGER", False)) {
    XSelectInput(display, root, rootEvents | StructureNotifyMask | PropertyChangeMask);
    int events = 0;
    if (!HasMonitors(display, &events)) return;
    randrEvents_ = events;
    XRRSelectInput(display, root,
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
}

bool MonitorWatch::Changed(XEvent& event) const {
    const bool randr = randrEvents_ >= 0 && (event.type == randrEvents_ + RRScreenChangeNotify ||
                                             event.type == randrEvents_ + RRNotify);
    if (randr || (event.type == ConfigureNotify && event.xconfigure.window == root_)) {
        XRRUpdateConfiguration(&event);
        return true;
    }
    return event.type == PropertyNotify && event.xproperty.window == root_ &&
           event.xproperty.atom == resources_;
}

}  // namespace x11

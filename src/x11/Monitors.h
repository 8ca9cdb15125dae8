#pragma once
// The monitors of the X screen as RandR 1.5 lists them, their scale, and the events that tell of
// a change to either. Which monitor the bar takes, and where on it, is the core's (core/Monitors.h).
#include <X11/Xlib.h>

#include <vector>

#include "core/Monitors.h"

namespace x11 {

// Xft.dpi / 96 as the root window's RESOURCE_MANAGER holds it now (a desktop that changes its
// scale while the bar runs sets it again); 1 where it is not set. X has one for every monitor.
[[nodiscard]] double ResourceScale(Display* display);

// What RandR 1.5 lists on the root: each monitor's name (its output's, or the one given to
// `xrandr --setmonitor`), area, primary, all at `scale`. None without RandR 1.5: the core then
// takes the one screen at (0, 0).
[[nodiscard]] std::vector<core::monitors::Monitor> ListMonitors(Display* display, double scale);

// Asks the root window for the events that tell of monitors and scale changing: RandR's screen,
// CRTC and output changes, the root's own ConfigureNotify (what a monitor set or deleted by a
// client sends), and its RESOURCE_MANAGER property. Nothing comes while nothing changes.
class MonitorWatch {
public:
    // `rootEvents`: what else the bar asks of the root window, which one client asks for at once.
    MonitorWatch(Display* display, Window root, long rootEvents);

    // Whether the event tells of a change to the monitors or the scale; RandR's own are also
    // given to Xlib, so that the screen's size it keeps follows.
    [[nodiscard]] bool Changed(XEvent& event) const;

private:
    Window root_;
    int randrEvents_ = -1;  // RandR's first event, -1 without RandR 1.5
    Atom resources_;
};

}  // namespace x11

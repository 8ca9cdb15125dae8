#pragma once
// The X11 bar under XWayland, which a Wayland desktop without the layer shell runs it through.
// XWayland knows where the pointer is only while it is over one of XWayland's windows; elsewhere
// its pointer stays where it was last seen, over the bar, and raw motion stops. So there the bar
// learns of the pointer as the Wayland bar does: from motion over, and crossings of, windows of its
// own (core::pointer::Crossings). A window under the bar covers it and its margin ring
// (core::region::Ring pixels left, right and below), all its pixels see-through, and takes the
// pointer where the Wayland bar's surface does (core/InputRegion.h): the margin around the bar's
// pixels while shown, the strip's with its margin while hidden, both while it slides up.
//
// The bar's window is inside that one, not a second top-level window: XWayland gives each top-level
// window a surface of its whole box, which the compositor stacks as it likes (sway by the order they
// were mapped in), and it tells of the pointer leaving for another program only if the window its
// own pointer is in is the surface's or one inside it. Two overlapping ones, and the pointer could be
// in one's surface and the other's window, so that its leaving was never told: on the bar with the
// margin's surface over it, or on a see-through pixel of the bar, with the bar's surface over the
// margin. As one window, the bar's see-through pixels show through too: a top-level's shape is not
// passed on, its cut pixels showed black.
//
// What a click on the ring reaches is XWayland's to say: it gives the compositor no input region
// for its windows (22.1 under sway 1.7 does not), so the pointer over a window's whole box is
// XWayland's, which passes a press outside the input shapes on to the X window beneath, if there
// is one, and never to a Wayland one. On the input shape of the window under the bar, which asks
// for no presses, a press reaches nothing, as one on the Wayland bar's ring reaches the bar alone.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

#include "core/AutoHide.h"
#include "core/Compose.h"
#include "core/InputRegion.h"
#include "core/PointerTrack.h"
#include "core/Scale.h"
#include "x11/Owned_x11.h"

namespace x11 {

// Whether the X server is XWayland: its XWAYLAND extension (XWayland 23.1 and later), else the
// names XWayland gives its input devices ("xwayland-pointer:13", 22.1 among them), which the X
// tools read too: no library beyond XInput, which the bar has already.
[[nodiscard]] bool IsXWayland(Display* display);

// The bar's solid screen pixels at its scale: not magenta (`alphaFloor` 0), or of alpha
// `alphaFloor` or more.
[[nodiscard]] core::region::Mask SolidPixels(const core::scale::View& view, unsigned alphaFloor);

class XWaylandPointer {
public:
    // The events the bar's own window asks for besides its own: the pointer's motion over it.
    static constexpr long kBarEvents = PointerMotionMask | EnterWindowMask | LeaveWindowMask;

    // Without a 32-bit visual there is no window under the bar: the pointer is followed over the
    // bar's own pixels alone.
    XWaylandPointer(Display* display, Window root);

    // The bar's place, size and solid pixels, and its margin, from now on (again after a load):
    // the window under it is made the first time, and later moved and sized.
    void Measure(const core::autohide::Geometry& geometry, const core::region::Mask& solid, int handle);
    // Maps the window under the bar, or raises it above the others, the bar with it.
    void Raise();
    // The window under the bar, None without one; the bar's window goes inside it, at (Ring(), 0).
    [[nodiscard]] Window Under() const noexcept { return window_.get(); }
    [[nodiscard]] int Ring() const noexcept { return ring_; }
    // Where the bar's top is (pixels) and which region its slide state asks for.
    void Follow(int top, const core::autohide::State& state);
    // Whether the event tells of the pointer over the bar's window `bar` or the one under it; it
    // is followed.
    bool Take(const XEvent& event, Window bar);
    // The screen pixel the pointer is on, core::pointer::kAway unless seen over the bar or its margin.
    [[nodiscard]] core::pointer::Point Pointer() const noexcept { return crossings_.Screen(); }

private:
    void SetShape(core::region::Use use);

    Display* display_;
    Window root_;
    XVisualInfo argb_{};      // the 32-bit TrueColor visual, when argb_.visual is set
    OwnedColormap colormap_;  // declared first: it goes last
    OwnedWindow window_;
    int left_ = 0, top_ = 0, ring_ = 0;
    std::vector<core::composer::Rect> shown_, hidden_;  // its pixels, the bar at (ring_, 0)
    int hiddenTop_ = 0;                                 // pixels
    int shape_ = -1;                                    // the core::region::Use it has, -1 none yet
    int shapeTop_ = 0;                                  // the top it was made for
    core::pointer::Crossings crossings_;
};

}  // namespace x11

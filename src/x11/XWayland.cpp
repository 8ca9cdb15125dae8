#include "x11/XWayland.h"

#include <X11/extensions/XInput2.h>
#include <X11/extensions/shape.h>

#include <cstring>

#include "core/Twips.h"

namespace x11 {

bool IsXWayland(Display* display) {
    int opcode = 0, event = 0, error = 0;
    if (XQueryExtension(display, "XWAYLAND", &opcode, &event, &error)) return true;
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
    bool found = false;
    for (int i = 0; i < count && !found; ++i)
        found = devices[i].name && std::strncmp(devices[i].name, "xwayland-", 9) == 0;
    if (devices) XIFreeDeviceInfo(devices);
    return found;
}

core::region::Mask SolidPixels(const core::scale::View& view, unsigned alphaFloor) {
    const int width = view.Width(), height = view.Height();
    core::region::Mask mask{width, height, std::vector<bool>(static_cast<std::size_t>(width) * height)};
    if (alphaFloor == 0) {
        const core::composer::Pixels colours = view.Compose(-1);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                mask.solid[static_cast<std::size_t>(y) * width + x] =
                    colours.at(x, y) != core::composer::kSeeThrough;
        return mask;
    }
    const std::vector<std::uint32_t> premultiplied = view.ComposePremultiplied(-1);
    for (std::size_t i = 0; i < premultiplied.size(); ++i)
        mask.solid[i] = premultiplied[i] >> 24 >= alphaFloor;
    return mask;
}

XWaylandPointer::XWaylandPointer(Display* display, Window root) : display_(display), root_(root) {
    if (!XMatchVisualInfo(display_, DefaultScreen(display_), 32, TrueColor, &argb_)) argb_.visual = nullptr;
}

void XWaylandPointer::Measure(const core::autohide::Geometry& g, const core::region::Mask& solid,
                              int handle) {
    ring_ = core::region::Ring(g.padding, g.twipsPerPixelX);
    left_ = g.originX + core::twips::ToPixels(g.left, g.twipsPerPixelX) - ring_;
    shown_ = core::region::Shown(solid, g.padding, g.twipsPerPixelX, g.twipsPerPixelY);
    hidden_ = core::region::Hidden(solid.width, solid.height, handle, g.padding, g.twipsPerPixelX,
                                   g.twipsPerPixelY);
    hiddenTop_ = g.originY + core::twips::ToPixels(g.hiddenTop, g.twipsPerPixelY);
    shape_ = -1;
    if (!argb_.visual) return;
    const auto width = static_cast<unsigned>(solid.width + 2 * ring_);
    const auto height = static_cast<unsigned>(solid.height + ring_);
    if (window_.get()) {  // the bar's window is in it
        XMoveResizeWindow(display_, window_.get(), left_, top_, width, height);
        return;
    }
    colormap_ = OwnedColormap(display_, XCreateColormap(display_, root_, argb_.visual, AllocNone));
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0;  // every pixel see-through: nothing of it ever shows
    attributes.border_pixel = 0;
    attributes.colormap = colormap_.get();
    attributes.event_mask = kBarEvents;  // no presses: on the ring they are not the bar's
    window_ = OwnedWindow(
        display_, XCreateWindow(display_, root_, left_, top_, width, height, 0, 32, InputOutput, argb_.visual,
                                CWOverrideRedirect | CWBackPixel | CWBorderPixel | CWColormap | CWEventMask,
                                &attributes));
    XStoreName(display_, window_.get(), "brivel margin");
}

void XWaylandPointer::Raise() {
    if (window_.get()) XMapRaised(display_, window_.get());
}

void XWaylandPointer::Follow(int top, const core::autohide::State& state) {
    if (!window_.get()) return;
    if (top != top_) XMoveWindow(display_, window_.get(), left_, top_ = top);
    const core::region::Use use = core::region::For(state);
    if (static_cast<int>(use) != shape_ || (use == core::region::Use::Leaving && top_ != shapeTop_))
        SetShape(use);
}

void XWaylandPointer::SetShape(core::region::Use use) {
    const std::vector<core::composer::Rect> rects =
        use == core::region::Use::Shown    ? shown_
        : use == core::region::Use::Hidden ? hidden_
                                           : core::region::Leaving(shown_, hidden_, top_ - hiddenTop_);
    std::vector<XRectangle> shape;
    shape.reserve(rects.size());
    for (const core::composer::Rect& r : rects)
        shape.push_back({static_cast<short>(r.left), static_cast<short>(r.top),
                         static_cast<unsigned short>(r.Width()), static_cast<unsigned short>(r.Height())});
    XShapeCombineRectangles(display_, window_.get(), ShapeInput, 0, 0, shape.data(),
                            static_cast<int>(shape.size()), ShapeSet, Unsorted);
    shape_ = static_cast<int>(use);
    shapeTop_ = top_;
}

bool XWaylandPointer::Take(const XEvent& event, Window bar) {
    const Window window = event.xany.window;
    if (window != bar && (window != window_.get() || !window)) return false;
    switch (event.type) {
        case MotionNotify:
            crossings_.Moved({event.xmotion.x_root, event.xmotion.y_root});
            return true;
        case EnterNotify:
        case LeaveNotify: {
            // The bar's, inside the window under it: that window's own crossings tell of both.
            if (window == bar && window_.get()) return true;
            const XCrossingEvent& c = event.xcrossing;
            // A grab's crossings say nothing of where the pointer went; from or to the bar inside, the
            // pointer is over both still.
            if (c.mode != NotifyNormal || c.detail == NotifyInferior) return false;
            // Between one top-level window and another, not the root: the server had the pointer
            // over a window of its own.
            const bool windowed = c.detail == NotifyNonlinear || c.detail == NotifyNonlinearVirtual;
            if (event.type == LeaveNotify) {
                crossings_.Left(windowed);
            } else {
                crossings_.Entered({c.x_root, c.y_root}, windowed);
            }
            return true;
        }
        default:
            return false;
    }
}

}  // namespace x11

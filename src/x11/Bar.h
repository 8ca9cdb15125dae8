#pragma once
// The bar on X: an override-redirect window at the top of the screen, painted from one composed
// image whose pure magenta pixels are cut out of its shape (neither drawn nor clickable), sliding
// by the auto-hide rules on pointer motion, with the five buttons sending their commands.
//
// An alpha skin is blended by the compositing manager when one runs (a 32-bit ARGB window of
// premultiplied pixels), and drawn opaque, cut to its pixels of alpha 128 or more, when none does;
// the bar follows a compositor that starts or stops, making its window again on the other visual.
//
// Under XWayland, which knows the pointer only over its own windows, the bar follows it from its
// own windows' motion and crossings, one of them a see-through window under it over its margin
// (x11/XWayland.h); on any other X server nothing of that is there.
//
// A skin or settings loaded again while it runs is taken whole: the window is made again with the
// new size, place, pictures and shape, and the slide state is carried onto the new geometry. So is
// a new place: the monitors RandR lists (x11/Monitors.h) and the scale Xft.dpi gives are followed
// as they change, and the bar placed on them again (core::monitors::Place).
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <optional>
#include <vector>

#include "core/BarController.h"
#include "core/Monitors.h"
#include "core/Scale.h"
#include "mpris/Remote.h"
#include "posix/EventLoop.h"
#include "posix/Startup.h"
#include "x11/Monitors.h"
#include "x11/Owned_x11.h"
#include "x11/XWayland.h"

namespace x11 {

class Bar {
public:
    // Its X connection and its slide timer are registered with the loop, which must outlive it.
    Bar(Display* display, posix::Setup setup, mpris::Remote& remote, posix::EventLoop& loop);
    Bar(const Bar&) = delete;
    Bar& operator=(const Bar&) = delete;

    // Shows the bar and runs the loop until the double-click on its background; the exit status.
    int Run();

    // From now on the bar is this setup's, shown at once; what a load again gives.
    void Reload(posix::Setup next);

private:
    struct Region {
        int left, top, right, bottom;
    };
    // How the window's pixels are made.
    enum class Paint {
        kColourKey,  // the colours, magenta cut out of the shape
        kOpaque,     // an alpha skin's straight colours, cut to alpha 128 or more
        kBlended,    // an alpha skin's premultiplied pixels for the compositor, alpha 0 cut out
    };
    // The window and what paints it, all on one visual.
    struct Surface {
        Visual* visual = nullptr;
        int depth = 0;
        OwnedColormap colormap;  // a 32-bit window's own; declared first, so it goes last
        OwnedWindow window;
        OwnedPixmap picture;
        OwnedGc gc;
    };
    // The window's place and size in pixels, from the placement and the slide state.
    void Measure();
    // The bar placed on the monitors as they are listed now.
    [[nodiscard]] core::monitors::Placement Place() const;
    // The monitors and the scale listed again; the bar placed on them anew if that moves it.
    void FollowMonitors();
    // From now on the bar is placed so, its window made again there, its slide state carried over.
    void Replace(const core::monitors::Placement& placement);
    [[nodiscard]] const core::autohide::Geometry& Placed() const noexcept { return placement_.geometry; }
    // The paint the skin takes on the screen as it is now; for an alpha skin, the compositor is
    // watched from then on.
    [[nodiscard]] Paint PaintFor();
    [[nodiscard]] Surface MakeSurface(bool argb);
    // The window's pixels at its scale, with the held button's frame: the one that is filled.
    struct Composed {
        core::composer::Pixels colours;            // a colour-key skin's
        std::vector<std::uint32_t> premultiplied;  // an alpha skin's
    };
    [[nodiscard]] Composed Compose() const;
    // The region of the window drawn from its composition, made for it or given.
    void Draw(const Region& region, bool whole);
    void Draw(const Region& region, bool whole, const Composed& composed);
    // An alpha skin's paint for the screen as it is now: blended while a compositor runs.
    void FollowCompositor();
    // The compositor's selection owner, or None; its window's destruction is watched.
    Window CompositorOwner();
    // The window made again for another paint or another skin, where the bar is now.
    void Remake(Paint paint);
    // The events Xlib has read so far.
    void HandleEvents();
    // Pointer motion and crossings say only that the pointer moved: where to comes from here.
    void LookAtPointer();
    // The controller's effects; `time` is the event's, for the pointer's grab. True when the bar ends.
    bool Apply(const core::control::Effects& effects, Time time = CurrentTime);
    // The boxes of buttons `before` and `held` drawn again, with `held` held.
    void DrawFrame(int before, int held);
    [[nodiscard]] int TopPixels() const noexcept;
    // Under XWayland, the window under the bar made again for its size, place and pixels.
    void MeasureXWayland();
    // The window the bar's goes into: the one under it when there is one, else the root.
    [[nodiscard]] Window Parent() const noexcept;

    Display* display_;
    Window root_;
    posix::Setup setup_;
    mpris::Remote& remote_;
    posix::EventLoop& loop_;
    // Asked for first: a change between the first listing and the watch would go unseen.
    MonitorWatch monitorWatch_;
    std::vector<core::monitors::Monitor> monitors_;
    core::monitors::Placement placement_;
    core::control::Controller control_;
    std::optional<core::scale::View> view_;  // the skin at the placement's scale, in screen pixels
    int left_ = 0;                           // pixels
    int width_ = 0;
    int height_ = 0;
    int shownTop_ = 0;  // where the window is, pixels
    int inputOpcode_ = 0;
    Paint paint_ = Paint::kColourKey;
    XVisualInfo argb_{};               // a 32-bit TrueColor visual, when argb_.visual is set
    Atom compositorSelection_ = None;  // _NET_WM_CM_S<screen>
    Atom manager_ = None;
    Window compositor_ = None;  // the owner whose window is watched
    // Under XWayland alone: the pointer learnt from crossings. Declared before the bar's window,
    // which may be inside its window: the bar's goes first.
    std::optional<XWaylandPointer> xwayland_;
    Surface surface_;
    posix::EventLoop::Watch connection_;
    posix::EventLoop::Timer slide_;
    posix::EventLoop::Timer dwell_;  // armed while the pointer rests on a strip at a shared edge
};

}  // namespace x11

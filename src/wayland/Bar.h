#pragma once
// The bar on a Wayland compositor with wlr-layer-shell: a layer surface on the top layer,
// anchored to the output's top and left edges, that slides by its top margin, painted from one
// shared-memory buffer of premultiplied pixels, with the five buttons sending their commands.
//
// The surface, which the tests find the bar by:
//   R      = floor(padding twips / twips per pixel) + 1, at least 1, at most core::region::kMaxRing: the
//            last pixel the near test (or the top row's rule) takes past the bar's edge
//            (core::region::Ring; 15 twips a pixel here, see ScreenTwips)
//   width  = the bar's width + 2 R, height = the bar's height + R
//   left margin = the bar's x in pixels - R; top margin = the bar's top (the surface's top is
//            always the bar's top: from handle - height hidden to 0 shown)
//   the bar's pixels at (R, 0) in it; the ring around them, left, right and below, see-through.
// The ring is there because a client hears of the pointer only over its surface: its input region
// is the bar's solid pixels and what is near them by the hover margin while the bar is shown (and
// from the moment it starts down), the strip (the bar's bottom handle rows, full width) and what is
// near it while it is hidden, and both while it slides up, the strip's where it will be once hidden
// (core/InputRegion.h).
//
// A skin or settings loaded again while it runs is taken on the same surface: new size, margins,
// region and buffer, and the slide state carried onto the new geometry.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/BarController.h"
#include "core/InputRegion.h"
#include "core/PointerTrack.h"
#include "mpris/Remote.h"
#include "posix/EventLoop.h"
#include "posix/Startup.h"
#include "wayland/Connection.h"
#include "wayland/ShmBuffer.h"

namespace wayland {

class Bar {
public:
    // Its connection's descriptor and its slide timer are registered with the loop, which must
    // outlive it, as the connection must.
    Bar(Connection& connection, posix::Setup setup, mpris::Remote& remote, posix::EventLoop& loop);
    ~Bar() { connection_.FollowSeat(nullptr, nullptr); }  // the seat's news go nowhere from now on
    Bar(const Bar&) = delete;
    Bar& operator=(const Bar&) = delete;

    // Shows the bar and runs the loop until the double-click on its background, or until the
    // compositor closes the surface; the exit status.
    int Run();

    // From now on the bar is this setup's, shown at once; what a load again gives.
    void Reload(posix::Setup next);

private:
    // The bar's sizes in pixels, from the setup; its regions follow from MakeRegions.
    void Measure();
    // The input regions, from the whole picture `painted` if given (else composed again).
    void MakeRegions(const ShmBuffer* painted);
    [[nodiscard]] int TopPixels() const noexcept;
    [[nodiscard]] core::pointer::Point Origin() const noexcept { return {left_ - ring_, top_}; }
    // Whether the bar's pixel shows (alpha above 0), with the button `held` pressed (-1: none).
    [[nodiscard]] bool Solid(int held, int x, int y) const;
    // Whether the slide state asks for another region than the surface has (core::region::For).
    [[nodiscard]] bool RegionChanged() const noexcept;
    // The whole bar into a buffer of the surface's size, then committed with what else changed.
    void DrawWhole();
    ShmBuffer& PaintWhole();
    // Only `box` (bar pixels) drawn again: into the buffer shown if the compositor has let it go,
    // else into a copy of it.
    void DrawBox(const core::composer::Rect& box);
    void Paint(ShmBuffer& buffer, const core::composer::Rect& box) const;
    void Show(ShmBuffer& buffer, const core::composer::Rect& damage);
    // The buffer to draw into now, holding what the surface shows (its ring see-through).
    ShmBuffer& Target();
    // The margins and input region as the slide state says, into the next commit.
    void Place();
    void SetRegion(core::region::Use use);

    // The connection: read and dispatch, send, and report a compositor gone.
    void OnConnection(short revents);
    [[nodiscard]] bool Queued();
    void Flush();
    [[noreturn]] void Lost();
    // Runs an event's handling; a fatal error is kept for OnConnection to throw once libwayland
    // has returned (an exception must not cross its frames).
    template <typename F>
    void Guard(F&& handle) noexcept;

    void Apply(const core::control::Effects& effects);
    void LookAtPointer();
    // A press of X's button `button` where the pointer is now.
    void Press(unsigned button, std::uint32_t time);
    // The boxes of buttons `before` and `held` drawn again, with `held` held.
    void DrawFrame(int before, int held);

    // The compositor's events.
    static void Configure(void* data, zwlr_layer_surface_v1* surface, uint32_t serial, uint32_t width,
                          uint32_t height) noexcept;
    static void Closed(void* data, zwlr_layer_surface_v1* surface) noexcept;
    static void Capabilities(void* data, wl_seat* seat, uint32_t capabilities) noexcept;
    static void Enter(void* data, wl_pointer* pointer, uint32_t serial, wl_surface* surface, wl_fixed_t x,
                      wl_fixed_t y) noexcept;
    static void Leave(void* data, wl_pointer* pointer, uint32_t serial, wl_surface* surface) noexcept;
    static void Motion(void* data, wl_pointer* pointer, uint32_t time, wl_fixed_t x, wl_fixed_t y) noexcept;
    static void Button(void* data, wl_pointer* pointer, uint32_t serial, uint32_t time, uint32_t button,
                       uint32_t state) noexcept;
    static void Axis(void* data, wl_pointer* pointer, uint32_t time, uint32_t axis,
                     wl_fixed_t value) noexcept;
    static void FirstLook(void* data, wl_callback* callback, uint32_t) noexcept;

    Connection& connection_;
    wl_display* display_;
    posix::Setup setup_;
    mpris::Remote& remote_;
    posix::EventLoop& loop_;
    core::control::Controller control_;
    int left_ = 0;  // the bar's left edge on the screen, pixels
    int width_ = 0, height_ = 0;
    int ring_ = 0;
    int top_ = 0;  // the top margin the surface has, or has on its way
    std::vector<core::composer::Rect> shownRegion_, hiddenRegion_;  // surface pixels
    bool regionsMade_ = false;

    Owned<wl_surface> surface_;
    Owned<zwlr_layer_surface_v1> layer_;
    bool configured_ = false;
    bool wholeWaits_ = false;  // a whole picture waits for the compositor's configure of a new size
    bool painted_ = false;     // current_ holds the whole picture, painted before it could be shown
    int regionUsed_ = -1;      // the core::region::Use the surface has, -1 none yet
    int regionTop_ = 0;        // the top margin it was made for
    bool marginChanged_ = false;
    std::unique_ptr<ShmBuffer> current_;             // what the surface shows
    std::vector<std::unique_ptr<ShmBuffer>> spent_;  // shown before, freed once the compositor lets go
    Owned<wl_callback> firstLook_;

    Owned<wl_pointer> pointer_;
    core::pointer::Track track_;
    bool moved_ = false;  // the pointer moved in the events being dispatched

    posix::EventLoop::Watch watch_;
    bool waitsToWrite_ = false;  // the socket was full: the watch waits for room too
    posix::EventLoop::Timer slide_;
    std::optional<std::string> failure_;  // a fatal error met while libwayland dispatched
};

}  // namespace wayland

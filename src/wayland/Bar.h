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
//
// Its output: the one core::monitors::Place chooses among the compositor's outputs, in logical
// pixels (the layer shell's and the pointer's), the first announced standing for the primary,
// which Wayland has not. The surface is made on that output, its margins counted from the output's
// left and top. When the outputs change (one added, gone, moved, rescaled) the bar is placed again:
// on another output it is a new surface there; when the compositor closes the surface (its output
// went), a new one on the first of the others; with no output left it waits for one, hidden.
//
// Its scale: the logical size is the skin's times the placed geometry's scale (1 with
// scale=auto, the fixed scale over the output's otherwise), and the buffer holds the output's
// device pixels: a whole output scale as the buffer scale; a fractional one with a buffer of the
// exact device size and a viewport of the logical size, so that the compositor puts each pixel
// on one of the output's (wp_fractional_scale_v1's scale where offered, else the output's mode
// over its logical size). Its pixels there are core::scale::View's: blocks of the skin's pixels or
// its @2x pictures, taken down by area average at a fractional scale; at 1 the composer's own.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/BarController.h"
#include "core/InputRegion.h"
#include "core/Monitors.h"
#include "core/PointerTrack.h"
#include "core/Scale.h"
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
    // The bar's sizes in logical pixels, from the placed geometry; its regions follow from MakeRegions.
    void Measure();
    // The outputs changed, or the surface was closed, or the setup `reloaded`: the bar on the
    // output the settings choose, taken there again if anything of its place changed.
    void Replace(bool reloaded);
    // The bar taken onto the placed `geometry`, on a new surface if `anew`, the slide carried over.
    void Retake(const core::autohide::Geometry& geometry, bool anew);
    // The surface and its layer surface on output_, configured as the bar's; and their end.
    void MakeSurface();
    void DropSurface();
    // Device pixels per logical pixel of the buffer, and whether a viewport takes it to size.
    [[nodiscard]] double SurfaceScale() const noexcept;
    [[nodiscard]] bool Viewported() const noexcept;
    [[nodiscard]] int DeviceRing() const noexcept;
    [[nodiscard]] core::composer::Rect DeviceBox(const core::composer::Rect& skinBox) const noexcept;
    // The input regions, from the whole picture `painted` if given (else composed again).
    void MakeRegions(const ShmBuffer* painted);
    [[nodiscard]] int TopPixels() const noexcept;
    // The surface's top-left corner on the desktop (logical pixels).
    [[nodiscard]] core::pointer::Point Origin() const noexcept {
        const core::autohide::Geometry& g = control_.Bar();
        return {g.originX + left_ - ring_, g.originY + top_};
    }
    // Whether the bar's skin pixel shows (alpha above 0), with the button `held` pressed (-1: none).
    [[nodiscard]] bool Solid(int held, int x, int y) const;
    // Whether the slide state asks for another region than the surface has (core::region::For).
    [[nodiscard]] bool RegionChanged() const noexcept;
    // The whole bar into a buffer of the surface's size, then committed with what else changed.
    void DrawWhole();
    ShmBuffer& PaintWhole();
    // Only `box` (skin pixels) drawn again: into the buffer shown if the compositor has let it go,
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
    static void OutputsChanged(void* data) noexcept;
    static void PreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale) noexcept;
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
    int left_ = 0;                // the bar's left edge on its output, logical pixels
    int width_ = 0, height_ = 0;  // logical pixels
    int ring_ = 0;
    // The bar's device pixels where one skin pixel is not one of them (core::scale: blocks or the
    // @2x set, reduced by area average at a fractional factor); none at 1, drawn by the composer.
    std::optional<core::scale::View> view_;
    int top_ = 0;  // the top margin the surface has, or has on its way
    std::vector<core::composer::Rect> shownRegion_, hiddenRegion_;  // surface pixels
    bool regionsMade_ = false;

    bool placed_ = false;           // the bar has had a place (an output) once
    wl_output* output_ = nullptr;   // the output the surface is on, null while there is none
    wl_output* refused_ = nullptr;  // the one whose surface the compositor closed, until outputs change
    double outputScale_ = 1;        // device pixels per logical pixel there
    double preferred_ = 0;          // wp_fractional_scale_v1's word for the surface, 0 none yet

    Owned<wl_surface> surface_;
    Owned<zwlr_layer_surface_v1> layer_;
    Owned<wp_viewport> viewport_;
    Owned<wp_fractional_scale_v1> fractional_;
    bool configured_ = false;
    bool wholeWaits_ = false;  // a whole picture waits for the compositor's configure of a new size
    bool painted_ = false;     // current_ holds the whole picture, painted before it could be shown
    int regionUsed_ = -1;      // the core::region::Use the surface has, -1 none yet
    int regionTop_ = 0;        // the top margin it was made for
    bool marginChanged_ = false;
    int bufferScale_ = 1;                            // the buffer scale the surface has
    std::pair<int, int> destination_{-1, -1};        // its viewport's destination, -1 none
    std::unique_ptr<ShmBuffer> current_;             // what the surface shows
    std::vector<std::unique_ptr<ShmBuffer>> spent_;  // shown before, freed once the compositor lets go
    Owned<wl_callback> firstLook_;

    Owned<wl_pointer> pointer_;
    core::pointer::Track track_;
    bool moved_ = false;  // the pointer moved in the events being dispatched

    posix::EventLoop::Watch watch_;
    bool waitsToWrite_ = false;  // the socket was full: the watch waits for room too
    posix::EventLoop::Timer slide_;
    posix::EventLoop::Timer dwell_;       // the rest on a strip below another output, armed by the controller
    std::optional<std::string> failure_;  // a fatal error met while libwayland dispatched
};

}  // namespace wayland

#include "wayland/Bar.h"

#include <linux/input-event-codes.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/InputRegion.h"
#include "core/Scale.h"
#include "core/Twips.h"
#include "posix/Fatal.h"
#include "posix/SlideTimer.h"

namespace wayland {

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

// X's numbers for the buttons that press (1 left, 2 middle, 3 right), 0 for any other: the double
// click and the buttons' rules are told in those. The wheel comes as axis events, never here.
unsigned XButton(std::uint32_t code) noexcept {
    switch (code) {
        case BTN_LEFT:
            return 1;
        case BTN_MIDDLE:
            return 2;
        case BTN_RIGHT:
            return 3;
        default:
            return 0;
    }
}

std::string DisplayName() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return name ? name : "";
}

// The pointer's events that the bar does not use.
void Frame(void*, wl_pointer*) noexcept {}
void AxisSource(void*, wl_pointer*, uint32_t) noexcept {}
void AxisStop(void*, wl_pointer*, uint32_t, uint32_t) noexcept {}
void AxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) noexcept {}
void AxisValue120(void*, wl_pointer*, uint32_t, int32_t) noexcept {}

}  // namespace

Bar::Bar(Connection& connection, posix::Setup setup, mpris::Remote& remote, posix::EventLoop& loop)
    : connection_(connection),
      display_(connection.Display()),
      setup_(std::move(setup)),
      remote_(remote),
      loop_(loop),
      control_(setup_.geometry) {
    connection_.FollowSeat(&Bar::Capabilities, this);
    connection_.Screens().Follow(&Bar::OutputsChanged, this);

    // libwayland reads events into its queue itself while a roundtrip waits, where poll() cannot
    // see them; and requests wait in its buffer until flushed. So before every wait the loop asks
    // Queued(), which flushes and says whether events wait in the queue; it dispatches nothing
    // (handlers change the loop's sources: the slide timer). The check is prepare_read and, if
    // it succeeds, cancel_read at once: a read is never left prepared across a turn, since a second
    // prepare without a read or a cancel would make read_events wait for itself for ever. The read
    // proper is in OnConnection, after poll() has said there is input: one thread, nothing else
    // reads the socket, so prepare + read there cannot miss events, and read_events does not block.
    const int fd = wl_display_get_fd(display_);
    watch_ = posix::EventLoop::Watch(
        loop_, fd, POLLIN, [this](short revents) { OnConnection(revents); }, [this] { return Queued(); });
    // However many intervals have passed, one step: a late timer is late, it does not jump.
    slide_ = posix::EventLoop::Timer(loop_, [this] { Apply(control_.Tick()); });
    dwell_ = posix::EventLoop::Timer(loop_, [this] { Apply(control_.Waited()); });
    Replace(false);
}

void Bar::MakeSurface() {
    surface_.reset(wl_compositor_create_surface(connection_.Compositor()));
    // On the output chosen, never the compositor's choice (the focused one, on sway).
    layer_.reset(zwlr_layer_shell_v1_get_layer_surface(connection_.LayerShell(), surface_.get(), output_,
                                                       ZWLR_LAYER_SHELL_V1_LAYER_TOP, "brivel"));
    static constexpr zwlr_layer_surface_v1_listener kLayer{&Bar::Configure, &Bar::Closed};
    zwlr_layer_surface_v1_add_listener(layer_.get(), &kLayer, this);
    if (connection_.FractionalScale()) {
        fractional_.reset(wp_fractional_scale_manager_v1_get_fractional_scale(connection_.FractionalScale(),
                                                                              surface_.get()));
        static constexpr wp_fractional_scale_v1_listener kScale{&Bar::PreferredScale};
        wp_fractional_scale_v1_add_listener(fractional_.get(), &kScale, this);
    }
    if (connection_.Viewporter())
        viewport_.reset(wp_viewporter_get_viewport(connection_.Viewporter(), surface_.get()));
    zwlr_layer_surface_v1_set_anchor(layer_.get(),
                                     ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
    // -1: the bar is not moved for other surfaces' exclusive zones (a panel's at the top): its place
    // is the screen's very edge, where the pointer finds its strip, and it sits over the panel as
    // the X11 bar sits over everything. 0 would push it below the panel, away from the edge.
    zwlr_layer_surface_v1_set_exclusive_zone(layer_.get(), -1);
    // The bar takes no keys: the focus stays where it is.
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer_.get(), 0);
    zwlr_layer_surface_v1_set_size(layer_.get(), static_cast<uint32_t>(width_ + 2 * ring_),
                                   static_cast<uint32_t>(height_ + ring_));
    configured_ = false;
    wholeWaits_ = false;
    regionUsed_ = -1;
    bufferScale_ = 1;
    destination_ = {-1, -1};
    marginChanged_ = true;
    Place();
}

void Bar::DropSurface() {
    viewport_.reset();
    fractional_.reset();
    layer_.reset();
    surface_.reset();
    preferred_ = 0;
    configured_ = false;
    wholeWaits_ = false;
    painted_ = false;
    firstLook_.reset();
    // The compositor lets the buffers of a surface gone go: they wait among the spent ones.
    if (current_) spent_.push_back(std::move(current_));
    track_.Left();
}

double Bar::SurfaceScale() const noexcept {
    const double s = outputScale_;
    if (std::abs(s - std::round(s)) < 1e-6 || connection_.Viewporter()) return s > 0 ? s : 1;
    // No viewport for a fractional scale: the next whole scale, which the compositor takes down.
    return std::ceil(s);
}

bool Bar::Viewported() const noexcept {
    const double s = SurfaceScale();
    return viewport_ && std::abs(s - std::round(s)) >= 1e-6;
}

int Bar::DeviceRing() const noexcept { return static_cast<int>(std::lround(ring_ * SurfaceScale())); }

core::composer::Rect Bar::DeviceBox(const core::composer::Rect& box) const noexcept {
    const double d = control_.Bar().scale * SurfaceScale();
    return {static_cast<int>(std::floor(box.left * d)), static_cast<int>(std::floor(box.top * d)),
            static_cast<int>(std::ceil(box.right * d)), static_cast<int>(std::ceil(box.bottom * d))};
}

void Bar::Measure() {
    const core::autohide::Geometry& g = control_.Bar();
    left_ = core::twips::ToPixels(g.left, g.twipsPerPixelX);
    width_ = static_cast<int>(std::lround(setup_.skin.background->width * g.scale));
    height_ = static_cast<int>(std::lround(setup_.skin.background->height * g.scale));
    ring_ = core::region::Ring(g.padding, g.twipsPerPixelX);
    const double s = SurfaceScale(), factor = g.scale * s;  // device pixels per skin pixel
    view_.reset();
    if (std::abs(factor - 1) > core::scale::kTolerance) {
        // The buffer less its ring: the device pixels the bar covers.
        const int ring = DeviceRing();
        view_.emplace(setup_.skin, factor, static_cast<int>(std::lround((width_ + 2 * ring_) * s)) - 2 * ring,
                      static_cast<int>(std::lround((height_ + ring_) * s)) - ring);
    }
    top_ = TopPixels();
    shownRegion_.clear();
    hiddenRegion_.clear();
    regionsMade_ = false;
    regionUsed_ = -1;
}

void Bar::MakeRegions(const ShmBuffer* painted) {
    const core::autohide::Geometry& g = control_.Bar();
    core::region::Mask mask{width_, height_, std::vector<bool>(static_cast<std::size_t>(width_) * height_)};
    // A whole picture with no button held has the solid pixels in its alpha: not composed twice.
    const bool oneToOne = g.scale == 1 && SurfaceScale() == 1;
    const bool fromPicture = painted && control_.Held() < 0 && oneToOne;
    const int skinWidth = setup_.skin.background->width, skinHeight = setup_.skin.background->height;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            mask.solid[static_cast<std::size_t>(y) * width_ + x] =
                fromPicture
                    ? painted->Pixels()[static_cast<std::size_t>(y) * painted->Width() + ring_ + x] >> 24 != 0
                    : Solid(-1, std::min(skinWidth - 1, static_cast<int>(x / g.scale)),
                            std::min(skinHeight - 1, static_cast<int>(y / g.scale)));
    shownRegion_ = core::region::Shown(mask, g.padding, g.twipsPerPixelX, g.twipsPerPixelY);
    const int handle = height_ + core::twips::ToPixels(g.hiddenTop, g.twipsPerPixelY);
    hiddenRegion_ =
        core::region::Hidden(width_, height_, handle, g.padding, g.twipsPerPixelX, g.twipsPerPixelY);
    regionsMade_ = true;
}

int Bar::TopPixels() const noexcept {
    return core::twips::ToPixels(control_.State().top, control_.Bar().twipsPerPixelY);
}

bool Bar::Solid(int held, int x, int y) const {
    if (setup_.skin.AlphaSkin()) return core::composer::PremultipliedAt(setup_.skin, held, x, y) >> 24 != 0;
    return core::composer::PixelAt(setup_.skin, held, x, y) != core::composer::kSeeThrough;
}

// -- drawing ---------------------------------------------------------------------------------------

void Bar::Paint(ShmBuffer& buffer, const core::composer::Rect& skinBox) const {
    std::uint32_t* pixels = buffer.Pixels();
    const int stride = buffer.Width();
    const bool alpha = setup_.skin.AlphaSkin();
    const int held = control_.Held();
    const int ring = DeviceRing();
    const double d = control_.Bar().scale * SurfaceScale();  // device pixels per skin pixel
    const int skinWidth = setup_.skin.background->width, skinHeight = setup_.skin.background->height;
    core::composer::Rect box = DeviceBox(skinBox);
    box.right = std::min(box.right, buffer.Width() - ring);
    box.bottom = std::min(box.bottom, buffer.Height());
    if (view_) {
        // The whole bar at its factor, of which the box is taken: a device pixel of a reduction
        // mixes skin pixels beyond any box of them.
        box.right = std::min(box.right, view_->Width());
        box.bottom = std::min(box.bottom, view_->Height());
        const auto copy = [&](auto pixel) {
            for (int y = box.top; y < box.bottom; ++y) {
                std::uint32_t* row = pixels + static_cast<std::size_t>(y) * stride + ring;
                for (int x = box.left; x < box.right; ++x)
                    row[x] = pixel(static_cast<std::size_t>(y) * view_->Width() + x);
            }
        };
        if (alpha) {
            const std::vector<std::uint32_t> premultiplied = view_->ComposePremultiplied(held);
            copy([&](std::size_t i) { return premultiplied[i]; });
        } else {
            const core::composer::Pixels composed = view_->Compose(held);
            copy([&](std::size_t i) {
                const core::composer::Rgb c = composed.rgb[i];
                return c == core::composer::kSeeThrough ? 0 : kOpaque | c.r << 16 | c.g << 8 | c.b;
            });
        }
        return;
    }
    for (int y = box.top; y < box.bottom; ++y) {
        std::uint32_t* row = pixels + static_cast<std::size_t>(y) * stride + ring;
        const int sy = std::min(skinHeight - 1, static_cast<int>(y / d));
        for (int x = box.left; x < box.right; ++x) {
            const int sx = std::min(skinWidth - 1, static_cast<int>(x / d));
            if (alpha) {
                // The compositor blends premultiplied pixels, as the composer gives them.
                row[x] = core::composer::PremultipliedAt(setup_.skin, held, sx, sy);
            } else {
                const core::composer::Rgb c = core::composer::PixelAt(setup_.skin, held, sx, sy);
                row[x] = c == core::composer::kSeeThrough ? 0 : kOpaque | c.r << 16 | c.g << 8 | c.b;
            }
        }
    }
}

ShmBuffer& Bar::Target() {
    const double s = SurfaceScale();
    const int width = static_cast<int>(std::lround((width_ + 2 * ring_) * s));
    const int height = static_cast<int>(std::lround((height_ + ring_) * s));
    const bool fits = current_ && current_->Width() == width && current_->Height() == height;
    if (fits && !current_->Busy()) return *current_;
    // The compositor still reads the one shown (or it is another size): a new one, which takes
    // over; the old one goes once it is let go. At rest there is one.
    auto next = std::make_unique<ShmBuffer>(connection_.Shm(), width, height);
    if (fits) {
        std::memcpy(next->Pixels(), current_->Pixels(), static_cast<std::size_t>(width) * height * 4);
    }
    if (current_) spent_.push_back(std::move(current_));
    current_ = std::move(next);
    return *current_;
}

void Bar::Show(ShmBuffer& buffer, const core::composer::Rect& damage) {
    wl_surface_attach(surface_.get(), buffer.Buffer(), 0, 0);
    // Said only when it changes: at scale 1 the requests are what they were before scales.
    const int bufferScale = Viewported() ? 1 : static_cast<int>(std::lround(SurfaceScale()));
    if (bufferScale != bufferScale_) wl_surface_set_buffer_scale(surface_.get(), bufferScale);
    bufferScale_ = bufferScale;
    const std::pair<int, int> destination =
        Viewported() ? std::pair{width_ + 2 * ring_, height_ + ring_} : std::pair{-1, -1};
    if (viewport_ && destination != destination_)
        wp_viewport_set_destination(viewport_.get(), destination.first, destination.second);
    destination_ = destination;
    wl_surface_damage_buffer(surface_.get(), damage.left, damage.top, damage.Width(), damage.Height());
    buffer.Attached();
    Place();
}

ShmBuffer& Bar::PaintWhole() {
    ShmBuffer& buffer = Target();
    // The ring see-through, wherever the bar was in a buffer used before.
    std::memset(buffer.Pixels(), 0, static_cast<std::size_t>(buffer.Width()) * buffer.Height() * 4);
    Paint(buffer, {0, 0, setup_.skin.background->width, setup_.skin.background->height});
    return buffer;
}

void Bar::DrawWhole() {
    ShmBuffer& buffer = painted_ ? *current_ : PaintWhole();
    painted_ = false;
    Show(buffer, {0, 0, buffer.Width(), buffer.Height()});
}

void Bar::DrawBox(const core::composer::Rect& box) {
    if (!configured_ || wholeWaits_) return;  // the whole picture to come has it
    ShmBuffer& buffer = Target();
    Paint(buffer, box);
    const core::composer::Rect device = DeviceBox(box);
    const int ring = DeviceRing();
    Show(buffer, {device.left + ring, device.top, device.right + ring, device.bottom});
}

void Bar::SetRegion(core::region::Use use) {
    const core::autohide::Geometry& g = control_.Bar();
    const std::vector<core::composer::Rect> rects =
        use == core::region::Use::Shown ? shownRegion_
        : use == core::region::Use::Hidden
            ? hiddenRegion_
            : core::region::Leaving(shownRegion_, hiddenRegion_,
                                    top_ - core::twips::ToPixels(g.hiddenTop, g.twipsPerPixelY));
    const Owned<wl_region> region(wl_compositor_create_region(connection_.Compositor()));
    for (const core::composer::Rect& r : rects)
        wl_region_add(region.get(), r.left, r.top, r.Width(), r.Height());
    wl_surface_set_input_region(surface_.get(), region.get());
    regionUsed_ = static_cast<int>(use);
    regionTop_ = top_;
}

bool Bar::RegionChanged() const noexcept {
    // A slide up's region follows the bar: the strip's part of it stays where the strip will be.
    const core::region::Use use = core::region::For(control_.State());
    return static_cast<int>(use) != regionUsed_ || (use == core::region::Use::Leaving && top_ != regionTop_);
}

void Bar::Place() {
    if (!surface_) return;  // no output to show on: placed once one comes
    // Before the first picture the surface takes no pointer anyway: its regions come with it.
    if (regionsMade_ && RegionChanged()) SetRegion(core::region::For(control_.State()));
    if (marginChanged_) {
        zwlr_layer_surface_v1_set_margin(layer_.get(), top_, 0, 0, left_ - ring_);
        marginChanged_ = false;
    }
    wl_surface_commit(surface_.get());
}

void Bar::DrawFrame(int before, int held) {
    for (const core::composer::Rect& box : core::composer::HeldChanged(setup_.skin, before, held))
        DrawBox(box);
}

// -- the connection --------------------------------------------------------------------------------

template <typename F>
void Bar::Guard(F&& handle) noexcept {
    if (failure_) return;  // the rest of this dispatch is moot: the bar ends
    try {
        handle();
    } catch (const posix::Fatal& error) {
        failure_ = error.what();
    } catch (const std::exception& error) {
        failure_ = error.what();
    }
}

void Bar::Lost() {
    const int error = wl_display_get_error(display_);
    std::string why = std::strerror(error ? error : EPIPE);
    if (error == EPROTO) {
        const wl_interface* interface = nullptr;
        uint32_t id = 0;
        const uint32_t code = wl_display_get_protocol_error(display_, &interface, &id);
        why =
            "a protocol error " + std::to_string(code) + " on " + (interface ? interface->name : "an object");
    }
    throw posix::Fatal("The connection to the Wayland compositor at WAYLAND_DISPLAY \"" + DisplayName() +
                       "\" is lost (" + why + ").");
}

bool Bar::Queued() {
    if (wl_display_prepare_read(display_) != 0) return true;  // events wait in the queue
    wl_display_cancel_read(display_);
    if (waitsToWrite_) return false;  // poll() says when there is room
    // What the handlers asked for goes before the wait: a slide step, a frame, a region.
    if (wl_display_flush(display_) < 0) return true;  // OnConnection waits for room, or reports
    return false;
}

void Bar::Flush() {
    if (wl_display_flush(display_) >= 0) {
        if (waitsToWrite_) watch_.Set(wl_display_get_fd(display_), POLLIN);
        waitsToWrite_ = false;
        return;
    }
    if (errno != EAGAIN) Lost();
    if (!waitsToWrite_) watch_.Set(wl_display_get_fd(display_), POLLIN | POLLOUT);
    waitsToWrite_ = true;
}

void Bar::OnConnection(short revents) {
    if (revents & (POLLIN | POLLHUP | POLLERR)) {
        while (wl_display_prepare_read(display_) != 0)
            if (wl_display_dispatch_pending(display_) < 0) Lost();
        if (wl_display_read_events(display_) < 0) Lost();
    }
    if (wl_display_dispatch_pending(display_) < 0) Lost();
    if (failure_) throw posix::Fatal(*failure_);
    // Once for all the motion read so far.
    if (moved_) {
        moved_ = false;
        LookAtPointer();
    }
    // The buffers shown before, once the compositor is done with them.
    spent_.erase(std::remove_if(spent_.begin(), spent_.end(), [](const auto& b) { return !b->Busy(); }),
                 spent_.end());
    Flush();
}

// -- the compositor's events -----------------------------------------------------------------------

void Bar::Configure(void* data, zwlr_layer_surface_v1* surface, uint32_t serial, uint32_t,
                    uint32_t) noexcept {
    auto* bar = static_cast<Bar*>(data);
    // The size asked for is the size given: the surface is anchored to one corner only.
    zwlr_layer_surface_v1_ack_configure(surface, serial);
    bar->Guard([bar] {
        const bool first = !bar->configured_;
        bar->configured_ = true;
        if (!first && !bar->wholeWaits_) return;
        bar->wholeWaits_ = false;
        bar->DrawWhole();
        if (first) {
            // The first look at the pointer once the compositor has shown the bar: by the time
            // it answers, it has told the bar of a pointer over it.
            bar->firstLook_.reset(wl_display_sync(bar->display_));
            static constexpr wl_callback_listener kDone{&Bar::FirstLook};
            wl_callback_add_listener(bar->firstLook_.get(), &kDone, bar);
        }
    });
}

void Bar::FirstLook(void* data, wl_callback*, uint32_t) noexcept {
    auto* bar = static_cast<Bar*>(data);
    bar->firstLook_.reset();
    bar->Guard([bar] {
        // Start-up is over once the bar is at rest, sent up or not: then what reading the skin
        // left goes back.
        bar->loop_.TrimWhenIdle();
        bar->LookAtPointer();  // a pointer away from the bar sends it up
    });
}

void Bar::Closed(void* data, zwlr_layer_surface_v1*) noexcept {
    // The compositor took the surface away (its output went, or is going): a new one elsewhere,
    // until the outputs change and the bar's own may be back.
    auto* bar = static_cast<Bar*>(data);
    bar->Guard([bar] {
        bar->refused_ = bar->output_;
        bar->DropSurface();
        bar->output_ = nullptr;
        bar->Replace(false);
    });
}

void Bar::OutputsChanged(void* data) noexcept {
    auto* bar = static_cast<Bar*>(data);
    bar->Guard([bar] {
        bar->refused_ = nullptr;
        bar->Replace(false);
    });
}

void Bar::PreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale) noexcept {
    auto* bar = static_cast<Bar*>(data);
    bar->Guard([bar, scale] {
        bar->preferred_ = scale / 120.0;
        bar->Replace(false);
    });
}

void Bar::Capabilities(void* data, wl_seat* seat, uint32_t capabilities) noexcept {
    auto* bar = static_cast<Bar*>(data);
    const bool has = capabilities & WL_SEAT_CAPABILITY_POINTER;
    if (has && !bar->pointer_) {
        bar->pointer_.reset(wl_seat_get_pointer(seat));
        // Every event of the header's version, though the seat's version sends only some.
        static constexpr wl_pointer_listener kPointer = {
            &Bar::Enter, &Bar::Leave, &Bar::Motion, &Bar::Button,  &Bar::Axis,
            &Frame,      &AxisSource, &AxisStop,    &AxisDiscrete, &AxisValue120,
        };
        wl_pointer_add_listener(bar->pointer_.get(), &kPointer, bar);
    } else if (!has && bar->pointer_) {
        bar->pointer_.reset();
        bar->track_.Left();
        bar->moved_ = true;
    }
}

void Bar::Enter(void* data, wl_pointer*, uint32_t, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) noexcept {
    auto* bar = static_cast<Bar*>(data);
    if (surface != bar->surface_.get()) return;
    bar->track_.Seen(wl_fixed_to_double(x), wl_fixed_to_double(y), bar->Origin());
    bar->moved_ = true;
}

void Bar::Leave(void* data, wl_pointer*, uint32_t, wl_surface*) noexcept {
    auto* bar = static_cast<Bar*>(data);
    bar->track_.Left();
    bar->moved_ = true;
}

void Bar::Motion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) noexcept {
    auto* bar = static_cast<Bar*>(data);
    bar->track_.Seen(wl_fixed_to_double(x), wl_fixed_to_double(y), bar->Origin());
    bar->moved_ = true;
}

void Bar::Button(void* data, wl_pointer*, uint32_t, uint32_t time, uint32_t code, uint32_t state) noexcept {
    auto* bar = static_cast<Bar*>(data);
    const unsigned button = XButton(code);
    if (!button) return;
    bar->Guard([&] {
        if (state == WL_POINTER_BUTTON_STATE_PRESSED)
            bar->Press(button, time);
        else
            bar->Apply(bar->control_.Release(button));
    });
}

void Bar::Axis(void* data, wl_pointer*, uint32_t, uint32_t axis, wl_fixed_t value) noexcept {
    auto* bar = static_cast<Bar*>(data);
    if (axis != WL_POINTER_AXIS_VERTICAL_SCROLL || value == 0) return;
    // A positive value scrolls down, towards the user.
    bar->Guard([&] { bar->Apply(bar->control_.Wheel(value > 0 ? -1 : 1)); });
}

// -- the rules -------------------------------------------------------------------------------------

void Bar::Apply(const core::control::Effects& effects) {
    // Raising means nothing here: the top layer is above every window already. What a slide
    // down's start changes is the input region, which Place() follows.
    const int top = TopPixels();
    if (top != top_) {
        top_ = top;
        marginChanged_ = true;
    }
    if (marginChanged_ || RegionChanged()) Place();
    // The command first: it is what the click is for; the frame follows within the same turn.
    if (effects.send >= 0) remote_.Execute(core::buttons::kButtons[effects.send].command);
    if (effects.redraw) DrawFrame(effects.before, effects.held);
    if (effects.connect) {
        // The bus is taken only now, after the frame is on its way: the first time it loads sd-bus
        // and connects, and its first look at the players is done by the time a finger lets go.
        Flush();
        remote_.Connect();
    }
    // The compositor gives every release to the surface pressed (an implicit grab) until all
    // buttons are up: capture and uncapture are its.
    posix::SlideWhile(slide_, control_.Sliding());
    if (effects.stopWaiting) dwell_.Stop();
    if (effects.wait)
        dwell_.At(posix::EventLoop::Clock::now() + std::chrono::milliseconds(control_.Bar().dwellMs));
    if (effects.trim) loop_.TrimWhenIdle();
    if (effects.lookAgain) LookAtPointer();
    if (effects.end) loop_.Quit();
}

void Bar::LookAtPointer() {
    // Where the pointer was last seen on the screen: the bar may have slid since under a still
    // pointer, of which the compositor says nothing. Away, once it has left.
    const core::pointer::Point at = track_.Screen();
    Apply(control_.PointerAt(at.x, at.y));
}

void Bar::Press(unsigned button, std::uint32_t time) {
    // The pixel under the pointer now, on the bar (the surface less its ring), and the skin's
    // pixel it shows.
    const core::pointer::Point at = track_.OnSurface(Origin());
    const int x = at.x - ring_, y = at.y;
    const double scale = control_.Bar().scale;
    const int sx = static_cast<int>(std::floor(x / scale)), sy = static_cast<int>(std::floor(y / scale));
    // The see-through ring and pixels take the pointer only for the margin: a click there is
    // meant for what shows through, as on X11 where it goes to the window below.
    const bool onBar = x >= 0 && y >= 0 && x < width_ && y < height_ && sx < setup_.skin.background->width &&
                       sy < setup_.skin.background->height && Solid(control_.Held(), sx, sy);
    const int target = onBar ? core::composer::ButtonAt(setup_.skin, sx, sy) : core::control::kNothing;
    const core::pointer::Point screen = track_.Screen();
    Apply(control_.Press(button, target, screen.x, screen.y, time));
}

// -- the life of the bar ---------------------------------------------------------------------------

void Bar::Reload(posix::Setup next) {
    setup_ = std::move(next);
    Replace(true);
}

void Bar::Replace(bool reloaded) {
    std::vector<Outputs::Output> outputs = connection_.Screens().List();
    outputs.erase(
        std::remove_if(outputs.begin(), outputs.end(),
                       [this](const Outputs::Output& o) { return refused_ && o.output == refused_; }),
        outputs.end());
    if (outputs.empty()) {
        // Nowhere to show: hidden until an output comes, which the connection wakes the bar for.
        if (surface_) DropSurface();
        output_ = nullptr;
        return;
    }
    // The scale of the output the bar is on now is the surface's preferred one where the compositor
    // has said it (wp_fractional_scale_v1), else the output's.
    std::vector<core::monitors::Monitor> monitors;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const Outputs::Output& o = outputs[i];
        const double scale = surface_ && o.output == output_ && preferred_ > 0 ? preferred_ : o.scale;
        // Logical pixels: the desktop's unit is the output's scale.
        monitors.push_back({o.name, "", {o.x, o.y, o.x + o.width, o.y + o.height}, i == 0, scale, scale});
    }
    const core::monitors::Placement placed =
        core::monitors::Place(setup_.geometry, monitors, setup_.monitors);
    const std::size_t index = placed.monitor.value_or(0);
    const Outputs::Output& on = outputs[index];
    const bool anew = !surface_ || on.output != output_;
    const double scale = monitors[index].unit;
    const core::autohide::Geometry& g = placed.geometry;
    const bool same = control_.Bar() == g;
    if (!reloaded && !anew && same && scale == outputScale_) return;
    output_ = on.output;
    outputScale_ = scale;
    Retake(g, anew);
}

void Bar::Retake(const core::autohide::Geometry& geometry, bool anew) {
    const int oldWidth = width_ + 2 * ring_, oldHeight = height_ + ring_;
    if (!placed_) {
        // The first place: the bar starts there as start-up has it, shown, and looks at the pointer
        // once the compositor has shown it (FirstLook).
        placed_ = true;
        control_ = core::control::Controller(geometry);
        Measure();
        MakeRegions(nullptr);
        MakeSurface();
        return;
    }
    // A held button stays held, on the new skin's frame: the compositor's grab is the surface's.
    const core::control::Effects effects = control_.Reloaded(geometry);
    Measure();
    MakeRegions(nullptr);
    marginChanged_ = true;
    painted_ = false;  // the old skin's, if the compositor has not shown it yet
    const int width = width_ + 2 * ring_, height = height_ + ring_;
    if (anew) {
        if (surface_) DropSurface();
        MakeSurface();  // its configure brings the picture
    } else if (width != oldWidth || height != oldHeight) {
        // A new size is the compositor's to take first: the picture follows its configure.
        zwlr_layer_surface_v1_set_size(layer_.get(), static_cast<uint32_t>(width),
                                       static_cast<uint32_t>(height));
        wholeWaits_ = configured_;
        Place();
    } else if (configured_) {
        DrawWhole();
    }
    Apply(effects);  // the old skin's pixels go back; a look at the pointer near the new bar
}

int Bar::Run() {
    // The first commit has no buffer: the compositor answers with a configure, and the picture
    // follows it (Configure), painted meanwhile.
    Flush();
    if (surface_) {
        MakeRegions(&PaintWhole());
        painted_ = true;
    }
    // Idle, only the connection can wake it: the slide timer runs only while a slide does, no
    // frame callback is ever asked for, and the remote waits on nothing until it has a bus.
    loop_.Run();
    return 0;
}

}  // namespace wayland

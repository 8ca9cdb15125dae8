#include "x11/Bar.h"

#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/shape.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/Scale.h"
#include "core/Twips.h"
#include "posix/Fatal.h"
#include "posix/SlideTimer.h"

namespace x11 {

namespace {

struct DestroyImage {
    void operator()(XImage* image) const noexcept { XDestroyImage(image); }
};

// A channel of 8 bits placed into a visual's mask.
unsigned long Channel(std::uint8_t value, unsigned long mask) noexcept {
    if (!mask) return 0;
    const int shift = __builtin_ctzl(mask);
    const int bits = __builtin_popcountl(mask);
    const unsigned long scaled =
        bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8) : value >> (8 - bits);
    return (scaled << shift) & mask;
}

// A premultiplied channel made straight again, rounded.
std::uint8_t Straight(std::uint32_t premultiplied, std::uint32_t alpha) noexcept {
    if (!alpha) return 0;
    const std::uint32_t straight = (premultiplied * 255 + alpha / 2) / alpha;
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, straight));
}

// What the bar asks of the root window besides what MonitorWatch does: none (a compositor's
// selection owner announces itself with a MANAGER message to StructureNotify, which it asks for).
constexpr long kRootEvents = NoEventMask;

bool gWatchFailed = false;

int NoteWatchFailed(Display*, XErrorEvent*) {
    gWatchFailed = true;
    return 0;
}

// Whether the window's structure is watched: another client's window may be gone by now, and
// Xlib's own handler would end the bar for that.
bool WatchStructure(Display* display, Window window) {
    XSync(display, False);  // earlier errors to the usual handler
    gWatchFailed = false;
    const auto previous = XSetErrorHandler(NoteWatchFailed);
    XSelectInput(display, window, StructureNotifyMask);
    XSync(display, False);
    XSetErrorHandler(previous);
    return !gWatchFailed;
}

}  // namespace

Bar::Bar(Display* display, posix::Setup setup, mpris::Remote& remote, posix::EventLoop& loop)
    : display_(display),
      root_(DefaultRootWindow(display)),
      setup_(std::move(setup)),
      remote_(remote),
      loop_(loop),
      monitorWatch_(display, root_, kRootEvents),
      monitors_(ListMonitors(display, ResourceScale(display))),
      placement_(Place()),
      control_(placement_.geometry) {
    int event = 0, error = 0;
    if (!XShapeQueryExtension(display_, &event, &error))
        throw posix::Fatal("The X server has no SHAPE extension, which the bar's see-through pixels need.");
    // 2.1 and later deliver raw motion whoever has grabbed the pointer: the bar's own grab of a
    // held button must not stop it sliding.
    int major = 2, minor = 2;
    if (!XQueryExtension(display_, "XInputExtension", &inputOpcode_, &event, &error) ||
        XIQueryVersion(display_, &major, &minor) != Success || (major == 2 && minor < 1))
        throw posix::Fatal(
            "The X server has no XInput 2.1 extension, which the bar needs to see the pointer move.");

    const int screen = DefaultScreen(display_);
    Visual* visual = DefaultVisual(display_, screen);
    if (visual->c_class != TrueColor && visual->c_class != DirectColor)
        throw posix::Fatal("The bar needs a true-colour X display.");

    Measure();
    paint_ = PaintFor();
    if (IsXWayland(display_)) xwayland_.emplace(display_, root_);
    MeasureXWayland();  // the window the bar goes into, if any, before the bar
    surface_ = MakeSurface(paint_ == Paint::kBlended);

    // Every move of the pointer anywhere, without taking it from anyone.
    unsigned char bits[XIMaskLen(XI_RawMotion)] = {};
    XISetMask(bits, XI_RawMotion);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(display_, root_, &mask, 1);

    // Xlib reads events into a queue of its own, also while it waits for a reply, where poll()
    // cannot see them: the loop asks XPending() before every wait, which also sends what was drawn.
    connection_ = posix::EventLoop::Watch(
        loop_, ConnectionNumber(display_), POLLIN, [this](short) { HandleEvents(); },
        [this] { return XPending(display_) > 0; });
    // However many intervals have passed, one step: a late timer is late, it does not jump.
    slide_ = posix::EventLoop::Timer(loop_, [this] { Apply(control_.Tick()); });
    dwell_ = posix::EventLoop::Timer(loop_, [this] { Apply(control_.Waited()); });
}

core::monitors::Placement Bar::Place() const {
    return core::monitors::Place(setup_.geometry, monitors_, setup_.monitors);
}

void Bar::FollowMonitors() {
    monitors_ = ListMonitors(display_, ResourceScale(display_));
    const core::monitors::Placement next = Place();
    if (next != placement_) Replace(next);
}

void Bar::Replace(const core::monitors::Placement& placement) {
    placement_ = placement;
    const core::control::Effects effects = control_.Reloaded(placement_.geometry);
    Measure();  // where the window is made again
    paint_ = PaintFor();
    MeasureXWayland();  // the window the new bar goes into
    Remake(paint_);
    Apply(effects);  // the old window's pixels go back; a look at the pointer near the new one
}

void Bar::Measure() {
    const core::autohide::Geometry& g = Placed();
    left_ = g.originX + core::twips::ToPixels(g.left, g.twipsPerPixelX);
    // Whole scales exactly N times the skin; between them, the nearest pixel.
    const double scale = placement_.drawScale;  // screen pixels are desktop pixels on X
    width_ = static_cast<int>(std::lround(setup_.skin.background->width * scale));
    height_ = static_cast<int>(std::lround(setup_.skin.background->height * scale));
    view_.emplace(setup_.skin, scale, width_, height_);
    shownTop_ = TopPixels();
}

Bar::Paint Bar::PaintFor() {
    if (!setup_.skin.AlphaSkin()) return Paint::kColourKey;
    if (manager_ == None) {  // the first alpha skin
        const int screen = DefaultScreen(display_);
        if (!XMatchVisualInfo(display_, screen, 32, TrueColor, &argb_)) argb_.visual = nullptr;
        compositorSelection_ =
            XInternAtom(display_, ("_NET_WM_CM_S" + std::to_string(screen)).c_str(), False);
        // A new selection owner announces itself to the root window with a MANAGER message,
        // which comes with its StructureNotify (MonitorWatch asks for that).
        manager_ = XInternAtom(display_, "MANAGER", False);
    }
    return argb_.visual && CompositorOwner() != None ? Paint::kBlended : Paint::kOpaque;
}

Bar::Surface Bar::MakeSurface(bool argb) {
    const int screen = DefaultScreen(display_);
    Surface s;
    s.visual = argb ? argb_.visual : DefaultVisual(display_, screen);
    s.depth = argb ? argb_.depth : DefaultDepth(display_, screen);
    XSetWindowAttributes attributes{};
    unsigned long which = CWOverrideRedirect | CWBackPixmap | CWEventMask;
    attributes.override_redirect = True;  // no frame, and in no task list
    attributes.background_pixmap = None;  // the picture, once there is one (below)
    attributes.event_mask =
        ExposureMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask;
    // A compositor starting covers the screen with its own window; stopping, it uncovers it.
    if (setup_.skin.AlphaSkin()) attributes.event_mask |= VisibilityChangeMask;
    if (xwayland_) attributes.event_mask |= XWaylandPointer::kBarEvents;
    const Window parent = Parent();
    if (argb) {
        // A visual other than the root's needs its own colormap and a border pixel of its own.
        s.colormap = OwnedColormap(display_, XCreateColormap(display_, root_, s.visual, AllocNone));
        attributes.colormap = s.colormap.get();
        attributes.border_pixel = 0;
        which |= CWColormap | CWBorderPixel;
    } else if (parent != root_) {  // the root's visual in a 32-bit window: not its parent's to copy
        attributes.colormap = DefaultColormap(display_, screen);
        attributes.border_pixel = 0;
        which |= CWColormap | CWBorderPixel;
    }
    const int x = parent != root_ ? xwayland_->Ring() : left_, y = parent != root_ ? 0 : shownTop_;
    s.window = OwnedWindow(display_, XCreateWindow(display_, parent, x, y, width_, height_, 0, s.depth,
                                                   InputOutput, s.visual, which, &attributes));
    XStoreName(display_, s.window.get(), "brivel");
    XClassHint hint{const_cast<char*>("brivel"), const_cast<char*>("Brivel")};
    XSetClassHint(display_, s.window.get(), &hint);

    s.picture = OwnedPixmap(display_, XCreatePixmap(display_, s.window.get(), width_, height_, s.depth));
    s.gc = OwnedGc(display_, XCreateGC(display_, s.picture.get(), 0, nullptr));
    // The server paints what shows from the picture itself, in one go: a window mapped over the
    // old one at a load, or uncovered, never shows what was there while the bar is slow to answer
    // its exposure on a busy machine.
    XSetWindowBackgroundPixmap(display_, s.window.get(), s.picture.get());
    return s;
}

Window Bar::CompositorOwner() {
    // Asked again once its window is watched: it may have changed hands meanwhile.
    for (int tries = 0; tries < 8; ++tries) {
        const Window owner = XGetSelectionOwner(display_, compositorSelection_);
        if (owner == compositor_ || owner == None) return compositor_ = owner;
        if (WatchStructure(display_, owner)) compositor_ = owner;
    }
    return compositor_;
}

void Bar::FollowCompositor() {
    if (paint_ == Paint::kColourKey) return;
    const bool blended = argb_.visual && CompositorOwner() != None;
    if (blended != (paint_ == Paint::kBlended)) Remake(blended ? Paint::kBlended : Paint::kOpaque);
}

void Bar::Remake(Paint paint) {
    paint_ = paint;
    // The old window goes once the new one shows: never a moment with no bar.
    Surface old = std::exchange(surface_, MakeSurface(paint == Paint::kBlended));
    Draw({0, 0, width_, height_}, true);
    XMapRaised(display_, surface_.window.get());
    // A held button keeps taking the release, now on the new window; if the pointer cannot be
    // had, the press is let go without its command, as one released elsewhere after a grab lost.
    if (control_.Captured() >= 0 &&
        XGrabPointer(display_, surface_.window.get(), False, ButtonPressMask | ButtonReleaseMask,
                     GrabModeAsync, GrabModeAsync, None, None, CurrentTime) != GrabSuccess)
        Apply(control_.CaptureLost());
}

int Bar::TopPixels() const noexcept {
    return Placed().originY + core::twips::ToPixels(control_.State().top, Placed().twipsPerPixelY);
}

Bar::Composed Bar::Compose() const {
    Composed c;
    if (paint_ == Paint::kColourKey)
        c.colours = view_->Compose(control_.Held());
    else
        c.premultiplied = view_->ComposePremultiplied(control_.Held());
    return c;
}

void Bar::Draw(const Region& r, bool whole) { Draw(r, whole, Compose()); }

void Bar::Draw(const Region& r, bool whole, const Composed& composed) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    Visual* visual = surface_.visual;
    std::unique_ptr<XImage, DestroyImage> image(
        XCreateImage(display_, visual, surface_.depth, ZPixmap, 0, nullptr, w, h, 32, 0));
    if (!image) throw posix::Fatal("Cannot make the bar's picture.");
    image->data = static_cast<char*>(std::calloc(static_cast<std::size_t>(image->bytes_per_line), h));
    if (!image->data) throw posix::Fatal("Cannot make the bar's picture.");
    // The bits of a 32-bit visual that its colours leave free carry alpha.
    const unsigned long alphaMask =
        0xFFFFFFFFul & ~(visual->red_mask | visual->green_mask | visual->blue_mask);
    const auto colour = [visual](std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
        return Channel(red, visual->red_mask) | Channel(green, visual->green_mask) |
               Channel(blue, visual->blue_mask);
    };
    const core::composer::Pixels& colours = composed.colours;
    const std::vector<std::uint32_t>& premultiplied = composed.premultiplied;
    std::vector<XRectangle> shown;  // what is not see-through: runs of solid pixels, a row at a time
    const auto addRun = [&](int from, int to, int y) {
        shown.push_back(
            {static_cast<short>(from), static_cast<short>(y), static_cast<unsigned short>(to - from), 1});
    };
    for (int y = r.top; y < r.bottom; ++y) {
        int run = -1;  // where the run of solid pixels began, -1 outside one
        for (int x = r.left; x < r.right; ++x) {
            bool solid = false;
            unsigned long pixel = 0;
            if (paint_ == Paint::kColourKey) {
                const core::composer::Rgb c = colours.at(x, y);
                pixel = colour(c.r, c.g, c.b);
                solid = c != core::composer::kSeeThrough;
            } else {
                const std::uint32_t p = premultiplied[static_cast<std::size_t>(y) * width_ + x];
                const std::uint32_t a = p >> 24;
                if (paint_ == Paint::kBlended) {
                    // The compositor blends premultiplied pixels; alpha 0 adds nothing, nor is it
                    // clicked, so it is out of both shapes (nor do shadows and blur frame it).
                    pixel = colour(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF) | Channel(a, alphaMask);
                    solid = a > 0;
                } else {
                    // Without a compositor a pixel is there or not: the colour it has, not darkened.
                    pixel = colour(Straight(p >> 16 & 0xFF, a), Straight(p >> 8 & 0xFF, a),
                                   Straight(p & 0xFF, a));
                    solid = a >= 128;
                }
            }
            XPutPixel(image.get(), x - r.left, y - r.top, pixel);
            if (solid && run < 0) run = x;
            if (!solid && run >= 0) {
                addRun(run, x, y);
                run = -1;
            }
        }
        if (run >= 0) addRun(run, r.right, y);
    }
    const Window window = surface_.window.get();
    XPutImage(display_, surface_.picture.get(), surface_.gc.get(), image.get(), 0, 0, r.left, r.top, w, h);
    XCopyArea(display_, surface_.picture.get(), window, surface_.gc.get(), r.left, r.top, w, h, r.left,
              r.top);
    // The picture first, then the shape: no pixel shows before it has its colour.
    for (const int kind : {ShapeBounding, ShapeInput}) {
        if (!whole) {
            XRectangle area{static_cast<short>(r.left), static_cast<short>(r.top),
                            static_cast<unsigned short>(w), static_cast<unsigned short>(h)};
            XShapeCombineRectangles(display_, window, kind, 0, 0, &area, 1, ShapeSubtract, Unsorted);
        }
        XShapeCombineRectangles(display_, window, kind, 0, 0, shown.data(), static_cast<int>(shown.size()),
                                whole ? ShapeSet : ShapeUnion, YXBanded);
    }
}

void Bar::DrawFrame(int before, int held) {
    // The window composed once, each box sent alone.
    const Composed composed = Compose();
    for (const core::composer::Rect& box : view_->HeldChanged(before, held))
        Draw({box.left, box.top, box.right, box.bottom}, false, composed);
}

bool Bar::Apply(const core::control::Effects& effects, Time time) {
    if (effects.raise) {
        // A compositor that came or went without a word is caught before the bar comes down.
        FollowCompositor();
        if (xwayland_) xwayland_->Raise();              // the window under the bar, then the bar
        XRaiseWindow(display_, surface_.window.get());  // above the others before it shows
    }
    if (effects.moved) {
        const int top = TopPixels();
        // Inside the window under it, that one moves (Follow, below).
        if (top != shownTop_ && Parent() == root_) XMoveWindow(display_, surface_.window.get(), left_, top);
        shownTop_ = top;
    }
    if (effects.capture)  // the release comes back here wherever the pointer is by then
        XGrabPointer(display_, surface_.window.get(), False, ButtonPressMask | ButtonReleaseMask,
                     GrabModeAsync, GrabModeAsync, None, None, time);
    // The command first: it is what the click is for, and the frame follows within the same turn
    // of the loop (the Windows bar's frame, too, is painted only after its send).
    if (effects.send >= 0) remote_.Execute(core::buttons::kButtons[effects.send].command);
    if (effects.redraw) DrawFrame(effects.before, effects.held);
    if (effects.connect) {
        // The bus is taken only now, after the frame is on its way: the first time it loads sd-bus
        // and connects, and its first look at the players is done by the time a finger lets go.
        XFlush(display_);
        remote_.Connect();
    }
    if (effects.uncapture) XUngrabPointer(display_, time);
    if (effects.stopWaiting) dwell_.Stop();
    if (effects.wait) dwell_.At(posix::EventLoop::Clock::now() + std::chrono::milliseconds(Placed().dwellMs));
    if (xwayland_) xwayland_->Follow(shownTop_, control_.State());
    posix::SlideWhile(slide_, control_.Sliding());
    if (effects.trim) loop_.TrimWhenIdle();
    if (effects.lookAgain) LookAtPointer();
    if (effects.end) loop_.Quit();
    return effects.end;
}

void Bar::LookAtPointer() {
    if (xwayland_) {  // where XWayland's own pointer may be long gone by
        const core::pointer::Point at = xwayland_->Pointer();
        Apply(control_.PointerAt(at.x, at.y));
        return;
    }
    Window root = None, child = None;
    int x = 0, y = 0, windowX = 0, windowY = 0;
    unsigned buttons = 0;
    if (!XQueryPointer(display_, root_, &root, &child, &x, &y, &windowX, &windowY, &buttons))
        x = y = 0;  // not on this screen: as the Windows bar, (0, 0)
    Apply(control_.PointerAt(x, y));
}

void Bar::HandleEvents() {
    bool moved = false, monitors = false;
    while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        if (monitorWatch_.Changed(event)) {  // once for all of them, below
            monitors = true;
            continue;
        }
        if (xwayland_ && xwayland_->Take(event, surface_.window.get())) {
            moved = true;
            continue;
        }
        switch (event.type) {
            case Expose: {
                const XExposeEvent& x = event.xexpose;
                XCopyArea(display_, surface_.picture.get(), surface_.window.get(), surface_.gc.get(), x.x,
                          x.y, x.width, x.height, x.x, x.y);
                break;
            }
            case VisibilityNotify:
            case DestroyNotify:  // only the compositor's window's is asked for
                FollowCompositor();
                break;
            case ClientMessage:
                if (event.xclient.message_type == manager_ && manager_ != None &&
                    static_cast<Atom>(event.xclient.data.l[1]) == compositorSelection_)
                    FollowCompositor();
                break;
            case ButtonPress: {
                const XButtonEvent& b = event.xbutton;
                const int target = view_->ButtonAt(b.x, b.y);
                if (Apply(control_.Press(b.button, target, b.x_root, b.y_root,
                                         static_cast<std::uint32_t>(b.time)),
                          b.time))
                    return;
                break;
            }
            case ButtonRelease:
                Apply(control_.Release(event.xbutton.button), event.xbutton.time);
                break;
            case EnterNotify:
            case LeaveNotify:
                moved = true;
                break;
            case GenericEvent:
                moved |= event.xcookie.extension == inputOpcode_ && event.xcookie.evtype == XI_RawMotion;
                break;
            default:
                break;
        }
    }
    // A change of monitors comes as several events; the bar is placed again once they are read.
    if (monitors) FollowMonitors();
    // Once for all the motion read so far; the answer may bring more events, which the loop finds
    // queued before it waits.
    if (moved) LookAtPointer();
}

void Bar::Reload(posix::Setup next) {
    setup_ = std::move(next);
    Replace(Place());  // the new skin's pixels, whether or not it moves
}

int Bar::Run() {
    Draw({0, 0, width_, height_}, true);
    XMapRaised(display_, surface_.window.get());
    // Start-up is over once the bar is at rest, sent up or not: then what reading the skin left
    // goes back.
    loop_.TrimWhenIdle();
    LookAtPointer();  // the first look: a pointer away from the bar sends it up
    // Idle, only the X connection can wake it: the slide timer runs only while a slide does, and
    // the remote waits on nothing until it has a bus, and has a deadline only while it awaits a reply.
    loop_.Run();
    return 0;
}

// -- XWayland ---------------------------------------------------------------------------------------

void Bar::MeasureXWayland() {
    if (!xwayland_) return;
    const core::autohide::Geometry& g = Placed();
    // The pixels the bar's shape keeps, as Draw cuts them.
    const unsigned alphaFloor = paint_ == Paint::kColourKey ? 0 : paint_ == Paint::kBlended ? 1 : 128;
    const int handle = height_ + core::twips::ToPixels(g.hiddenTop, g.twipsPerPixelY);
    xwayland_->Measure(g, SolidPixels(*view_, alphaFloor), handle);
    xwayland_->Follow(shownTop_, control_.State());
    xwayland_->Raise();
}

Window Bar::Parent() const noexcept {
    const Window under = xwayland_ ? xwayland_->Under() : None;
    return under != None ? under : root_;
}

}  // namespace x11

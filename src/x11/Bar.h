#pragma once
// The bar on X: an override-redirect window at the top of the screen, painted from one composed
// image whose pure magenta pixels are cut out of its shape (neither drawn nor clickable), sliding
// by the auto-hide rules on pointer motion, with the five buttons sending their commands.
#include <X11/Xlib.h>

#include "core/MotionDriven.h"
#include "core/DoubleClick.h"
#include "x11/Owned_x11.h"
#include "posix/EventLoop.h"
#include "posix/Startup.h"
#include "mpris/Remote.h"

namespace linuxbar {

class Bar {
public:
    // Its X connection and its slide timer are registered with the loop, which must outlive it.
    Bar(Display* display, Setup setup, mpris::Remote& remote, EventLoop& loop);
    Bar(const Bar&) = delete;
    Bar& operator=(const Bar&) = delete;

    // Shows the bar and runs the loop until the double-click on its background; the exit status.
    int Run();

private:
    struct Region {
        int left, top, right, bottom;
    };
    void Draw(const Region& region, bool whole);
    // The events Xlib has read so far.
    void HandleEvents();
    // Pointer motion and crossings say only that the pointer moved: where to comes from here.
    void LookAtPointer();
    void Apply(const MotionDriven::Effects& effects);
    void SetTimer(bool running);
    // True when the press ends the bar.
    bool Press(const XButtonEvent& event);
    void Release(const XButtonEvent& event);
    void ShowFrame(int held);
    [[nodiscard]] int TopPixels() const noexcept;

    Display* display_;
    Window root_;
    Setup setup_;
    mpris::Remote& remote_;
    EventLoop& loop_;
    MotionDriven::Driver driver_;
    int left_ = 0;  // pixels
    int width_ = 0;
    int height_ = 0;
    int shownTop_ = 0;  // where the window is, pixels
    int inputOpcode_ = 0;
    OwnedWindow window_;
    OwnedPixmap picture_;
    OwnedGc gc_;
    EventLoop::Watch connection_;
    EventLoop::Timer slide_;
    int captured_ = -1;  // the button that takes every release until all mouse buttons are up
    int held_ = -1;      // the button whose pressed frame shows
    clicks::DoubleClick doubleClick_;
};

}  // namespace linuxbar

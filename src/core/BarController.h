#pragma once
// The bar's behaviour, once for every shell: an event goes in, the effects come out, as lager's
// update(model, event). A shell turns its window system's events into these calls, applies the
// effects in the order they are listed, and draws; it keeps no state of the bar's own. No
// platform headers.
//
// Mouse buttons are X's numbers: 1 left, 2 middle, 3 right press; 4 and 5 are the wheel, which
// presses nothing; others are ignored.
#include <cstdint>

#include "core/AutoHide.h"
#include "core/DoubleClick.h"
#include "core/MotionDriven.h"

namespace core::control {

// What a press lands on, besides a button's index (buttons::kButtons).
constexpr int kBackground = -1;  // the bar's own pixels off its buttons
// Not the bar: a see-through pixel that takes the pointer, whose press is meant for what shows through.
constexpr int kNothing = -2;

struct Effects {
    bool raise = false;    // put the bar above the others (topmost): it is to come down
    bool moved = false;    // move the bar's top to State().top
    bool capture = false;  // take the pointer: every release comes back to the bar, wherever it is
    int send = -1;         // send the command of this button (an index): before the frame is redrawn
    bool redraw = false;   // redraw the boxes of buttons `before` and `held`, with `held` held (-1: none)
    int before = -1;
    int held = -1;
    bool connect = false;      // a press is on its way (its frame sent first): take the remote now
    bool uncapture = false;    // let the pointer go: the last mouse button is up
    bool trim = false;         // the bar is at rest hidden: give back what the slide brought in
    bool lookAgain = false;    // read the pointer and call PointerAt with it
    bool wait = false;         // arm a one-shot timer of Bar().dwellMs that calls Waited()
    bool stopWaiting = false;  // disarm it
    bool end = false;          // the background's double-click: the bar ends
    // After every call the slide timers follow State(): running while its slide is on.
};

class Controller {
public:
    explicit Controller(const autohide::Geometry& bar, const autohide::State& start = {}) noexcept
        : driver_(bar, start) {}

    // -- a shell told of pointer motion (core/MotionDriven.h): X11, Wayland
    // The pointer is at (x, y) screen pixels.
    [[nodiscard]] Effects PointerAt(int x, int y) noexcept;
    // One tick of the slide timer.
    [[nodiscard]] Effects Tick() noexcept;

    // -- a shell that asks for the pointer on a timer of its own and steps each slide on its own
    // timer: Windows. Each poll that asks the bar down raises it, a slide already running too.
    [[nodiscard]] Effects Poll(int x, int y) noexcept;
    [[nodiscard]] Effects SlideTick(bool down) noexcept;

    // The dwell's timer: the pointer has rested on the strip. A shell that polls takes the next
    // poll as the look again.
    [[nodiscard]] Effects Waited() noexcept;

    // -- the mouse
    // Button `button` went down over `target` (a button's index, kBackground or kNothing), at
    // screen pixel (x, y) and time `ms` for the double-click. A shell whose platform tells
    // double-clicks itself gives them as DoubleClicked instead, and needs no place or time here.
    [[nodiscard]] Effects Press(unsigned button, int target, int x = 0, int y = 0,
                                std::uint32_t ms = 0) noexcept;
    [[nodiscard]] Effects Release(unsigned button) noexcept;
    // Wheel steps, away from the user positive. Nothing turns on it yet.
    [[nodiscard]] Effects Wheel(int steps) noexcept;
    // The platform's own double-click on the bar's background.
    [[nodiscard]] Effects DoubleClicked() const noexcept;
    // The pointer was taken away while a button was held (a grab lost): no release will come.
    [[nodiscard]] Effects CaptureLost() noexcept;

    // The skin or settings were loaded again: the slide carries over to the new geometry
    // (core/Reload.h), and a held button stays held.
    [[nodiscard]] Effects Reloaded(const autohide::Geometry& next) noexcept;

    [[nodiscard]] const autohide::State& State() const noexcept { return driver_.State(); }
    [[nodiscard]] const autohide::Geometry& Bar() const noexcept { return driver_.Bar(); }
    [[nodiscard]] bool Sliding() const noexcept { return driver_.Sliding(); }
    // The button that takes every press and release until all mouse buttons are up, or -1.
    [[nodiscard]] int Captured() const noexcept { return captured_; }
    // The button whose pressed frame shows, or -1.
    [[nodiscard]] int Held() const noexcept { return held_; }

private:
    [[nodiscard]] Effects Slid(const motion::Effects& slide) const noexcept;
    void Show(Effects& effects, int held) noexcept;

    motion::Driver driver_;
    int captured_ = -1;
    int held_ = -1;
    unsigned down_ = 0;  // the pressing buttons down, a bit for each of X's numbers
    clicks::DoubleClick doubleClick_;
};

}  // namespace core::control

#pragma once
// When the bar slides, and how far each tick moves it. Plain values in, plain values out: the
// window shell reads the pointer, asks these rules, and applies what they return.
#include <cstdint>

namespace core::autohide {

// What the rules read of the bar and the screen. Twips, counted from the origin: the top-left
// corner of the bar's monitor, or of the screen.
struct Geometry {
    float left;
    float width;
    float height;
    std::int16_t padding;    // hover margin on all four sides
    std::int16_t hiddenTop;  // the bar's top when fully hidden
    // Twips per screen pixel: the number rules' factor divided by the scale.
    double twipsPerPixelX;
    double twipsPerPixelY;
    // Screen pixels per skin pixel; a slide moves 5 skin pixels a tick.
    double scale = 1;
    // The origin in desktop pixels: the pointer is given in desktop pixels.
    int originX = 0;
    int originY = 0;
    // How long the pointer rests on the hidden bar before it comes down, ms; 0: at once. Where
    // another monitor lies above the strip, the pointer crosses it on its way there.
    int dwellMs = 0;

    friend bool operator==(const Geometry& a, const Geometry& b) noexcept {
        return a.left == b.left && a.width == b.width && a.height == b.height && a.padding == b.padding &&
               a.hiddenTop == b.hiddenTop && a.twipsPerPixelX == b.twipsPerPixelX &&
               a.twipsPerPixelY == b.twipsPerPixelY && a.scale == b.scale && a.originX == b.originX &&
               a.originY == b.originY && a.dwellMs == b.dwellMs;
    }
};

// What the rules change.
struct State {
    float top = 0;
    bool hidden = false;
    bool slideDown = false;  // the timers' Enabled
    bool slideUp = false;

    friend bool operator==(const State& a, const State& b) {
        return a.top == b.top && a.hidden == b.hidden && a.slideDown == b.slideDown && a.slideUp == b.slideUp;
    }
};

enum class PollAction {
    Nothing,
    SlideDown,  // put the bar back into the topmost band, then enable the downward slide
    SlideUp,    // enable the upward slide
};

// The pointer at (pointerX, pointerY) screen pixels: is it within the margin of the bar?
// Lower bounds are strict, upper bounds inclusive.
[[nodiscard]] bool IsNear(const Geometry& bar, float top, int pointerX, int pointerY) noexcept;

// One tick of the poll.
[[nodiscard]] PollAction Poll(const Geometry& bar, const State& state, int pointerX, int pointerY) noexcept;

// One tick of each slide: 5 pixels, the last step clamped; the slide ends on the tick after.
[[nodiscard]] State SlideDownTick(const Geometry& bar, State state) noexcept;
[[nodiscard]] State SlideUpTick(const Geometry& bar, State state) noexcept;

}  // namespace core::autohide

#pragma once
// When a shell that is told about pointer motion (instead of asking for the pointer every tick)
// runs the auto-hide rules. The rules only act on the pointer while no slide runs: during a slide
// the near test can change nothing (a slide always runs to its end). So the pointer is looked at
// when it moves and once more when a slide ends, and a still pointer over a still bar costs nothing.
#include "core/AutoHide.h"

namespace core::motion {

// What the shell does after a call.
struct Effects {
    bool raise = false;        // put the bar above other windows: a slide down has begun
    bool moved = false;        // the bar's top has changed
    bool lookAgain = false;    // a slide has ended: read the pointer and call PointerAt with it
    bool asksDown = false;     // the rules ask for a slide down, a running one included
    bool wait = false;         // the pointer has come to a bar that dwells: Waited() in Bar().dwellMs
    bool stopWaiting = false;  // it has left before then: no Waited()
};

class Driver {
public:
    Driver(const autohide::Geometry& bar, const autohide::State& start) noexcept : bar_(bar), state_(start) {}

    // The pointer is at (x, y) screen pixels: it moved, crossed the bar's edge, the bar has just
    // been shown, or a slide has ended.
    [[nodiscard]] Effects PointerAt(int x, int y) noexcept;
    // One tick of the slide timer, which runs while Sliding().
    [[nodiscard]] Effects Tick() noexcept;
    // One step of the slide down (`down`) or up, whether or not it runs: a bar whose two slides
    // have timers of their own steps each on its own timer's tick.
    [[nodiscard]] Effects Step(bool down) noexcept;
    // The pointer has stayed near the hidden bar for its dwell: the next look at it brings it down.
    [[nodiscard]] Effects Waited() noexcept;

    [[nodiscard]] bool Sliding() const noexcept { return state_.slideDown || state_.slideUp; }
    [[nodiscard]] bool Waiting() const noexcept { return waiting_; }
    [[nodiscard]] const autohide::State& State() const noexcept { return state_; }
    [[nodiscard]] const autohide::Geometry& Bar() const noexcept { return bar_; }

private:
    autohide::Geometry bar_;
    autohide::State state_;
    bool waiting_ = false;  // for Waited()
    bool rested_ = false;   // the dwell is over: the pointer has rested
};

}  // namespace core::motion

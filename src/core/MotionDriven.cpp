#include "core/MotionDriven.h"

namespace core::motion {

Effects Driver::PointerAt(int x, int y) noexcept {
    Effects effects;
    const autohide::PollAction action = autohide::Poll(bar_, state_, x, y);
    if (action != autohide::PollAction::SlideDown) {
        // Gone before the dwell was over: a pointer crossing the strip leaves the bar where it is.
        effects.stopWaiting = waiting_;
        waiting_ = rested_ = false;
    }
    switch (action) {
        case autohide::PollAction::SlideDown:
            if (bar_.dwellMs > 0 && !state_.slideDown && !rested_) {
                effects.wait = !waiting_;
                waiting_ = true;
                break;
            }
            rested_ = false;
            // Enabling a running slide changes nothing, so only its start raises the bar.
            effects.raise = !state_.slideDown;
            effects.asksDown = true;
            state_.slideDown = true;
            break;
        case autohide::PollAction::SlideUp:
            state_.slideUp = true;
            break;
        case autohide::PollAction::Nothing:
            break;
    }
    return effects;
}

Effects Driver::Waited() noexcept {
    Effects effects;
    if (!waiting_) return effects;
    waiting_ = false;
    rested_ = true;
    effects.lookAgain = true;
    return effects;
}

Effects Driver::Tick() noexcept {
    if (!Sliding()) return {};
    return Step(state_.slideDown);
}

Effects Driver::Step(bool down) noexcept {
    Effects effects;
    const float top = state_.top;
    state_ = down ? autohide::SlideDownTick(bar_, state_) : autohide::SlideUpTick(bar_, state_);
    effects.moved = state_.top != top;
    effects.lookAgain = !Sliding();
    return effects;
}

}  // namespace core::motion

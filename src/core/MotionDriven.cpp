#include "core/MotionDriven.h"

namespace core::motion {

Effects Driver::PointerAt(int x, int y) noexcept {
    Effects effects;
    switch (autohide::Poll(bar_, state_, x, y)) {
        case autohide::PollAction::SlideDown:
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

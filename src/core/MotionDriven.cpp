#include "core/MotionDriven.h"

namespace MotionDriven {

Effects Driver::PointerAt(int x, int y) noexcept {
    Effects effects;
    switch (AutoHide::Poll(bar_, state_, x, y)) {
        case AutoHide::PollAction::SlideDown:
            // Enabling a running slide changes nothing, so only its start raises the bar.
            effects.raise = !state_.slideDown;
            effects.asksDown = true;
            state_.slideDown = true;
            break;
        case AutoHide::PollAction::SlideUp:
            state_.slideUp = true;
            break;
        case AutoHide::PollAction::Nothing:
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
    state_ = down ? AutoHide::SlideDownTick(bar_, state_) : AutoHide::SlideUpTick(bar_, state_);
    effects.moved = state_.top != top;
    effects.lookAgain = !Sliding();
    return effects;
}

}  // namespace MotionDriven

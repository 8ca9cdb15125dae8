#include "core/MotionDriven.h"

namespace MotionDriven {

Effects Driver::PointerAt(int x, int y) noexcept {
    Effects effects;
    switch (AutoHide::Poll(bar_, state_, x, y)) {
        case AutoHide::PollAction::SlideDown:
            // Enabling a running slide changes nothing, so only its start raises the bar.
            effects.raise = !state_.slideDown;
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
    Effects effects;
    if (!Sliding()) return effects;
    const float top = state_.top;
    state_ = state_.slideDown ? AutoHide::SlideDownTick(bar_, state_) : AutoHide::SlideUpTick(bar_, state_);
    effects.moved = state_.top != top;
    effects.lookAgain = !Sliding();
    return effects;
}

}  // namespace MotionDriven

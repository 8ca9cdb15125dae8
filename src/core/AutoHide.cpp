#include "core/AutoHide.h"

namespace core::autohide {

namespace {
constexpr int kStepPixels = 5;

// Twips a slide moves a tick: 5 skin pixels.
double Step(const Geometry& bar) noexcept { return kStepPixels * bar.scale * bar.twipsPerPixelY; }

struct Offset {
    double x;  // pointer relative to the bar's top-left corner, twips
    double y;
};

Offset PointerOffset(const Geometry& bar, float top, int pointerX, int pointerY) noexcept {
    return {bar.twipsPerPixelX * (static_cast<double>(pointerX) - bar.originX) - bar.left,
            bar.twipsPerPixelY * (static_cast<double>(pointerY) - bar.originY) - top};
}
}  // namespace

bool IsNear(const Geometry& bar, float top, int pointerX, int pointerY) noexcept {
    const Offset m = PointerOffset(bar, top, pointerX, pointerY);
    const double low = -static_cast<double>(bar.padding);
    // The far edges are summed in single precision, as the window's own values are.
    const float right = bar.width + static_cast<float>(bar.padding);
    const float bottom = bar.height + static_cast<float>(bar.padding);
    return m.x > low && m.x <= right && m.y > low && m.y <= bottom;
}

PollAction Poll(const Geometry& bar, const State& state, int pointerX, int pointerY) noexcept {
    const Offset m = PointerOffset(bar, state.top, pointerX, pointerY);
    // The screen's top row over a shown bar keeps it shown, whatever the margin: with a margin of
    // 0 or less the strict bound of the near test would leave that row out.
    if (m.y == 0 && !state.hidden && m.x <= bar.width && m.x > 0) return PollAction::Nothing;
    if (IsNear(bar, state.top, pointerX, pointerY))
        return state.hidden ? PollAction::SlideDown : PollAction::Nothing;
    return state.hidden ? PollAction::Nothing : PollAction::SlideUp;
}

State SlideDownTick(const Geometry& bar, State state) noexcept {
    state.slideUp = false;
    if (state.top >= 0) {
        state.hidden = false;
        state.slideDown = false;
        return state;
    }
    const float next = static_cast<float>(state.top + Step(bar));
    state.top = next > 0 ? 0.0f : next;
    return state;
}

State SlideUpTick(const Geometry& bar, State state) noexcept {
    state.slideDown = false;
    if (state.top > bar.hiddenTop) {
        const float next = static_cast<float>(state.top - Step(bar));
        state.top = next >= bar.hiddenTop ? next : static_cast<float>(bar.hiddenTop);
    } else {
        state.hidden = true;
        state.slideUp = false;
    }
    return state;
}

}  // namespace core::autohide

#include "core/BarController.h"

#include "core/Reload.h"

namespace core::control {

namespace {

bool Presses(unsigned button) noexcept { return button >= 1 && button <= 3; }

unsigned BitOf(unsigned button) noexcept { return 1u << button; }

}  // namespace

Effects Controller::Slid(const motion::Effects& slide) const noexcept {
    Effects effects;
    effects.raise = slide.raise;
    effects.moved = slide.moved;
    effects.lookAgain = slide.lookAgain;
    effects.wait = slide.wait;
    effects.stopWaiting = slide.stopWaiting;
    // Hidden again, the bar waits for the pointer, maybe for hours.
    effects.trim = slide.lookAgain && driver_.State().hidden;
    return effects;
}

Effects Controller::PointerAt(int x, int y) noexcept { return Slid(driver_.PointerAt(x, y)); }

Effects Controller::Tick() noexcept { return Slid(driver_.Tick()); }

Effects Controller::Poll(int x, int y) noexcept {
    const motion::Effects slide = driver_.PointerAt(x, y);
    Effects effects;
    effects.raise = slide.asksDown;
    effects.wait = slide.wait;
    effects.stopWaiting = slide.stopWaiting;
    return effects;
}

Effects Controller::Waited() noexcept {
    Effects effects;
    effects.lookAgain = driver_.Waited().lookAgain;
    return effects;
}

Effects Controller::SlideTick(bool down) noexcept { return Slid(driver_.Step(down)); }

void Controller::Show(Effects& effects, int held) noexcept {
    if (held == held_) return;
    effects.redraw = true;
    effects.before = held_;
    effects.held = held_ = held;
}

Effects Controller::Press(unsigned button, int target, int x, int y, std::uint32_t ms) noexcept {
    Effects effects;
    if (!Presses(button)) return Wheel(button == 4 ? 1 : button == 5 ? -1 : 0);
    down_ |= BitOf(button);
    // While a button is held, every press goes to it, as the release will.
    const int pressed = captured_ >= 0 ? captured_ : target;
    if (pressed == kNothing) return effects;
    const bool second = doubleClick_.Press(pressed, button, x, y, ms);
    if (pressed == kBackground) {
        effects.end = second;
        return effects;
    }
    effects.capture = captured_ < 0;
    captured_ = pressed;
    Show(effects, pressed);
    effects.connect = true;
    return effects;
}

Effects Controller::Release(unsigned button) noexcept {
    Effects effects;
    if (!Presses(button)) return effects;
    const bool last = (down_ & ~BitOf(button)) == 0;
    down_ &= ~BitOf(button);
    if (captured_ < 0) return effects;
    effects.send = captured_;
    Show(effects, -1);
    if (last) {
        captured_ = -1;
        effects.uncapture = true;
    }
    return effects;
}

Effects Controller::Wheel(int) noexcept { return {}; }

Effects Controller::DoubleClicked() const noexcept {
    Effects effects;
    effects.end = captured_ < 0;
    return effects;
}

Effects Controller::CaptureLost() noexcept {
    Effects effects;
    captured_ = -1;
    down_ = 0;
    Show(effects, -1);
    return effects;
}

Effects Controller::Reloaded(const autohide::Geometry& next) noexcept {
    Effects effects;
    // The look again starts any dwell afresh on the new geometry.
    effects.stopWaiting = driver_.Waiting();
    driver_ = motion::Driver(next, reload::Carry(next, driver_.State()));
    effects.moved = true;
    // What the old skin held and the reading of the new one goes back; the pointer may be near the
    // new bar, or no longer near it.
    effects.trim = true;
    effects.lookAgain = true;
    return effects;
}

}  // namespace core::control

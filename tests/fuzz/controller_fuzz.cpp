// The bar controller with any bar and any run of inputs, as the shells give them (pointer, slide
// ticks, polls, presses and releases of any button on any target, the wheel, the platform's
// double-click, a grab lost, a reload): the held frame is always the captured button's or none; a
// command goes only on the release of a pressing button, and for the captured one; a capture is
// taken only when none is held, and given up only on a release; only the background, with nothing
// held, ends the bar; mouse inputs never move it, slide inputs never press; and the slide is
// always in one of the four states the rules know. Reads the auto-hide fuzzer's inputs.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "AutoHideInput.h"
#include "FuzzSupport.h"
#include "core/BarController.h"

namespace {

using core::control::Effects;

bool Pressing(unsigned button) { return button >= 1 && button <= 3; }

bool Mouse(const Effects& e) {
    return e.capture || e.send >= 0 || e.redraw || e.connect || e.uncapture || e.end;
}

bool Slide(const Effects& e) {
    return e.raise || e.moved || e.trim || e.lookAgain || e.wait || e.stopWaiting;
}

void CheckState(const core::control::Controller& c) {
    FUZZ_CHECK(c.Held() == -1 || c.Held() == c.Captured(), "button %d is held, %d captured", c.Held(),
               c.Captured());
    const core::autohide::State& s = c.State();
    FUZZ_CHECK(!(s.hidden && s.slideUp), "a hidden bar is sliding up");
    FUZZ_CHECK(!(!s.hidden && s.slideDown), "a shown bar is sliding down");
    const float lowest = std::min(static_cast<float>(c.Bar().hiddenTop), 0.0f);
    FUZZ_CHECK(s.top >= lowest && s.top <= 0, "the bar's top %.9g is outside %.9g..0",
               static_cast<double>(s.top), static_cast<double>(lowest));
    if (!s.slideDown && !s.slideUp)
        FUZZ_CHECK(s.top == (s.hidden ? lowest : 0.0f), "a bar at rest (hidden %d) stands at %.9g", s.hidden,
                   static_cast<double>(s.top));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Reader in(data, size);
    const autohide_input::Scenario scenario = autohide_input::ReadScenario(in);
    if (!std::isfinite(autohide_input::Factor(scenario.factorX)) ||
        !std::isfinite(autohide_input::Factor(scenario.factorY)))
        return -1;
    // Half the bars sit under another monitor and dwell before they come down.
    const int dwell = scenario.leftPx & 1 ? 300 : 0;
    auto bar = [&](std::int16_t hiddenTop) {
        core::autohide::Geometry g = autohide_input::BarOf(scenario, hiddenTop);
        g.dwellMs = dwell;
        return g;
    };
    core::control::Controller c(bar(scenario.hiddenTop));
    std::uint32_t ms = 0;
    bool waiting = false;  // the dwell's timer is armed
    while (!in.Empty()) {
        const autohide_input::Event e = autohide_input::ReadEvent(in);
        const int capturedBefore = c.Captured();
        const int heldBefore = c.Held();
        const unsigned button = static_cast<unsigned>(e.a) % 8;
        const int target = static_cast<int>(static_cast<unsigned>(e.b) % 7) - 2;  // kNothing to kNext
        Effects effects;
        bool mouse = true;
        switch (e.kind % 11) {
            case 0:
                effects = c.PointerAt(static_cast<std::int16_t>(e.a), static_cast<std::int16_t>(e.b));
                mouse = false;
                break;
            case 1:
                effects = c.Poll(e.a, e.b);
                mouse = false;
                break;
            case 2:  // the running slide's timer, as every shell runs it
                effects = (e.a & 1) || !c.Sliding() ? c.Tick() : c.SlideTick(c.State().slideDown);
                mouse = false;
                break;
            case 3:
            case 4:
                ms += static_cast<std::uint32_t>(e.b) % 700;
                effects = c.Press(button, target, e.a >> 8 & 7, e.b >> 8 & 7, ms);
                FUZZ_CHECK(!effects.capture || capturedBefore < 0, "a second capture");
                if (Pressing(button) && capturedBefore >= 0)
                    FUZZ_CHECK(c.Captured() == capturedBefore, "a press moves the capture from %d to %d",
                               capturedBefore, c.Captured());
                if (effects.capture) FUZZ_CHECK(c.Captured() == target, "the press captures another button");
                FUZZ_CHECK(!effects.end || (capturedBefore < 0 && target == core::control::kBackground),
                           "a press on %d with %d captured ends the bar", target, capturedBefore);
                FUZZ_CHECK(effects.send < 0 && !effects.uncapture, "a press sends or lets go");
                break;
            case 5:
            case 6:
                effects = c.Release(button);
                FUZZ_CHECK(effects.send == (Pressing(button) ? capturedBefore : -1),
                           "the release of %u sends %d with %d captured", button, effects.send,
                           capturedBefore);
                FUZZ_CHECK(!effects.capture && !effects.end && !effects.connect, "a release presses");
                FUZZ_CHECK(effects.uncapture == (capturedBefore >= 0 && c.Captured() < 0),
                           "the capture ends without a word, or a word without its end");
                break;
            case 7:
                effects = c.DoubleClicked();
                FUZZ_CHECK(effects.end == (capturedBefore < 0), "the double-click with %d held",
                           capturedBefore);
                break;
            case 8:
                effects = c.CaptureLost();
                FUZZ_CHECK(c.Captured() < 0 && c.Held() < 0, "a lost grab leaves a button held");
                break;
            case 9:
                effects = c.Waited();
                FUZZ_CHECK(effects.lookAgain == waiting, "the dwell's end looks again %d, armed %d",
                           effects.lookAgain, waiting);
                waiting = false;
                mouse = false;
                break;
            default: {
                // Loaded again, with a hidden top from the event.
                effects = c.Reloaded(bar(static_cast<std::int16_t>(e.b)));
                FUZZ_CHECK(c.Captured() == capturedBefore && c.Held() == heldBefore,
                           "a reload changes what is pressed");
                mouse = false;
            }
        }
        FUZZ_CHECK(!(effects.wait && effects.stopWaiting), "the dwell armed and disarmed at once");
        FUZZ_CHECK(!effects.wait || (!waiting && dwell > 0), "the dwell armed again, or without one");
        FUZZ_CHECK(!effects.stopWaiting || waiting, "a dwell disarmed that was not armed");
        FUZZ_CHECK(!effects.wait || !effects.raise, "the bar raised while it dwells");
        if (effects.wait) waiting = true;
        if (effects.stopWaiting) waiting = false;
        if (effects.redraw)
            FUZZ_CHECK(
                effects.before == heldBefore && effects.held == c.Held() && effects.before != effects.held,
                "a frame from %d to %d, when %d was held and %d is", effects.before, effects.held, heldBefore,
                c.Held());
        else
            FUZZ_CHECK(c.Held() == heldBefore, "the held frame changes without a redraw");
        if (mouse)
            FUZZ_CHECK(!Slide(effects), "a mouse input slides the bar");
        else
            FUZZ_CHECK(!Mouse(effects), "a slide input presses");
        CheckState(c);
    }
    return 0;
}

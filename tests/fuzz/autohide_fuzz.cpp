// The auto-hide rules with any bar, any screen factors and any state: a slide moves five pixels a
// tick towards its target, never past it, lands on it exactly and ends on the tick after; the
// poll never slides a bar towards where it already is; and a bar played through any polls and
// ticks, from the state the program starts it in, is always in one of the four states the rules
// know. Factors and tops are kept to what a screen can have (finite, factors 1..1440 twips per
// pixel, tops within 65536 twips of the screen's top).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "AutoHideInput.h"
#include "FuzzSupport.h"
#include "core/AutoHide.h"

namespace {

using core::autohide::Geometry;
using core::autohide::PollAction;
using core::autohide::State;

constexpr double kStepPixels = 5;
constexpr float kTopLimit = 65536;  // twice as far as a hidden top can be

double Step(const Geometry& bar) { return kStepPixels * bar.twipsPerPixelY; }

// How far single-precision rounding may take one step from five pixels between `top` and `target`.
double Slack(float top, float target, double step) {
    const auto most = static_cast<float>(std::max(std::fabs(top), std::fabs(target)) + step);
    return 2.0 * (std::nextafter(most, std::numeric_limits<float>::infinity()) - most);
}

// The top to slide from; false for an input that gives none a screen can have.
bool StartTop(const Geometry& bar, const autohide_input::Scenario& s, float& top) {
    const auto hiddenTop = static_cast<float>(bar.hiddenTop);
    const auto step = static_cast<float>(Step(bar));
    const float inf = std::numeric_limits<float>::infinity();
    switch (s.topKind % 4) {
        case 0:  // anywhere, in 1/256 twips
            top = static_cast<float>(s.topValue % (static_cast<std::int32_t>(kTopLimit) * 256) / 256.0);
            break;
        case 1: {  // on, or a hair either side of, the ends of a slide
            const float edges[] = {0.0f,
                                   -0.0f,
                                   hiddenTop,
                                   std::nextafter(0.0f, -inf),
                                   std::nextafter(hiddenTop, inf),
                                   std::nextafter(hiddenTop, -inf),
                                   hiddenTop + step,
                                   -step};
            top = edges[s.topValue & 7];
            break;
        }
        case 2:  // a whole number of steps above the screen's top
            top = static_cast<float>(-(s.topValue % 16384) * Step(bar));
            break;
        default: {
            const auto bits = static_cast<std::uint32_t>(s.topValue);
            static_assert(sizeof bits == sizeof top);
            std::memcpy(&top, &bits, sizeof top);
        }
    }
    return std::isfinite(top) && std::fabs(top) <= kTopLimit;
}

// One tick of a slide, checked: five pixels towards the target, never past it, the last step
// clamped onto it, and the tick after that ends the slide there without moving.
State CheckedTick(const Geometry& bar, const State& s, bool down, bool& ended) {
    const float target = down ? 0.0f : static_cast<float>(bar.hiddenTop);
    const bool towards = down ? s.top <= target : s.top >= target;
    const double step = Step(bar);
    const double slack = Slack(s.top, target, step);
    const State n = down ? core::autohide::SlideDownTick(bar, s) : core::autohide::SlideUpTick(bar, s);
    FUZZ_CHECK(!(down ? n.slideUp : n.slideDown), "a slide tick leaves the opposite slide running");
    ended = !(down ? n.slideDown : n.slideUp);
    if (ended) {
        FUZZ_CHECK(n.top == s.top, "the tick that ends the slide moves the bar from %.9g to %.9g",
                   static_cast<double>(s.top), static_cast<double>(n.top));
        FUZZ_CHECK(n.hidden == !down, "the slide ends with hidden %d", n.hidden);
        FUZZ_CHECK(!towards || s.top == target, "the slide ends at %.9g, short of %.9g",
                   static_cast<double>(s.top), static_cast<double>(target));
        return n;
    }
    FUZZ_CHECK(towards, "the bar at %.9g moves although it is past its target %.9g",
               static_cast<double>(s.top), static_cast<double>(target));
    FUZZ_CHECK(n.hidden == s.hidden, "hidden changes before the slide ends");
    const double moved = down ? static_cast<double>(n.top) - s.top : static_cast<double>(s.top) - n.top;
    FUZZ_CHECK(moved > 0, "the tick moves the bar from %.9g to %.9g, not towards %.9g",
               static_cast<double>(s.top), static_cast<double>(n.top), static_cast<double>(target));
    FUZZ_CHECK(down ? n.top <= target : n.top >= target, "the bar goes from %.9g past %.9g to %.9g",
               static_cast<double>(s.top), static_cast<double>(target), static_cast<double>(n.top));
    if (n.top == target)
        FUZZ_CHECK(moved <= step + slack, "the last step is %.9g twips, longer than %.9g", moved, step);
    else
        FUZZ_CHECK(std::fabs(moved - step) <= slack, "a step of %.9g twips instead of %.9g", moved, step);
    return n;
}

// The ticks within which a slide from `top` must end: its steps, the tick after them, and one
// more for a last step that rounding left a hair short.
long long TickBound(const Geometry& bar, float top, bool down) {
    const float target = down ? 0.0f : static_cast<float>(bar.hiddenTop);
    const double step = Step(bar);
    const double distance = std::fabs(static_cast<double>(target) - top);
    return static_cast<long long>(std::ceil(distance / (step - Slack(top, target, step)))) + 2;
}

void SlideToTheEnd(const Geometry& bar, State& s, bool down) {
    const long long bound = TickBound(bar, s.top, down);
    const float from = s.top;
    for (long long tick = 1;; ++tick) {
        FUZZ_CHECK(tick <= bound, "the slide from %.9g has not ended after %lld ticks",
                   static_cast<double>(from), bound);
        bool ended = false;
        s = CheckedTick(bar, s, down, ended);
        if (ended) return;
    }
}

void CheckPoll(const Geometry& bar, const State& s, int x, int y, PollAction action) {
    FUZZ_CHECK(!(s.hidden && action == PollAction::SlideUp), "a hidden bar is asked to slide up");
    FUZZ_CHECK(!(!s.hidden && action == PollAction::SlideDown), "a shown bar is asked to slide down");
    const double mx = bar.twipsPerPixelX * x - bar.left;
    const double my = bar.twipsPerPixelY * y - s.top;
    const bool overBar = mx > 0 && mx <= bar.width && my > 0 && my <= bar.height;
    if (overBar && bar.padding >= 0)
        FUZZ_CHECK(action == (s.hidden ? PollAction::SlideDown : PollAction::Nothing),
                   "a pointer over the bar (%.9g, %.9g twips into it) does not keep it or bring it", mx, my);
    if (!s.hidden && s.top == 0 && y == 0 && mx > 0 && mx <= bar.width)
        FUZZ_CHECK(action == PollAction::Nothing, "the screen's top row over a shown bar hides it");
    // A wider margin takes in every pointer a narrower one did.
    if (core::autohide::IsNear(bar, s.top, x, y)) {
        for (const int wider : {bar.padding + 1, 32767}) {
            if (wider > 32767) continue;
            Geometry widened = bar;
            widened.padding = static_cast<std::int16_t>(wider);
            FUZZ_CHECK(core::autohide::IsNear(widened, s.top, x, y),
                       "a margin of %d takes in (%d, %d), one of %d not", bar.padding, x, y, wider);
        }
    }
}

// The four states of the rules: shown, sliding up, hidden, sliding down; a slide is never
// reversed, and the bar never leaves the band between its hidden top and the screen's top.
void CheckReachable(const Geometry& bar, const State& s) {
    FUZZ_CHECK(!(s.hidden && s.slideUp), "a hidden bar is sliding up");
    FUZZ_CHECK(!(!s.hidden && s.slideDown), "a shown bar is sliding down");
    const float lowest = std::min(static_cast<float>(bar.hiddenTop), 0.0f);
    FUZZ_CHECK(s.top >= lowest && s.top <= 0, "the bar's top %.9g is outside %.9g..0",
               static_cast<double>(s.top), static_cast<double>(lowest));
    if (!s.slideDown && !s.slideUp)
        FUZZ_CHECK(s.top == (s.hidden ? lowest : 0.0f), "a bar at rest (hidden %d) stands at %.9g", s.hidden,
                   static_cast<double>(s.top));
}

void Play(const Geometry& bar, fuzz::Reader& in) {
    State s;  // as the program starts the bar: shown at the screen's top, no slide running
    while (!in.Empty()) {
        const autohide_input::Event e = autohide_input::ReadEvent(in);
        switch (e.kind % 4) {
            case autohide_input::kPollNearBar:
            case autohide_input::kPollAnywhere: {
                int x = e.a, y = e.b;
                if (e.kind % 4 == autohide_input::kPollNearBar) {
                    x = static_cast<int>(std::floor(bar.left / bar.twipsPerPixelX)) +
                        static_cast<std::int16_t>(e.a);
                    y = static_cast<std::int16_t>(e.b);
                }
                const PollAction action = core::autohide::Poll(bar, s, x, y);
                CheckPoll(bar, s, x, y, action);
                if (action == PollAction::SlideDown) s.slideDown = true;
                if (action == PollAction::SlideUp) s.slideUp = true;
                break;
            }
            case autohide_input::kTimerTick:
                if (s.slideDown || s.slideUp) {
                    bool ended = false;
                    s = CheckedTick(bar, s, s.slideDown, ended);
                }
                break;
            default:
                if (s.slideDown || s.slideUp) SlideToTheEnd(bar, s, s.slideDown);
        }
        CheckReachable(bar, s);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Reader in(data, size);
    const autohide_input::Scenario scenario = autohide_input::ReadScenario(in);
    const Geometry bar = autohide_input::BarOf(scenario, scenario.hiddenTop);
    float top = 0;
    if (!StartTop(bar, scenario, top)) return -1;  // not a top a screen has: not worth keeping
    const bool hidden = scenario.flags & 1;
    const bool opposite = scenario.flags & 2;
    State down{top, hidden, true, opposite};
    SlideToTheEnd(bar, down, true);
    State up{top, hidden, opposite, true};
    SlideToTheEnd(bar, up, false);
    Play(bar, in);
    return 0;
}

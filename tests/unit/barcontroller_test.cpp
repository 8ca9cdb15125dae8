// The bar's behaviour as every shell gets it: rows of inputs, each with the effects it must give,
// played on one controller from the state the rows before it left.
#include "core/BarController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using core::control::Controller;
using core::control::Effects;
using core::control::kBackground;
using core::control::kNothing;

constexpr int kPrev = 0, kStop = 2, kPlay = 3;

// A 200 x 120 pixel bar at pixel 100, 1 twip a pixel, a 6 px margin, hidden at -116.
constexpr core::autohide::Geometry kBar{100, 200, 120, 6, -116, 1, 1};
constexpr int kOverX = 150, kOverY = 10;  // a pixel of the bar
constexpr int kAwayY = 500;

enum class In {
    Press,
    Release,
    Wheel,
    DoubleClicked,
    CaptureLost,
    PointerAt,
    Tick,
    Poll,
    SlideDown,
    SlideUp
};

struct Input {
    In kind;
    int a = 0;  // the button, wheel steps, or the pointer's x
    int b = 0;  // the press's target, or the pointer's y
    int x = 0, y = 0;
    std::uint32_t ms = 0;
};

Input Press(unsigned button, int target, int x = 0, int y = 0, std::uint32_t ms = 0) {
    return {In::Press, static_cast<int>(button), target, x, y, ms};
}
Input Release(unsigned button) { return {In::Release, static_cast<int>(button)}; }
constexpr Input kTick{In::Tick};

Effects Apply(Controller& c, const Input& in) {
    switch (in.kind) {
        case In::Press:
            return c.Press(static_cast<unsigned>(in.a), in.b, in.x, in.y, in.ms);
        case In::Release:
            return c.Release(static_cast<unsigned>(in.a));
        case In::Wheel:
            return c.Wheel(in.a);
        case In::DoubleClicked:
            return c.DoubleClicked();
        case In::CaptureLost:
            return c.CaptureLost();
        case In::PointerAt:
            return c.PointerAt(in.a, in.b);
        case In::Tick:
            return c.Tick();
        case In::Poll:
            return c.Poll(in.a, in.b);
        case In::SlideDown:
            return c.SlideTick(true);
        case In::SlideUp:
            return c.SlideTick(false);
    }
    return {};
}

// The effects in the order a shell applies them; "-" for none.
std::string Describe(const Effects& e) {
    std::string s;
    const auto add = [&s](bool on, const std::string& word) {
        if (on) s += (s.empty() ? "" : " ") + word;
    };
    add(e.raise, "raise");
    add(e.moved, "moved");
    add(e.capture, "capture");
    add(e.send >= 0, "send " + std::to_string(e.send));
    add(e.redraw, "frame " + std::to_string(e.before) + ">" + std::to_string(e.held));
    add(e.connect, "connect");
    add(e.uncapture, "uncapture");
    add(e.trim, "trim");
    add(e.lookAgain, "look");
    add(e.end, "end");
    return s.empty() ? "-" : s;
}

struct Row {
    Input in;
    const char* effects;
};

struct Case {
    const char* what;
    std::vector<Row> rows;
};

void Play(const Case& c, Controller controller) {
    for (std::size_t i = 0; i < c.rows.size(); ++i)
        EXPECT_EQ(Describe(Apply(controller, c.rows[i].in)), c.rows[i].effects) << c.what << ", row " << i;
}

TEST(BarController, APressCapturesItsButtonUntilTheLastMouseButtonIsUp) {
    const Case cases[] = {
        {"a click: the command goes on release, before the frame is dropped",
         {{Press(1, kPlay), "capture frame -1>3 connect"}, {Release(1), "send 3 frame 3>-1 uncapture"}}},
        {"the middle and right buttons press too",
         {{Press(2, kStop), "capture frame -1>2 connect"},
          {Release(2), "send 2 frame 2>-1 uncapture"},
          {Press(3, kPrev), "capture frame -1>0 connect"},
          {Release(3), "send 0 frame 0>-1 uncapture"}}},
        {"presses while one is held go to the held one, each release sends it",
         {{Press(1, kPlay), "capture frame -1>3 connect"},
          {Press(3, kStop), "connect"},
          {Release(1), "send 3 frame 3>-1"},
          {Press(1, kBackground), "frame -1>3 connect"},
          {Release(3), "send 3 frame 3>-1"},
          {Release(1), "send 3 uncapture"},
          {Press(1, kStop), "capture frame -1>2 connect"}}},
        {"the wheel and other buttons press nothing, nor end a press",
         {{Press(4, kPlay), "-"},
          {Press(5, kPlay), "-"},
          {Press(8, kPlay), "-"},
          {Press(1, kPlay), "capture frame -1>3 connect"},
          {Press(4, kStop), "-"},
          {Release(4), "-"},
          {{In::Wheel, -1}, "-"},
          {Release(1), "send 3 frame 3>-1 uncapture"}}},
        {"a release with nothing held does nothing",
         {{Release(1), "-"},
          {Press(1, kBackground), "-"},
          {Release(1), "-"},
          {Press(1, kNothing), "-"},
          {Release(1), "-"}}},
        {"a mouse button held from a press on the background keeps the capture",
         {{Press(1, kBackground), "-"},
          {Press(3, kPlay), "capture frame -1>3 connect"},
          {Release(3), "send 3 frame 3>-1"},
          {Release(1), "send 3 uncapture"}}},
        {"a grab lost lets the press go without its command",
         {{Press(1, kPlay), "capture frame -1>3 connect"},
          {{In::CaptureLost}, "frame 3>-1"},
          {Release(1), "-"},
          {Press(2, kStop), "capture frame -1>2 connect"},
          {Release(2), "send 2 frame 2>-1 uncapture"}}},
    };
    for (const Case& c : cases) Play(c, Controller(kBar));
}

TEST(BarController, OnlyTheBackgroundsDoubleClickEndsTheBar) {
    const Case cases[] = {
        {"two quick left presses on the background",
         {{Press(1, kBackground, 10, 10, 0), "-"},
          {Release(1), "-"},
          {Press(1, kBackground, 11, 10, 300), "end"}}},
        {"on a button: two clicks",
         {{Press(1, kPlay, 10, 10, 0), "capture frame -1>3 connect"},
          {Release(1), "send 3 frame 3>-1 uncapture"},
          {Press(1, kPlay, 10, 10, 100), "capture frame -1>3 connect"},
          {Release(1), "send 3 frame 3>-1 uncapture"}}},
        {"the second press on the background while a button is held goes to the button",
         {{Press(1, kBackground, 10, 10, 0), "-"},
          {Press(3, kPlay, 10, 10, 50), "capture frame -1>3 connect"},
          {Press(1, kBackground, 10, 10, 100), "connect"}}},
        {"a press meant for what shows through neither ends nor breaks a pair",
         {{Press(1, kBackground, 10, 10, 0), "-"},
          {Press(1, kNothing, 10, 10, 50), "-"},
          {Press(1, kBackground, 10, 10, 100), "end"}}},
        {"a press on a button between breaks the pair",
         {{Press(1, kBackground, 10, 10, 0), "-"},
          {Press(1, kPlay, 10, 10, 50), "capture frame -1>3 connect"},
          {Release(1), "send 3 frame 3>-1 uncapture"},
          {Press(1, kBackground, 10, 10, 100), "-"}}},
        {"the platform's own double-click ends the bar, unless a button is held",
         {{{In::DoubleClicked}, "end"},
          {Press(1, kPlay), "capture frame -1>3 connect"},
          {{In::DoubleClicked}, "-"},
          {Release(1), "send 3 frame 3>-1 uncapture"},
          {{In::DoubleClicked}, "end"}}},
    };
    for (const Case& c : cases) Play(c, Controller(kBar));
}

TEST(BarController, SlidesOnPointerMotionAndTrimsOnceHiddenAgain) {
    // Shown at the top: the pointer away sends it up, 23 steps of 5 px and a last of 1 px.
    Controller c(kBar);
    EXPECT_EQ(Describe(c.PointerAt(kOverX, kAwayY)), "-");
    EXPECT_TRUE(c.State().slideUp);
    for (int step = 0; step < 23; ++step) ASSERT_EQ(Describe(c.Tick()), "moved") << step;
    EXPECT_EQ(Describe(c.Tick()), "moved");
    EXPECT_EQ(c.State().top, -116);
    EXPECT_EQ(Describe(c.Tick()), "trim look");
    EXPECT_FALSE(c.Sliding());
    EXPECT_EQ(Describe(c.Tick()), "-");  // a stray tick
    // The strip's pointer brings it down, raised once; the end of the slide looks again, no trim.
    EXPECT_EQ(Describe(c.PointerAt(kOverX, 0)), "raise");
    EXPECT_EQ(Describe(c.PointerAt(kOverX, 1)), "-");
    for (int step = 0; step < 23; ++step) ASSERT_EQ(Describe(c.Tick()), "moved") << step;
    EXPECT_EQ(Describe(c.Tick()), "moved");
    EXPECT_EQ(Describe(c.Tick()), "look");
    EXPECT_EQ(c.State(), (core::autohide::State{0, false, false, false}));
}

TEST(BarController, APolledBarIsRaisedOnEveryPollThatAsksItDown) {
    const core::autohide::State hidden{-116, true, false, false};
    Controller c(kBar, hidden);
    EXPECT_EQ(Describe(c.Poll(kOverX, kAwayY)), "-");
    EXPECT_EQ(Describe(c.Poll(kOverX, 0)), "raise");
    EXPECT_EQ(Describe(c.SlideTick(true)), "moved");
    EXPECT_EQ(Describe(c.Poll(kOverX, 0)), "raise");   // still asked: back into the topmost band
    EXPECT_EQ(Describe(c.Poll(kOverX, kAwayY)), "-");  // a slide down runs to its end
    EXPECT_TRUE(c.State().slideDown);
    // Each timer steps its own slide: the down one's tick ends a slide up.
    Controller up(kBar, {-50, false, false, true});
    EXPECT_EQ(Describe(up.SlideTick(true)), "moved look");
    EXPECT_EQ(up.State(), (core::autohide::State{-45, false, false, false}));
    EXPECT_EQ(Describe(up.Poll(kOverX, kOverY)), "-");
}

TEST(BarController, AReloadCarriesTheSlideAndTheHeldButton) {
    Controller c(kBar, {-116, true, false, false});
    EXPECT_EQ(Describe(c.Press(1, kPlay)), "capture frame -1>3 connect");
    core::autohide::Geometry taller = kBar;
    taller.height = 200;
    taller.hiddenTop = -196;
    EXPECT_EQ(Describe(c.Reloaded(taller)), "moved trim look");
    EXPECT_EQ(c.State(), (core::autohide::State{-196, true, false, false}));
    EXPECT_EQ(c.Bar().height, 200);
    EXPECT_EQ(c.Held(), kPlay);
    EXPECT_EQ(Describe(c.Release(1)), "send 3 frame 3>-1 uncapture");
    // The pointer near the new bar's strip: it comes down.
    EXPECT_EQ(Describe(c.PointerAt(kOverX, 0)), "raise");
}

}  // namespace

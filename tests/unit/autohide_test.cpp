#include "core/AutoHide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using core::autohide::Geometry;
using core::autohide::PollAction;
using core::autohide::State;

// A 200 x 28 pixel bar whose left edge is at pixel 400, on a screen with the given factor.
Geometry Bar(double factor, int paddingPx, int handlePx) {
    const float height = static_cast<float>(28 * factor);
    const auto handle = static_cast<std::int16_t>(std::nearbyint(handlePx * factor));
    return {static_cast<float>(400 * factor),
            static_cast<float>(200 * factor),
            height,
            static_cast<std::int16_t>(std::nearbyint(paddingPx * factor)),
            static_cast<std::int16_t>(std::nearbyint(handle - height)),
            factor,
            factor};
}

const State kShown{0, false, false, false};

struct PollCase {
    const char* what;
    Geometry bar;
    State state;
    int x, y;
    PollAction expected;
};

TEST(Poll, NearTestBoundsAndTheTopRow) {
    const Geometry margin8 = Bar(15, 8, 4);  // padding 120 twips, hidden top -360
    const Geometry margin0 = Bar(15, 0, 1);  // hidden top 15 - 420 = -405
    const State hidden8{static_cast<float>(margin8.hiddenTop), true, false, false};
    const State hidden0{static_cast<float>(margin0.hiddenTop), true, false, false};
    const PollCase cases[] = {
        {"inside a shown bar", margin8, kShown, 500, 10, PollAction::Nothing},
        {"exactly padding left of the bar (mx = -Padding)", margin8, kShown, 392, 10, PollAction::SlideUp},
        {"one pixel inside the left margin", margin8, kShown, 393, 10, PollAction::Nothing},
        {"exactly padding right of the right edge (mx = Width + Padding)", margin8, kShown, 608, 10,
         PollAction::Nothing},
        {"one pixel beyond the right margin", margin8, kShown, 609, 10, PollAction::SlideUp},
        {"exactly padding below the bottom edge", margin8, kShown, 400 + 100, 36, PollAction::Nothing},
        {"one pixel below the bottom margin", margin8, kShown, 500, 37, PollAction::SlideUp},
        {"hidden: over the strip", margin8, hidden8, 500, 0, PollAction::SlideDown},
        {"hidden: at the bottom of the strip's margin", margin8, hidden8, 500, 12, PollAction::SlideDown},
        {"hidden: below the strip's margin", margin8, hidden8, 500, 13, PollAction::Nothing},
        {"hidden: left margin", margin8, hidden8, 393, 2, PollAction::SlideDown},
        {"hidden: beyond the left margin", margin8, hidden8, 392, 2, PollAction::Nothing},
        {"see-through corner pixel of the bar counts as the bar", margin8, hidden8, 400, 0,
         PollAction::SlideDown},
        {"top row over a shown bar, margin 0", margin0, kShown, 450, 0, PollAction::Nothing},
        {"top row at the bar's right edge (mx = Width), margin 0", margin0, kShown, 600, 0,
         PollAction::Nothing},
        {"top row at the bar's exact left edge (mx = 0), margin 0", margin0, kShown, 400, 0,
         PollAction::SlideUp},
        {"second row over a shown bar, margin 0", margin0, kShown, 450, 1, PollAction::Nothing},
        {"hidden, margin 0, 1-pixel handle: row 0", margin0, hidden0, 450, 0, PollAction::SlideDown},
        {"hidden, margin 0, 1-pixel handle: row 1 (bottom bound inclusive)", margin0, hidden0, 450, 1,
         PollAction::SlideDown},
        {"hidden, margin 0, 1-pixel handle: row 2", margin0, hidden0, 450, 2, PollAction::Nothing},
        {"hidden, margin 0: the leftmost pixel column is not near", margin0, hidden0, 400, 0,
         PollAction::Nothing},
        {"pointer unreadable: (0, 0) is far from this bar", margin8, kShown, 0, 0, PollAction::SlideUp},
    };
    for (const PollCase& c : cases)
        EXPECT_EQ(core::autohide::Poll(c.bar, c.state, c.x, c.y), c.expected) << c.what;
}

TEST(Poll, ANegativeMarginShrinksTheNearArea) {
    const Geometry bar = Bar(15, -2, 4);  // padding -30 twips
    EXPECT_FALSE(core::autohide::IsNear(bar, 0, 402, 10));
    EXPECT_TRUE(core::autohide::IsNear(bar, 0, 403, 10));
    EXPECT_TRUE(core::autohide::IsNear(bar, 0, 598, 10));
    EXPECT_FALSE(core::autohide::IsNear(bar, 0, 599, 10));
    EXPECT_FALSE(core::autohide::IsNear(bar, 0, 500, 2));  // my = 30 is not > 30
    // The top row still holds a shown bar.
    EXPECT_EQ(core::autohide::Poll(bar, kShown, 500, 0), PollAction::Nothing);
}

TEST(Poll, ASlideInProgressIsNeverReversed) {
    const Geometry bar = Bar(15, 8, 4);
    const State slidingDown{-200, true, true, false};
    const State slidingUp{-200, false, false, true};
    EXPECT_EQ(core::autohide::Poll(bar, slidingDown, 900, 300), PollAction::Nothing);  // pointer gone
    EXPECT_EQ(core::autohide::Poll(bar, slidingUp, 500, 5), PollAction::Nothing);      // pointer back
    // While it stays near during the slide down, every poll asks again (topmost re-asserted).
    EXPECT_EQ(core::autohide::Poll(bar, slidingDown, 500, 5), PollAction::SlideDown);
    EXPECT_EQ(core::autohide::Poll(bar, slidingUp, 900, 300), PollAction::SlideUp);
}

// Runs one slide to its end and returns the tops after each tick; checks the other timer stops.
std::vector<float> Slide(const Geometry& bar, State state, bool down) {
    std::vector<float> tops;
    for (int tick = 0; tick < 10000; ++tick) {
        state = down ? core::autohide::SlideDownTick(bar, state) : core::autohide::SlideUpTick(bar, state);
        EXPECT_FALSE(down ? state.slideUp : state.slideDown);
        tops.push_back(state.top);
        if (!(down ? state.slideDown : state.slideUp)) {
            EXPECT_EQ(state.hidden, !down);
            return tops;
        }
    }
    ADD_FAILURE() << "the slide never ended";
    return tops;
}

struct SlideCase {
    const char* what;
    double factor;
    int handlePx;
};

TEST(Slide, StepsOfFivePixelsEndingExactlyOnTheirTargets) {
    const SlideCase cases[] = {
        {"96 dpi", 15, 4},
        {"120 dpi", 12, 4},
        {"110 dpi (fractional factor)", 1440.0 / 110, 4},
        {"hidden top not a multiple of the step", 15, 7},
        {"1-pixel handle", 15, 1},
    };
    for (const SlideCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Geometry bar = Bar(c.factor, 8, c.handlePx);
        const float step = static_cast<float>(5 * c.factor);

        const std::vector<float> up = Slide(bar, State{0, false, false, true}, false);
        ASSERT_GE(up.size(), 2u);
        // The last move lands exactly on the hidden top, and the tick after it ends the slide.
        EXPECT_EQ(up.back(), static_cast<float>(bar.hiddenTop));
        EXPECT_EQ(up[up.size() - 2], static_cast<float>(bar.hiddenTop));
        float previous = 0;
        for (size_t i = 0; i + 1 < up.size(); ++i) {
            const float moved = previous - up[i];
            EXPECT_GT(moved, 0);
            EXPECT_LE(moved, step * 1.0001f);
            previous = up[i];
        }
        const auto ticksUp = static_cast<size_t>(std::ceil(-bar.hiddenTop / step - 1e-4));
        EXPECT_EQ(up.size(), ticksUp + 1);

        const std::vector<float> down =
            Slide(bar, State{static_cast<float>(bar.hiddenTop), true, true, false}, true);
        EXPECT_EQ(down.back(), 0.0f);
        EXPECT_EQ(down[down.size() - 2], 0.0f);
        EXPECT_EQ(down.size(), up.size());
    }
}

TEST(Slide, TheDefaultSkinTakesFiveMovesEachWay) {
    const Geometry bar = Bar(15, 8, 4);  // hidden top -360, steps of 75
    EXPECT_EQ(Slide(bar, State{0, false, false, true}, false),
              (std::vector<float>{-75, -150, -225, -300, -360, -360}));
    EXPECT_EQ(Slide(bar, State{-360, true, true, false}, true),
              (std::vector<float>{-285, -210, -135, -60, 0, 0}));
}

TEST(Slide, AHandleAsTallAsTheBarNeverLeavesTheScreen) {
    for (const int handlePx : {28, 40}) {
        const Geometry bar = Bar(15, 8, handlePx);
        ASSERT_GE(bar.hiddenTop, 0);
        const State up = core::autohide::SlideUpTick(bar, State{0, false, false, true});
        EXPECT_EQ(up, (State{0, true, false, false}));
        const State down = core::autohide::SlideDownTick(bar, State{0, true, true, false});
        EXPECT_EQ(down, (State{0, false, false, false}));
    }
}

TEST(Slide, EachSlideStopsTheOther) {
    const Geometry bar = Bar(15, 8, 4);
    EXPECT_EQ(core::autohide::SlideDownTick(bar, State{-100, true, true, true}),
              (State{-25, true, true, false}));
    EXPECT_EQ(core::autohide::SlideUpTick(bar, State{-100, false, true, true}),
              (State{-175, false, false, true}));
}

}  // namespace

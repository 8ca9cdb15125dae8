#include "core/PointerTrack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/AutoHide.h"

namespace {

using core::pointer::Point;

TEST(PointerTrack, TheScreenPlaceOutlivesASlideAndGivesThePixelUnderThePointerNow) {
    struct Case {
        const char* what;
        double surfaceX, surfaceY;  // the last event's place on the surface
        Point originThen;           // the surface's corner then
        Point originNow;            // and now, after a slide the compositor said nothing of
        Point screen, onSurfaceNow;
    };
    const Case cases[] = {
        {"still bar", 58.0, 26.0, {392, -24}, {392, -24}, {450, 2}, {58, 26}},
        {"slid down under a still pointer", 58.0, 26.0, {392, -24}, {392, 0}, {450, 2}, {58, 2}},
        {"slid up under it", 58.0, 2.0, {392, 0}, {392, -24}, {450, 2}, {58, 26}},
        {"half way", 10.0, 20.0, {0, -24}, {0, -9}, {10, -4}, {10, 5}},
        {"a fraction is the pixel it falls in", 7.99, 0.5, {100, 0}, {100, 0}, {107, 0}, {7, 0}},
        {"left of the corner is the pixel before it", -0.25, -1.5, {100, 10}, {100, 10}, {99, 8}, {-1, -2}},
    };
    for (const Case& c : cases) {
        core::pointer::Track track;
        track.Seen(c.surfaceX, c.surfaceY, c.originThen);
        EXPECT_TRUE(track.Inside()) << c.what;
        EXPECT_EQ(track.Screen(), c.screen) << c.what;
        const Point now = track.OnSurface(c.originNow);
        EXPECT_EQ(now, c.onSurfaceNow) << c.what << ": " << now.x << ", " << now.y;
    }
}

TEST(PointerTrack, APointerThatLeftIsAwayUntilItIsSeenAgain) {
    core::pointer::Track track;
    EXPECT_EQ(track.Screen(), core::pointer::kAway);  // not seen yet
    track.Seen(5, 5, {10, 10});
    track.Left();
    EXPECT_FALSE(track.Inside());
    EXPECT_EQ(track.Screen(), core::pointer::kAway);
    track.Seen(1, 2, {0, -24});
    EXPECT_EQ(track.Screen(), (Point{1, -22}));
}

TEST(PointerTrack, AwayIsNearNoBar) {
    // The farthest a bar can reach: the widest margin, the biggest bar, at either end of what a
    // window's pixel coordinates hold, on screens from 1440 dots per inch to 1.
    for (const double perPixel : {1.0, 15.0, 1440.0})
        for (const float left : {-32768.0f * 15, 0.0f, 32767.0f * 15}) {
            const core::autohide::Geometry bar{left,   32767.0f * 15, 32767.0f * 15, 32767,
                                               -32768, perPixel,      perPixel};
            for (const float top : {-32768.0f * 15, -32768.0f, 0.0f})
                EXPECT_FALSE(core::autohide::IsNear(bar, top, core::pointer::kAway.x, core::pointer::kAway.y))
                    << "left " << left << " top " << top << " at " << perPixel << " twips a pixel";
        }
}

// A shell told of the pointer by a server that makes some crossings up (XWayland): each row is what
// the server said, in order, and where the pointer is taken to be after it.
TEST(PointerTrack, CrossingsTrustMotionAndWhatFollowsFromIt) {
    enum Kind { kMoved, kLeftForAWindow, kLeftForNone, kEnteredFromAWindow, kEnteredFromNone };
    struct Step {
        Kind kind;
        Point at;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        Point screen;
    };
    const Point bar{150, 2}, beside{92, 1};
    const std::vector<Case> cases = {
        {"not seen yet", {}, core::pointer::kAway},
        {"moved over the bar", {{kMoved, bar}}, bar},
        {"came from a native window: the entry and its motion",
         {{kEnteredFromNone, beside}, {kMoved, beside}},
         beside},
        {"left for a native window: the server's pointer stays on the bar",
         {{kMoved, bar}, {kLeftForNone, {}}},
         core::pointer::kAway},
        // Mapped or moved under the spot where the server last saw it: no motion comes.
        {"a window of ours put under the stale spot",
         {{kMoved, bar}, {kLeftForNone, {}}, {kEnteredFromNone, bar}},
         core::pointer::kAway},
        {"and from it into the other of ours",
         {{kLeftForNone, {}}, {kEnteredFromNone, bar}, {kLeftForAWindow, {}}, {kEnteredFromAWindow, bar}},
         core::pointer::kAway},
        {"a start under the stale spot: the margin, then the bar over it",
         {{kEnteredFromNone, bar}, {kLeftForAWindow, {}}, {kEnteredFromAWindow, bar}},
         core::pointer::kAway},
        // The bar slides under a pointer over the margin: the server knows where it is.
        {"from one of ours seen into the other",
         {{kMoved, beside}, {kLeftForAWindow, {}}, {kEnteredFromAWindow, beside}},
         beside},
        {"from another program's window, where the server saw it", {{kEnteredFromAWindow, bar}}, bar},
        {"left for another program's window", {{kMoved, bar}, {kLeftForAWindow, {}}}, core::pointer::kAway},
        {"motion makes it real again", {{kEnteredFromNone, bar}, {kMoved, beside}}, beside},
    };
    for (const Case& c : cases) {
        core::pointer::Crossings crossings;
        for (const Step& step : c.steps) {
            switch (step.kind) {
                case kMoved:
                    crossings.Moved(step.at);
                    break;
                case kLeftForAWindow:
                    crossings.Left(true);
                    break;
                case kLeftForNone:
                    crossings.Left(false);
                    break;
                case kEnteredFromAWindow:
                    crossings.Entered(step.at, true);
                    break;
                case kEnteredFromNone:
                    crossings.Entered(step.at, false);
                    break;
            }
        }
        EXPECT_EQ(crossings.Screen(), c.screen) << c.what;
    }
}

}  // namespace

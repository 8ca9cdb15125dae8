#include "core/InputRegion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/AutoHide.h"

namespace {

using core::composer::Rect;

// A mask from rows of '#' (solid) and '.'.
core::region::Mask MaskOf(const std::vector<std::string>& rows) {
    core::region::Mask mask{static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), {}};
    for (const std::string& row : rows)
        for (const char c : row) mask.solid.push_back(c == '#');
    return mask;
}

std::string Describe(const std::vector<Rect>& rects) {
    std::string text;
    for (const Rect& r : rects)
        text += "[" + std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) +
                "," + std::to_string(r.bottom) + ") ";
    return text;
}

bool InRegion(const std::vector<Rect>& rects, int x, int y) {
    for (const Rect& r : rects)
        if (r.Contains(x, y)) return true;
    return false;
}

TEST(InputRegion, TheRingReachesTheLastPixelTheMarginTakes) {
    struct Case {
        std::int16_t padding;
        double perPixel;
        int ring;
    };
    const Case cases[] = {
        {0, 15, 1},  // no margin: the pixel past the bar's edge is still near
        {-5, 15, 1},
        {-15, 15, 1},
        {-32768, 15, 1},
        {1, 15, 1},
        {15, 15, 2},
        {16, 15, 2},
        {120, 15, 9},
        {135, 12, 12},
        {32767, 15, 2185},
        {32767, 1, core::region::kMaxRing},  // a margin wider than any screen asks for no more
        {30, 0, 1},                          // no screen
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::region::Ring(c.padding, c.perPixel), c.ring)
            << c.padding << " twips at " << c.perPixel;
}

TEST(InputRegion, TheNearTestsReachStrictBeforeInclusiveAfter) {
    struct Case {
        std::int16_t padding;
        double perPixel;
        int before, after;
    };
    const Case cases[] = {
        {0, 15, -1, 1},  // no margin: not the first pixel (strict), the one past the end (inclusive)
        {15, 15, 0, 2},  // one pixel's margin: not the pixel before, two after
        {20, 15, 1, 2},  // a margin between pixels
        {30, 15, 1, 3},
        {120, 15, 7, 9},
        {32767, 15, 2184, 2185},
        {-5, 15, -1, 0},
        {-15, 15, -2, 0},
        {-300, 15, -21, -19},
        {32767, 1, core::region::kMaxRing + 1,
         core::region::kMaxRing + 2},  // no further than the widest ring
    };
    for (const Case& c : cases) {
        const core::region::Reach reach = core::region::NearReach(c.padding, c.perPixel);
        EXPECT_EQ(reach.before, c.before) << c.padding << " twips at " << c.perPixel;
        EXPECT_EQ(reach.after, c.after) << c.padding << " twips at " << c.perPixel;
    }
}

TEST(InputRegion, RunsOfARowAndTheSameRunsBelowMakeOneRectangle) {
    struct Case {
        const char* what;
        std::vector<std::string> mask;
        std::vector<Rect> runs;
    };
    const std::vector<Case> cases = {
        {"all solid", {"####", "####", "####"}, {{0, 0, 4, 3}}},
        {"nothing solid", {"....", "...."}, {}},
        {"rounded corners", {".##.", "####", "####", ".##."},
         {{1, 0, 3, 1}, {0, 1, 4, 3}, {1, 3, 3, 4}}},
        {"two columns", {"#..#", "#..#", "#..#"}, {{0, 0, 1, 3}, {3, 0, 4, 3}}},
        {"a hole", {"####", "#..#", "####"}, {{0, 0, 4, 1}, {0, 1, 1, 2}, {3, 1, 4, 2}, {0, 2, 4, 3}}},
        {"a run that starts alike but ends otherwise", {"##..", "###.", "###."}, {{0, 0, 2, 1}, {0, 1, 3, 3}}},
        {"the same run again after a gap row", {"#...", "....", "#..."}, {{0, 0, 1, 1}, {0, 2, 1, 3}}},
        {"one of two runs goes on", {"#.#.", "..#.", "#.#."}, {{0, 0, 1, 1}, {2, 0, 3, 3}, {0, 2, 1, 3}}},
    };
    for (const Case& c : cases) {
        const std::vector<Rect> runs = core::region::Runs(MaskOf(c.mask));
        EXPECT_EQ(Describe(runs), Describe(c.runs)) << c.what;
        // Exactly the solid pixels, each once.
        const core::region::Mask mask = MaskOf(c.mask);
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x) {
                int covered = 0;
                for (const Rect& r : runs) covered += r.Contains(x, y);
                EXPECT_EQ(covered, mask.At(x, y) ? 1 : 0) << c.what << " at " << x << ", " << y;
            }
    }
}

// The region of a shown bar against the auto-hide rules themselves: a surface pixel is in it when
// it is one of the bar's solid pixels, or when the rules keep a shown bar of that one pixel down
// with the pointer there (the near test, and on the top row the top row's rule), and it is on the
// surface.
TEST(InputRegion, AShownBarTakesThePointerWhereTheNearTestPutsItNearASolidPixel) {
    const std::vector<std::vector<std::string>> masks = {
        {".##.", "####", "#..#", ".##."},
        {"#.....#", ".......", "...#..."},
        {"######"},
        {"...", "..."},
    };
    const std::int16_t paddings[] = {0, 7, 15, 20, 30, 45, -15};
    for (const double perPixel : {15.0, 12.0})
        for (const std::vector<std::string>& rows : masks)
            for (const std::int16_t padding : paddings) {
                const core::region::Mask mask = MaskOf(rows);
                const int ring = core::region::Ring(padding, perPixel);
                const std::vector<Rect> shown = core::region::Shown(mask, padding, perPixel, perPixel);
                for (const Rect& r : shown)
                    ASSERT_FALSE(r.Empty());
                for (int y = -3; y < mask.height + ring + 3; ++y)
                    for (int x = -3; x < mask.width + 2 * ring + 3; ++x) {
                        const bool onSurface = x >= 0 && y >= 0 && x < mask.width + 2 * ring &&
                                               y < mask.height + ring;
                        bool near = false;
                        for (int by = 0; by < mask.height; ++by)
                            for (int bx = 0; bx < mask.width; ++bx) {
                                if (!mask.At(bx, by)) continue;
                                const core::autohide::Geometry pixel{
                                    static_cast<float>((ring + bx) * perPixel),
                                    static_cast<float>(perPixel),
                                    static_cast<float>(perPixel),
                                    padding,
                                    0,
                                    perPixel,
                                    perPixel};
                                const core::autohide::State shown{static_cast<float>(by * perPixel), false,
                                                                  false, false};
                                near |= (x == ring + bx && y == by) ||
                                        core::autohide::IsNear(pixel, shown.top, x, y) ||
                                        (by == 0 && core::autohide::Poll(pixel, shown, x, y) ==
                                                        core::autohide::PollAction::Nothing);
                            }
                        EXPECT_EQ(InRegion(shown, x, y), near && onSurface)
                            << rows[0] << "... padding " << padding << " at " << perPixel << ": (" << x << ", "
                            << y << ") " << Describe(shown);
                    }
            }
}

TEST(InputRegion, AHiddenBarTakesThePointerOverItsStripAndItsMargin) {
    struct Case {
        const char* what;
        int width, height, handle;
        std::int16_t padding;
        std::vector<Rect> region;
    };
    const std::vector<Case> cases = {
        // 200 x 28 at 15 twips a pixel: the strip is rows 24 to 27 at x 9 (the ring's 9 pixels).
        {"a margin of 8 pixels", 200, 28, 4, 120, {{2, 17, 218, 37}}},
        // The strip's own pixels, and what is near: not its first column and row, the ones past it.
        {"no margin", 200, 28, 4, 0, {{1, 24, 201, 28}, {2, 25, 202, 29}}},
        {"a negative margin", 200, 28, 4, -60, {{1, 24, 201, 28}}},  // its own pixels alone
        {"a margin of half a pixel", 200, 28, 4, 7, {{1, 24, 202, 29}}},  // a ring of 1
        {"no strip", 200, 28, 0, 120, {}},
        {"a strip taller than the bar", 20, 10, 30, 15, {{2, 0, 24, 12}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(core::region::Hidden(c.width, c.height, c.handle, c.padding, 15, 15)),
                  Describe(c.region))
            << c.what;
}

TEST(InputRegion, EachSlideStateTakesItsRegion) {
    struct Case {
        const char* what;
        core::autohide::State state;
        core::region::Use use;
    };
    const Case cases[] = {
        {"shown at rest", {0, false, false, false}, core::region::Use::Shown},
        {"hidden at rest", {-360, true, false, false}, core::region::Use::Hidden},
        {"the slide down's start", {-360, true, true, false}, core::region::Use::Shown},
        {"sliding down", {-200, true, true, false}, core::region::Use::Shown},
        {"the slide up's start", {0, false, false, true}, core::region::Use::Leaving},
        {"sliding up", {-200, false, false, true}, core::region::Use::Leaving},
        // A tick more before it counts as hidden: a pointer beside the strip then is to be heard.
        {"up at the hidden top", {-360, false, false, true}, core::region::Use::Leaving},
    };
    for (const Case& c : cases) EXPECT_EQ(core::region::For(c.state), c.use) << c.what;
}

// While the bar slides up, a pointer that comes where the hidden strip will take it is heard at
// once (the compositor says nothing when the strip's region replaces this one); elsewhere it is
// taken where the shown bar takes it, and nowhere else: a press on a see-through pixel below the
// strip's margin goes on reaching the window beneath.
TEST(InputRegion, ASlideUpTakesThePointerWhereTheShownBarAndTheHiddenStripDo) {
    struct Case {
        std::vector<std::string> mask;
        int handle;
        std::int16_t padding;
    };
    const std::vector<Case> cases = {
        {{"######", "######", "######", "######", "######", "######"}, 2, 15},
        // See-through beside the strip.
        {{"######", "#.....", "#.....", "#.....", "#.....", "#....."}, 2, 30},
        {{"..##..", "......", "......", "......", "......", "......"}, 1, 0},
        {{"######", "######", "######", "######"}, 4, -15},  // the whole bar a strip
    };
    for (const Case& c : cases) {
        const core::region::Mask mask = MaskOf(c.mask);
        const int ring = core::region::Ring(c.padding, 15);
        const std::vector<Rect> shown = core::region::Shown(mask, c.padding, 15, 15);
        const std::vector<Rect> hidden =
            core::region::Hidden(mask.width, mask.height, c.handle, c.padding, 15, 15);
        const int hiddenTop = c.handle - mask.height;
        for (int top = hiddenTop; top <= 0; ++top) {
            const std::vector<Rect> leaving = core::region::Leaving(shown, hidden, top - hiddenTop);
            for (int y = -1; y < mask.height + ring + 1; ++y)
                for (int x = -1; x < mask.width + 2 * ring + 1; ++x) {
                    const int screenY = y + top;
                    if (screenY < 0) continue;  // above the screen: no pointer gets there
                    // Where the hidden bar takes it.
                    const bool strip = InRegion(hidden, x, screenY - hiddenTop);
                    EXPECT_EQ(InRegion(leaving, x, y), InRegion(shown, x, y) || strip)
                        << c.mask[1] << "... padding " << c.padding << ", top " << top << ": (" << x << ", "
                        << y << ") " << Describe(leaving);
                }
        }
    }
}

}  // namespace

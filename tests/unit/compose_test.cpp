// The composer every shell draws from: which part each pixel of the bar comes from.
#include "core/Compose.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using composer::Pixels;
using composer::Rgb;

constexpr Rgb kGrey{90, 90, 90};

// A 10 x 4 grey bar; button 0 a 4 x 2 container at (1, 1), button 1 a 4 x 2 container at (3, 1)
// over it, button 2 hanging off the right edge at (8, 2); every strip's pixel (x, y) is (i, x, y)
// for button i.
composer::Bar MakeBar() {
    composer::Bar bar;
    bar.background = Pixels(10, 4, kGrey);
    const composer::Rect boxes[] = {{1, 1, 5, 3}, {3, 1, 7, 3}, {8, 2, 12, 4}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    for (int i = 0; i < buttons::kCount; ++i) {
        composer::Button& b = bar.buttons[i];
        b.strip = Pixels(8, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 8; ++x)
                b.strip->at(x, y) = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(x),
                                     static_cast<std::uint8_t>(y)};
        b.placed = true;
        b.box = boxes[i];
        b.normal = {0, 0, 8, 2};
        b.pressed = {-4, 0, 4, 2};
    }
    return bar;
}

TEST(Compose, LaterButtonsLieOverEarlierOnesAndTheEdgeClipsThem) {
    const composer::Bar bar = MakeBar();
    struct Case {
        int x, y, held;
        int button;
        Rgb colour;
    };
    const Case cases[] = {
        {0, 0, -1, -1, kGrey},     // background
        {1, 1, -1, 0, {0, 0, 0}},  // button 0's normal frame
        {2, 2, 0, 0, {0, 5, 1}},   // held: its pressed frame, 4 columns on
        {3, 1, -1, 1, {1, 0, 0}},  // button 1 over button 0
        {4, 2, 0, 1, {1, 1, 1}},   // holding 0 leaves 1 as it is
        {9, 3, -1, 2, {2, 1, 1}},  // button 2, cut at the bar's edge
        {10, 3, -1, -1, kGrey},    // outside the bar: no button there
    };
    for (const Case& c : cases) {
        EXPECT_EQ(composer::ButtonAt(bar, c.x, c.y), c.button) << c.x << "," << c.y;
        if (c.x < 10) {
            EXPECT_EQ(composer::PixelAt(bar, c.held, c.x, c.y), c.colour) << c.x << "," << c.y;
        }
    }
    const Pixels window = composer::Compose(bar, 1);
    EXPECT_EQ(window.width, 10);
    EXPECT_EQ(window.at(3, 1), (Rgb{1, 4, 0}));
}

TEST(Compose, AnOddStripLeavesTheHeldFrameAColumnOfButtonFace) {
    // 5 px wide: the container is 3 px (2.5 rounded away from zero), the held strip starts at -3.
    composer::Bar bar = MakeBar();
    composer::Button& b = bar.buttons[0];
    b.strip = Pixels(5, 1);
    for (int x = 0; x < 5; ++x) b.strip->at(x, 0) = {static_cast<std::uint8_t>(x), 0, 0};
    b.box = {0, 0, 3, 1};
    b.normal = {0, 0, 5, 1};
    b.pressed = {-3, 0, 2, 1};
    const Pixels normal = composer::Frame(b, false, bar.buttonFace);
    const Pixels held = composer::Frame(b, true, bar.buttonFace);
    EXPECT_EQ(normal.rgb, (std::vector<Rgb>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}));
    EXPECT_EQ(held.rgb, (std::vector<Rgb>{{3, 0, 0}, {4, 0, 0}, bar.buttonFace}));
}

}  // namespace

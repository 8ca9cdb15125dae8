// The composer every shell draws from: which part each pixel of the bar comes from.
#include "core/Compose.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using core::composer::Pixels;
using core::composer::Rgb;

constexpr Rgb kGrey{90, 90, 90};

// A 10 x 4 grey bar; button 0 a 4 x 2 container at (1, 1), button 1 a 4 x 2 container at (3, 1)
// over it, button 2 hanging off the right edge at (8, 2); every strip's pixel (x, y) is (i, x, y)
// for button i.
core::composer::Bar MakeBar() {
    core::composer::Bar bar;
    bar.background = Pixels(10, 4, kGrey);
    const core::composer::Rect boxes[] = {
        {1, 1, 5, 3}, {3, 1, 7, 3}, {8, 2, 12, 4}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    for (int i = 0; i < core::buttons::kCount; ++i) {
        core::composer::Button& b = bar.buttons[i];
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
    const core::composer::Bar bar = MakeBar();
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
        EXPECT_EQ(core::composer::ButtonAt(bar, c.x, c.y), c.button) << c.x << "," << c.y;
        if (c.x < 10) {
            EXPECT_EQ(core::composer::PixelAt(bar, c.held, c.x, c.y), c.colour) << c.x << "," << c.y;
        }
    }
    const Pixels window = core::composer::Compose(bar, 1);
    EXPECT_EQ(window.width, 10);
    EXPECT_EQ(window.at(3, 1), (Rgb{1, 4, 0}));
}

TEST(Compose, AnOddStripLeavesTheHeldFrameAColumnOfButtonFace) {
    // 5 px wide: the container is 3 px (2.5 rounded away from zero), the held strip starts at -3.
    core::composer::Bar bar = MakeBar();
    core::composer::Button& b = bar.buttons[0];
    b.strip = Pixels(5, 1);
    for (int x = 0; x < 5; ++x) b.strip->at(x, 0) = {static_cast<std::uint8_t>(x), 0, 0};
    b.box = {0, 0, 3, 1};
    b.normal = {0, 0, 5, 1};
    b.pressed = {-3, 0, 2, 1};
    const Pixels normal = core::composer::Frame(b, false, bar.buttonFace);
    const Pixels held = core::composer::Frame(b, true, bar.buttonFace);
    EXPECT_EQ(normal.rgb, (std::vector<Rgb>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}));
    EXPECT_EQ(held.rgb, (std::vector<Rgb>{{3, 0, 0}, {4, 0, 0}, bar.buttonFace}));
}

// ---- alpha skins: premultiplied 0xAARRGGBB, each layer "over" the ones below it ----------------

// One pixel of colour `c` and alpha `a`.
Pixels Dot(Rgb c, std::uint8_t a) {
    Pixels p(1, 1, c);
    p.alpha = {a};
    return p;
}

// A 4 x 1 bar: each pixel of the background its own colour and alpha, and button 0 a 2 x 1 strip
// at (1, 0) whose frames are 1 x 1, over the background's pixel 1; the other buttons off the bar.
core::composer::Bar AlphaBar(Pixels background, Pixels strip) {
    core::composer::Bar bar;
    bar.background = std::move(background);
    for (core::composer::Button& b : bar.buttons) {
        b.strip = Pixels(2, 1, kGrey);
        b.placed = true;
        b.box = {10, 0, 11, 1};
        b.normal = {0, 0, 2, 1};
        b.pressed = {-1, 0, 1, 1};
    }
    bar.buttons[0].strip = std::move(strip);
    bar.buttons[0].box = {1, 0, 2, 1};
    return bar;
}

TEST(ComposeAlpha, TheKindOfSkinIsTheBackgrounds) {
    core::composer::Bar bar = AlphaBar(Pixels(4, 1, kGrey), Pixels(2, 1, kGrey));
    EXPECT_FALSE(bar.AlphaSkin());
    bar.buttons[0].strip->alpha = {128, 255};  // a strip's alpha alone does not make one
    EXPECT_FALSE(bar.AlphaSkin());
    bar.background->alpha = {255, 255, 0, 10};
    EXPECT_TRUE(bar.AlphaSkin());
    EXPECT_EQ(core::composer::ComposePremultiplied(bar, -1).size(), 4u);
}

TEST(ComposeAlpha, EachLayerIsDrawnOverTheOnesBelow) {
    const Rgb orange{200, 100, 0};
    struct Case {
        const char* what;
        Pixels background;  // 1 x 1, under the button
        Pixels normal, held;
        int heldButton;
        std::uint32_t expected;
    };
    const Case cases[] = {
        // 200 x 128 / 255 = 100.4 -> 100; 90 x 127 / 255 = 44.8 -> 45 under it.
        {"half over opaque", Dot(kGrey, 255), Dot(orange, 128), Dot(kGrey, 255), -1, 0xFF915F2D},
        {"half over see-through", Dot(kGrey, 0), Dot(orange, 128), Dot(kGrey, 255), -1, 0x80643200},
        // 128 + 128 x 127 / 255 = 192, and blue 128 x 127 / 255 = 63.75 -> 64.
        {"half over half", Dot({0, 0, 255}, 128), Dot(orange, 128), Dot(kGrey, 255), -1, 0xC0643240},
        {"opaque over anything", Dot(kGrey, 40), Dot(orange, 255), Dot(kGrey, 255), -1, 0xFFC86400},
        {"see-through shows the background", Dot(kGrey, 255), Dot(orange, 0), Dot(kGrey, 255), -1,
         0xFF5A5A5A},
        // 1 x 128 / 255 = 0.502 -> 1, 3 x 128 / 255 = 1.506 -> 2, 255 x 1 / 255 = 1.
        {"rounding", Dot(kGrey, 0), Dot({1, 3, 255}, 128), Dot(kGrey, 255), -1, 0x80010280},
        {"rounding at alpha 1", Dot(kGrey, 0), Dot({255, 127, 128}, 1), Dot(kGrey, 255), -1, 0x01010001},
        {"the held frame", Dot(kGrey, 255), Dot(orange, 255), Dot(orange, 128), 0, 0xFF915F2D},
        {"another button held", Dot(kGrey, 255), Dot(orange, 255), Dot(kGrey, 128), 1, 0xFFC86400},
    };
    for (const Case& c : cases) {
        Pixels bg(4, 1, {1, 1, 1});
        bg.alpha = {255, c.background.alpha[0], 255, 255};
        bg.at(1, 0) = c.background.at(0, 0);
        Pixels strip(2, 1);
        strip.at(0, 0) = c.normal.at(0, 0), strip.at(1, 0) = c.held.at(0, 0);
        strip.alpha = {c.normal.alpha[0], c.held.alpha[0]};
        const core::composer::Bar bar = AlphaBar(bg, strip);
        EXPECT_EQ(core::composer::PremultipliedAt(bar, c.heldButton, 1, 0), c.expected)
            << c.what << ": 0x" << std::hex << core::composer::PremultipliedAt(bar, c.heldButton, 1, 0);
        const std::vector<std::uint32_t> window = core::composer::ComposePremultiplied(bar, c.heldButton);
        EXPECT_EQ(window, (std::vector<std::uint32_t>{0xFF010101, c.expected, 0xFF010101, 0xFF010101}))
            << c.what;
    }
}

// Pictures without alpha in an alpha skin: the key is alpha 0, any other colour opaque; and where
// an odd strip leaves the held container bare, its face colour is opaque.
TEST(ComposeAlpha, OpaquePicturesAndTheButtonFace) {
    Pixels bg(4, 1, kGrey);
    bg.alpha = {255, 128, 0, 255};
    Pixels strip(3, 1, core::composer::kSeeThrough);  // odd: the container is 2 wide, the held strip at -2
    strip.at(2, 0) = {10, 20, 30};
    core::composer::Bar bar = AlphaBar(bg, strip);
    core::composer::Button& b = bar.buttons[0];
    b.box = {1, 0, 3, 1};
    b.normal = {0, 0, 3, 1};
    b.pressed = {-2, 0, 1, 1};
    bar.buttonFace = {240, 240, 240};
    // Not held: the key shows the half-transparent and the see-through background.
    EXPECT_EQ(core::composer::ComposePremultiplied(bar, -1),
              (std::vector<std::uint32_t>{0xFF5A5A5A, 0x802D2D2D, 0x00000000, 0xFF5A5A5A}));
    // Held: the strip's last column, then the face where the strip does not reach.
    EXPECT_EQ(core::composer::ComposePremultiplied(bar, 0),
              (std::vector<std::uint32_t>{0xFF5A5A5A, 0xFF0A141E, 0xFFF0F0F0, 0xFF5A5A5A}));
}

// Later buttons lie over earlier ones, each blended over what is already there.
TEST(ComposeAlpha, OverlappingButtonsBlendInTheirOrder) {
    Pixels bg(4, 1, {0, 0, 0});
    bg.alpha = {255, 255, 255, 0};
    core::composer::Bar bar = AlphaBar(bg, Pixels(2, 1, {255, 0, 0}));
    bar.buttons[0].strip->alpha = {128, 128};
    bar.buttons[1].strip = Pixels(2, 1, {0, 0, 255});
    bar.buttons[1].strip->alpha = {128, 128};
    bar.buttons[1].box = {1, 0, 2, 1};
    // Red over black: 0x80 red; blue over that: 0x80 blue and red 128 x 127 / 255 = 63.75 -> 64.
    EXPECT_EQ(core::composer::PremultipliedAt(bar, -1, 1, 0), 0xFF400080u);
    std::swap(bar.buttons[0].strip, bar.buttons[1].strip);
    EXPECT_EQ(core::composer::PremultipliedAt(bar, -1, 1, 0), 0xFF800040u);
}

}  // namespace

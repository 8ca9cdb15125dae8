// The bar at a monitor's scale: whole scales as blocks or @2x pictures, fractional ones reduced by
// area average, and clicks and redraws in screen pixels.
#include "core/Scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using core::composer::Pixels;
using core::composer::Rect;
using core::composer::Rgb;
using core::scale::View;

constexpr Rgb kKey = core::composer::kSeeThrough;
constexpr int kAll[] = {-1, 0, 1, 2, 3, 4};

std::uint8_t Byte(unsigned v) { return static_cast<std::uint8_t>(v & 0xFF); }

// A picture whose every pixel differs from its neighbours: (seed + x, seed + 7 y, seed + x y).
Pixels Distinct(int w, int h, unsigned seed) {
    Pixels p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.at(x, y) = {Byte(seed + x), Byte(seed + 7 * y), Byte(seed + static_cast<unsigned>(x * y))};
    return p;
}

// A 20 x 4 bar: button 0 a 4 x 2 container at (2, 1), button 1 one at (6, 1) with an odd 5-pixel strip
// (its held frame shows a column of button face), button 2 over both halves of them at (8, 2), button 3
// hanging off the right edge, button 4 outside; every picture distinct, with see-through pixels in it.
core::composer::Bar MakeBar() {
    core::composer::Bar bar;
    bar.background = Distinct(20, 4, 10);
    bar.background->at(0, 0) = kKey;
    bar.background->at(19, 3) = kKey;
    const Rect boxes[] = {{2, 1, 6, 3}, {6, 1, 9, 3}, {8, 2, 11, 4}, {18, 0, 22, 2}, {30, 0, 34, 2}};
    for (int i = 0; i < core::buttons::kCount; ++i) {
        core::composer::Button& b = bar.buttons[i];
        const int width = i == 1 ? 5 : 2 * boxes[i].Width();
        b.strip = Distinct(width, boxes[i].Height(), 40u * (i + 1));
        b.strip->at(1, 0) = kKey;
        b.placed = true;
        b.box = boxes[i];
        b.normal = {0, 0, width, b.box.Height()};
        b.pressed = {-(width + 1) / 2, 0, width - (width + 1) / 2, b.box.Height()};
    }
    bar.hiddenTop = -3;
    return bar;
}

// The same bar with alpha: each picture's alpha a pattern of its own, 0 and 255 among it.
core::composer::Bar MakeAlphaBar() {
    core::composer::Bar bar = MakeBar();
    const auto addAlpha = [](Pixels& p, unsigned seed) {
        p.alpha.resize(p.rgb.size());
        for (std::size_t k = 0; k < p.alpha.size(); ++k) p.alpha[k] = Byte(seed + 37 * k);
        p.alpha[0] = 0;
        p.alpha[1] = 255;
    };
    addAlpha(*bar.background, 3);
    for (int i = 0; i < core::buttons::kCount; ++i) addAlpha(*bar.buttons[i].strip, 11u * i);
    return bar;
}

// A @2x picture of `p` that is not its blocks: each pixel of a 2 x 2 block its own shade.
Pixels Twice(const Pixels& p) {
    Pixels twice = core::scale::Magnify(p, 2);
    for (int y = 0; y < twice.height; ++y)
        for (int x = 0; x < twice.width; ++x)
            if (twice.at(x, y) != kKey) twice.at(x, y).b = Byte(twice.at(x, y).b + 1 + x % 2 + 2 * (y % 2));
    return twice;
}

TEST(Scale, TheWholeScaleIsTheNextWholeNumberAtOrAboveTheFactor) {
    struct Case {
        double factor;
        int whole;
    };
    const Case cases[] = {
        {1.0, 1},
        {0.5, 1},
        {0.0, 1},
        {-2.0, 1},
        {std::numeric_limits<double>::quiet_NaN(), 1},
        {1.00001, 1},
        {1.25, 2},
        {1.5, 2},
        {1.75, 2},
        {2.0, 2},
        {2.0000000001, 2},
        {1.9999999, 2},
        {2.01, 3},
        {3.0, 3},
        {7.5, 8},
        {100.0, 8},
        {std::numeric_limits<double>::infinity(), 8},
    };
    for (const Case& c : cases) EXPECT_EQ(core::scale::WholeScale(c.factor), c.whole) << c.factor;
}

TEST(Scale, MagnifyMakesBlocksOfEachPixelAndItsAlpha) {
    Pixels p = Distinct(3, 2, 5);
    p.alpha = {0, 10, 20, 30, 40, 255};
    for (const int n : {1, 2, 3}) {
        const Pixels m = core::scale::Magnify(p, n);
        ASSERT_EQ(m.width, 3 * n);
        ASSERT_EQ(m.height, 2 * n);
        ASSERT_EQ(m.alpha.size(), m.rgb.size());
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x) {
                EXPECT_EQ(m.at(x, y), p.at(x / n, y / n)) << n << ": " << x << "," << y;
                EXPECT_EQ(m.AlphaAt(x, y), p.AlphaAt(x / n, y / n)) << n << ": " << x << "," << y;
            }
    }
    EXPECT_FALSE(core::scale::Magnify(Distinct(2, 2, 0), 2).HasAlpha());
}

TEST(Scale, AtFactorOneTheViewIsTheComposer) {
    for (const core::composer::Bar& bar : {MakeBar(), MakeAlphaBar()}) {
        const View view(bar, 1.0, 20, 4);
        EXPECT_EQ(view.Whole(), 1);
        for (const int held : kAll) {
            EXPECT_EQ(view.Compose(held), core::composer::Compose(bar, held)) << held;
            EXPECT_EQ(view.ComposePremultiplied(held), core::composer::ComposePremultiplied(bar, held))
                << held;
            for (const int before : kAll) {
                const std::vector<Rect> expected = core::composer::HeldChanged(bar, before, held);
                const std::vector<Rect> got = view.HeldChanged(before, held);
                ASSERT_EQ(got.size(), expected.size());
                for (std::size_t k = 0; k < got.size(); ++k) {
                    EXPECT_EQ(got[k].left, expected[k].left);
                    EXPECT_EQ(got[k].top, expected[k].top);
                    EXPECT_EQ(got[k].right, expected[k].right);
                    EXPECT_EQ(got[k].bottom, expected[k].bottom);
                }
            }
        }
        for (int y = -1; y <= 4; ++y)
            for (int x = -1; x <= 20; ++x)
                EXPECT_EQ(view.ButtonAt(x, y), core::composer::ButtonAt(bar, x, y));
    }
}

// At a whole scale without @2x pictures, each pixel of the bar at 1 becomes a block; the view
// composes the same as the composer on the bar at that scale, held frames and the odd strip's face
// column included.
TEST(Scale, AWholeScaleIsBlocksOfTheBarAtOne) {
    for (const core::composer::Bar& bar : {MakeBar(), MakeAlphaBar()}) {
        for (const int n : {2, 3}) {
            const View view(bar, n, 20 * n, 4 * n);
            EXPECT_EQ(view.Whole(), n);
            EXPECT_FALSE(view.UsedTwice());
            EXPECT_EQ(view.HiddenTop(), -3 * n);
            const core::composer::Bar whole = core::scale::WholeBar(bar, n);
            for (const int held : kAll) {
                const Pixels one = core::composer::Compose(bar, held);
                const Pixels got = view.Compose(held);
                const std::vector<std::uint32_t> onePremultiplied =
                    core::composer::ComposePremultiplied(bar, held);
                const std::vector<std::uint32_t> premultiplied = view.ComposePremultiplied(held);
                ASSERT_EQ(got.width, 20 * n);
                ASSERT_EQ(got.height, 4 * n);
                ASSERT_EQ(premultiplied.size(), got.rgb.size());
                for (int y = 0; y < got.height; ++y)
                    for (int x = 0; x < got.width; ++x) {
                        ASSERT_EQ(got.at(x, y), one.at(x / n, y / n))
                            << n << " " << held << ": " << x << "," << y;
                        ASSERT_EQ(premultiplied[y * got.width + x], onePremultiplied[(y / n) * 20 + x / n])
                            << n << " " << held << ": " << x << "," << y;
                    }
                EXPECT_EQ(got, core::composer::Compose(whole, held));
                EXPECT_EQ(premultiplied, core::composer::ComposePremultiplied(whole, held));
            }
        }
    }
}

// A @2x picture is drawn wherever there is one (and only there) at even scales, and only when it
// is exactly twice its picture; an odd scale draws blocks of the 1x.
TEST(Scale, TheTwicePicturesAreDrawnExactlyWhereTheSkinHasThem) {
    core::composer::Bar bar = MakeAlphaBar();
    bar.backgroundTwice = Twice(*bar.background);
    bar.backgroundTwice->alpha = core::scale::Magnify(*bar.background, 2).alpha;
    bar.buttons[2].stripTwice = Twice(*bar.buttons[2].strip);
    bar.buttons[2].stripTwice->alpha = core::scale::Magnify(*bar.buttons[2].strip, 2).alpha;
    bar.buttons[3].stripTwice = core::scale::Magnify(*bar.buttons[3].strip, 3);  // not twice: left out
    struct Case {
        int n;
        bool background, button2;
    };
    for (const Case c : {Case{2, true, true}, Case{3, false, false}, Case{4, true, true}}) {
        const View view(bar, c.n, 20 * c.n, 4 * c.n);
        EXPECT_EQ(view.UsedTwice(core::composer::Source::kBackground), c.background) << c.n;
        EXPECT_EQ(view.UsedTwice(2), c.button2) << c.n;
        for (const int i : {0, 1, 3, 4}) EXPECT_FALSE(view.UsedTwice(i)) << c.n << " " << i;
        EXPECT_EQ(view.UsedTwice(), c.background);
        const core::composer::Bar whole = core::scale::WholeBar(bar, c.n);
        const int half = c.n / 2;
        EXPECT_EQ(*whole.background, c.background ? core::scale::Magnify(*bar.backgroundTwice, half)
                                                  : core::scale::Magnify(*bar.background, c.n));
        EXPECT_EQ(*whole.buttons[2].strip, c.button2 ? core::scale::Magnify(*bar.buttons[2].stripTwice, half)
                                                     : core::scale::Magnify(*bar.buttons[2].strip, c.n));
        EXPECT_EQ(*whole.buttons[3].strip, core::scale::Magnify(*bar.buttons[3].strip, c.n));
        for (const int held : kAll) {
            EXPECT_EQ(view.Compose(held), core::composer::Compose(whole, held)) << c.n << " " << held;
            EXPECT_EQ(view.ComposePremultiplied(held), core::composer::ComposePremultiplied(whole, held))
                << c.n << " " << held;
        }
    }
    // At 2 a background pixel is its @2x pixel itself, where no button lies.
    const Pixels two = View(bar, 2.0, 40, 8).Compose(-1);
    EXPECT_EQ(two.at(1, 1), bar.backgroundTwice->at(1, 1));
    EXPECT_EQ(two.at(3, 0), bar.backgroundTwice->at(3, 0));
}

// A bar whose background at 2 is `row` in each of its 4 rows (a @2x picture of 8 x 4 over a 1x of
// 4 x 2), with its buttons off the bar: at 1.5 it is 6 x 3, each window pixel over 4/3 of a source
// pixel each way.
core::composer::Bar RowBar(const std::vector<Rgb>& row) {
    core::composer::Bar bar = MakeBar();
    bar.background = Pixels(4, 2, {1, 2, 3});
    bar.backgroundTwice = Pixels(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) bar.backgroundTwice->at(x, y) = row[x];
    for (core::composer::Button& b : bar.buttons) b.box = {40, 0, 41, 1};
    return bar;
}

TEST(ScaleReduced, ColourKeyPixelsAreSeeThroughFromHalfTheirAreaAndTheKeyNeverBleeds) {
    const Rgb red{200, 0, 0}, green{0, 100, 0}, blue{0, 0, 255};
    const Rgb nearKey{255, 0, 254}, otherNearKey{254, 0, 255};
    struct Case {
        const char* what;
        std::vector<Rgb> row;   // at 2
        std::vector<Rgb> want;  // at 1.5
    };
    const Case cases[] = {
        // 3/4 key: see-through; red and green half and half; 1/4 green, 3/4 red; key over both
        // halves; 1/4 key: blue alone, not mixed with magenta.
        {"coverage",
         {kKey, red, green, red, kKey, kKey, kKey, blue},
         {kKey, {100, 50, 0}, {150, 25, 0}, kKey, kKey, blue}},
        // Two colours a step off the key, half and half, average to the key itself: kept a step off.
        {"near the key",
         {nearKey, nearKey, otherNearKey, nearKey, nearKey, nearKey, nearKey, nearKey},
         {nearKey, nearKey, nearKey, nearKey, nearKey, nearKey}},
    };
    for (const Case& c : cases) {
        const View view(RowBar(c.row), 1.5, 6, 3);
        EXPECT_EQ(view.Whole(), 2);
        const Pixels got = view.Compose(-1);
        ASSERT_EQ(got.width, 6);
        ASSERT_EQ(got.height, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 6; ++x) {
                const Rgb g = got.at(x, y), w = c.want[x];
                EXPECT_EQ(g, w) << c.what << ": " << x << "," << y << " got " << int(g.r) << " " << int(g.g)
                                << " " << int(g.b);
            }
    }
}

TEST(ScaleReduced, BlocksOfACheckerboardAtOneAndAHalf) {
    // At 1: key, red / green, blue; at 2 blocks of 2, at 1.5 each window pixel a quarter or a half or
    // all of the 1x pixels under it.
    const Rgb red{200, 0, 0}, green{0, 100, 0}, blue{0, 0, 60};
    core::composer::Bar bar = MakeBar();
    bar.background = Pixels(2, 2);
    bar.background->at(0, 0) = kKey;
    bar.background->at(1, 0) = red;
    bar.background->at(0, 1) = green;
    bar.background->at(1, 1) = blue;
    for (core::composer::Button& b : bar.buttons) b.box = {40, 0, 41, 1};
    const Rgb want[3][3] = {
        {kKey, kKey, red},                   // half key above
        {kKey, {67, 33, 20}, {100, 0, 30}},  // a quarter key: the other three alone
        {green, {0, 50, 30}, blue},
    };
    const Pixels got = View(bar, 1.5, 3, 3).Compose(-1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(got.at(x, y), want[y][x]) << x << "," << y;
}

TEST(ScaleReduced, AlphaEdgesBlendAndStayPremultiplied) {
    // Opaque white beside clear at 1: the 1.5 window pixel over both halves is half white.
    core::composer::Bar bar = MakeBar();
    bar.background = Pixels(2, 1, {255, 255, 255});
    bar.background->alpha = {255, 0};
    for (core::composer::Button& b : bar.buttons) b.box = {40, 0, 41, 1};
    const std::vector<std::uint32_t> edge = View(bar, 1.5, 3, 2).ComposePremultiplied(-1);
    const std::vector<std::uint32_t> want = {0xFFFFFFFF, 0x80808080, 0, 0xFFFFFFFF, 0x80808080, 0};
    EXPECT_EQ(edge, want);

    // Any alpha skin at any fractional factor: every pixel premultiplied (alpha at least each
    // colour), and an opaque or clear area stays so.
    const core::composer::Bar alpha = MakeAlphaBar();
    for (const double factor : {1.25, 1.5, 1.75, 2.5}) {
        const int width = static_cast<int>(std::lround(20 * factor)),
                  height = static_cast<int>(std::lround(4 * factor));
        const View view(alpha, factor, width, height);
        for (const int held : kAll) {
            const std::vector<std::uint32_t> got = view.ComposePremultiplied(held);
            ASSERT_EQ(got.size(), static_cast<std::size_t>(width) * height);
            for (const std::uint32_t c : got) {
                const std::uint32_t a = c >> 24;
                ASSERT_GE(a, c >> 16 & 0xFF) << factor;
                ASSERT_GE(a, c >> 8 & 0xFF) << factor;
                ASSERT_GE(a, c & 0xFF) << factor;
            }
        }
    }
    core::composer::Bar opaque = MakeAlphaBar();
    for (std::uint8_t& a : opaque.background->alpha) a = 255;
    for (core::composer::Button& b : opaque.buttons) b.box = {40, 0, 41, 1};
    for (const std::uint32_t c : View(opaque, 1.5, 30, 6).ComposePremultiplied(-1)) ASSERT_EQ(c >> 24, 255u);
}

// Every pixel a held button changes lies in what HeldChanged names, at every factor.
TEST(ScaleReduced, HeldChangedCoversEveryPixelTheHeldButtonChanges) {
    const core::composer::Bar bar = MakeBar();
    for (const double factor : {1.0, 1.25, 1.5, 2.0, 2.5, 3.0}) {
        const int width = static_cast<int>(std::lround(20 * factor)),
                  height = static_cast<int>(std::lround(4 * factor));
        const View view(bar, factor, width, height);
        for (const int before : kAll)
            for (const int held : kAll) {
                const Pixels a = view.Compose(before), b = view.Compose(held);
                const std::vector<Rect> boxes = view.HeldChanged(before, held);
                int changed = 0;
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x) {
                        if (a.at(x, y) == b.at(x, y)) continue;
                        ++changed;
                        bool named = false;
                        for (const Rect& r : boxes) named = named || r.Contains(x, y);
                        ASSERT_TRUE(named)
                            << factor << " " << before << "->" << held << ": " << x << "," << y;
                    }
                for (const Rect& r : boxes) {
                    EXPECT_GE(r.left, 0);
                    EXPECT_GE(r.top, 0);
                    EXPECT_LE(r.right, width);
                    EXPECT_LE(r.bottom, height);
                }
                if (before != held && (before == 0 || held == 0)) {
                    EXPECT_GT(changed, 0);
                }
            }
    }
    // At 2 exactly the boxes times 2, cut at the edge.
    const std::vector<Rect> boxes = View(bar, 2.0, 40, 8).HeldChanged(0, 3);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ((std::vector<int>{boxes[0].left, boxes[0].top, boxes[0].right, boxes[0].bottom}),
              (std::vector<int>{4, 2, 12, 6}));
    EXPECT_EQ((std::vector<int>{boxes[1].left, boxes[1].top, boxes[1].right, boxes[1].bottom}),
              (std::vector<int>{36, 0, 40, 4}));
}

TEST(Scale, ClicksLandOnTheButtonUnderThemAtEveryFactor) {
    // Button 0's box is (2, 1)-(6, 3) at 1, button 1's (6, 1)-(9, 3), button 2 (8, 2)-(11, 4) over it.
    const core::composer::Bar bar = MakeBar();
    struct Case {
        double factor;
        int width, height;
        int x, y;
        int button;
    };
    const Case cases[] = {
        {2.0, 40, 8, 8, 4, 0},     // button 0's centre
        {2.0, 40, 8, 4, 2, 0},     // its top left pixel
        {2.0, 40, 8, 3, 2, -1},    // left of it
        {2.0, 40, 8, 4, 1, -1},    // above it
        {2.0, 40, 8, 11, 5, 0},    // its bottom right pixel
        {2.0, 40, 8, 12, 5, 1},    // button 1's first column
        {2.0, 40, 8, 11, 6, -1},   // below button 0
        {2.0, 40, 8, 16, 4, 2},    // button 2 over button 1
        {2.0, 40, 8, 39, 0, 3},    // button 3 at the bar's edge
        {2.0, 40, 8, 40, 0, -1},   // past it
        {1.5, 30, 6, 6, 3, 0},     // button 0's centre: (4, 2) at 1
        {1.5, 30, 6, 3, 1, 0},     // centre (3.5, 1.5) × 4/3 at 2 = (4.7, 2): its first
        {1.5, 30, 6, 2, 1, -1},    // (3.3, 2): left of it
        {1.5, 30, 6, 3, 0, -1},    // (4.7, 0.7): above it
        {1.5, 30, 6, 8, 3, 0},     // (11.3, 4.7): its last
        {1.5, 30, 6, 9, 3, 1},     // (12.7, 4.7): button 1
        {1.5, 30, 6, 8, 4, -1},    // (11.3, 6): below button 0
        {1.5, 30, 6, 29, 0, 3},    // the bar's last column: button 3
        {1.5, 30, 6, 30, 0, -1},   // outside
        {1.5, 30, 6, -1, 3, -1},   // outside
        {1.25, 25, 5, 10, 1, 1},   // (16.8, 2.4) at 2: button 1, whose right edge is 11.25 at 1.25
        {1.25, 25, 5, 11, 1, -1},  // (18.4, 2.4): three quarters of this pixel lie past it
    };
    for (const Case& c : cases) {
        const View view(bar, c.factor, c.width, c.height);
        EXPECT_EQ(view.ButtonAt(c.x, c.y), c.button) << c.factor << ": " << c.x << "," << c.y;
    }
}

}  // namespace

// The skin author's rules on small hand-made bars: where a warning starts and where it stops.
#include "skin/SkinRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Strips.h"

namespace {

using striptest::Beside;

using skin::rules::Bar;
using skin::rules::Pixels;
using skin::rules::Rect;
using skin::rules::Rgb;

constexpr Rgb kMagenta = skin::rules::kSeeThrough;
constexpr Rgb kGrey{90, 90, 90};

std::vector<std::string> Lines(const std::vector<skin::rules::Issue>& issues) {
    std::vector<std::string> lines;
    for (const auto& issue : issues) lines.push_back(skin::rules::Line(issue));
    return lines;
}

// A bar of w x h grey pixels and five 2 x 2 buttons of distinct colours in a row from (2, 2), 3
// pixels apart, laid out as at integer twips factors; the strips' pressed frames are darker.
Bar MakeBar(int w = 20, int h = 6) {
    Bar bar;
    bar.backgroundFile = "bg.bmp";
    bar.background = Pixels(w, h, kGrey);
    bar.buttonFace = {240, 240, 240};
    for (int i = 0; i < core::buttons::kCount; ++i) {
        skin::rules::Button& b = bar.buttons[i];
        b.file = std::string(core::buttons::kButtons[i].name) + ".bmp";
        Pixels strip(4, 2, Rgb{static_cast<std::uint8_t>(40 * i), 120, 30});
        for (int y = 0; y < 2; ++y)
            for (int x = 2; x < 4; ++x) strip.at(x, y) = {static_cast<std::uint8_t>(40 * i), 60, 30};
        b.strip = strip;
        b.placed = true;
        b.box = {2 + 3 * i, 2, 4 + 3 * i, 4};
        b.normal = {0, 0, 4, 2};
        b.pressed = {-2, 0, 2, 2};
    }
    return bar;
}

// Gives the bar's background an alpha channel, which makes it an alpha skin.
void WithAlpha(Bar& bar, std::uint8_t alpha = 200) {
    bar.background->alpha.assign(bar.background->rgb.size(), alpha);
}

// ---- colours next to the key ----------------------------------------------------------------

// `bar` blended towards the key: fraction 0 is the bar's colour, 1 the key.
Rgb Blend(Rgb bar, double fraction) {
    const auto mix = [&](int from, int to) {
        return static_cast<std::uint8_t>(std::lround(from + (to - from) * fraction));
    };
    return {mix(bar.r, 255), mix(bar.g, 0), mix(bar.b, 255)};
}

std::string Fringe(const std::string& file, int count, const std::string& at, const std::string& colour,
                   int percent, const std::string& beside) {
    return "warning: " + file + ": " + std::to_string(count) + (count == 1 ? " pixel" : " pixels") +
           " beside see-through ones " + (count == 1 ? "is" : "are") +
           " tinted towards magenta (the first at " + at + ", " + colour + ", lies " +
           std::to_string(percent) + " % of the way from " + beside +
           " beside it to the key): " + (count == 1 ? "it shows" : "they show") +
           " as a pink fringe; blend edges towards the bar's own colours, not towards magenta";
}

// Blends from a tenth to all of the way to the key, on a dark bar (the default skin's rim), a mid
// grey and a light bar, each as a rim pixel beside a see-through corner. Caught from a quarter on
// (kFringeTint): at a tenth or a fifth the tint of a one-pixel rim is lost to the eye. From about
// nine tenths on a blend is within kKeySlip of the key and told as a slip of the key; all the way is
// the key itself, see-through.
TEST(Fringe, BlendsTowardsTheKeyFromAQuarterOnAgainstDarkMidAndLightBars) {
    const Rgb bars[] = {{12, 13, 16}, {128, 128, 128}, {236, 236, 236}};
    const struct {
        int percent;
        bool fringe;
    } blends[] = {{10, false}, {20, false}, {30, true},  {45, true},
                  {60, true},  {80, true},  {100, false}};  // the key itself: see-through
    for (const Rgb bar : bars) {
        for (const auto& blend : blends) {
            const Rgb rim = Blend(bar, blend.percent / 100.0);
            const auto towards = skin::rules::TowardsKey(rim, bar);
            const std::string what = std::to_string(blend.percent) + " % from grey " + std::to_string(bar.r);
            if (blend.fringe) {
                ASSERT_TRUE(towards) << what;
                EXPECT_NEAR(*towards, blend.percent / 100.0, 0.01) << what;
            }
            Bar b = MakeBar();
            b.background = Pixels(20, 6, bar);
            b.background->at(19, 0) = kMagenta;
            b.background->at(18, 0) = rim;
            const auto lines = Lines(skin::rules::JudgePictures(b, "skin.ini"));
            if (!blend.fringe) {
                EXPECT_EQ(lines, std::vector<std::string>{}) << what;
                continue;
            }
            auto c = [](Rgb x) {
                return "(" + std::to_string(x.r) + "," + std::to_string(x.g) + "," + std::to_string(x.b) +
                       ")";
            };
            EXPECT_EQ(
                lines,
                (std::vector<std::string>{Fringe("bg.bmp", 1, "(18, 0)", c(rim), blend.percent, c(bar))}))
                << what;
        }
    }
    // Off the way to the key: the default skin's rim, a lighter blend of its outline and fill, and a
    // pink bar's slightly pinker rim, too small a step to see.
    EXPECT_FALSE(skin::rules::TowardsKey({63, 67, 76}, {12, 13, 16}));
    EXPECT_FALSE(skin::rules::TowardsKey({235, 20, 235}, {220, 40, 220}));
    EXPECT_FALSE(skin::rules::TowardsKey({200, 200, 200}, {12, 13, 16}));  // a light pixel beside a dark one
}

TEST(Fringe, OnlyWhereTheScreenShowsThePixelBesideASeeThroughOne) {
    const Rgb pink{230, 20, 230};
    Bar bar = MakeBar();
    Pixels& bg = *bar.background;
    bg.at(19, 0) = kMagenta;                // a see-through corner
    bg.at(18, 1) = pink;                    // beside it, on a diagonal
    bg.at(15, 0) = pink;                    // away from it: no fringe (and out of the rim's reach)
    bg.at(3, 2) = kMagenta;                 // under the prev button: never seen,
    bg.at(4, 2) = pink;                     // nor the pixel beside it
    bg.at(6, 1) = kMagenta;                 // just above the pause button's normal frame...
    bar.buttons[1].strip->at(1, 0) = pink;  // ...whose pixel below it is seen beside it
    bar.buttons[1].strip->at(3, 1) = pink;  // in the pressed frame: seen beside nothing see-through
    bg.at(0, 5) = kMagenta;                 // a pink area's corner cut out: pink is the bar's own colour
    for (const int x : {0, 1, 2}) bg.at(x, 4) = bg.at(x + 1, 5) = pink;
    EXPECT_EQ(Lines(skin::rules::JudgePictures(bar, "skin.ini")),
              (std::vector<std::string>{
                  Fringe("bg.bmp", 1, "(18, 1)", "(230,20,230)", 84, "(90,90,90)"),
                  Fringe("pause.bmp", 1, "(1, 0)", "(230,20,230)", 88, "(40,120,30)"),
              }));
}

std::string NotTheKey(const std::string& file, int count, const std::string& at, const std::string& colour) {
    return "warning: " + file + ": " + std::to_string(count) +
           (count == 1 ? " opaque pixel is" : " opaque pixels are") + " nearly magenta (the first at " + at +
           "): " + colour + " is not the key: the key is exactly 255,0,255; paint " +
           (count == 1 ? "it" : "them") + " 255,0,255 to see through, or a colour well away from magenta";
}

TEST(NearlyKey, WithinTwentyFourOfTheKeyInEachChannelAnywhereInAKeyedPicture) {
    const struct {
        Rgb colour;
        bool nearly;
    } cases[] = {
        {{254, 0, 254}, true},                           // colour reduction
        {{248, 0, 248}, true},                           // a 5-bit channel
        {{243, 14, 231}, true},                          // a JPEG round trip
        {{231, 24, 231}, true}, {{255, 0, 255}, false},  // the key itself
        {{230, 0, 255}, false}, {{255, 25, 255}, false}, {{255, 0, 230}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(skin::rules::NearlyKey(c.colour), c.nearly)
            << int(c.colour.r) << "," << int(c.colour.g) << "," << int(c.colour.b);

    // One line a file, counting each pixel once: under a button too, and in both frames; beside
    // see-through pixels they are this, not a fringe.
    Bar bar = MakeBar();
    for (const int x : {19, 3}) bar.background->at(x, 2) = {254, 0, 254};
    bar.background->at(18, 2) = kMagenta;
    bar.buttons[2].strip->at(3, 1) = {248, 0, 248};
    bar.buttons[2].strip->at(0, 0) = {250, 2, 250};
    const std::vector<std::string> keyed = {NotTheKey("bg.bmp", 2, "(3, 2)", "(254,0,254)"),
                                            NotTheKey("stop.bmp", 2, "(0, 0)", "(250,2,250)")};
    EXPECT_EQ(Lines(skin::rules::JudgePictures(bar, "skin.ini")), keyed);
    // In an alpha skin only the strips without alpha go by the key.
    WithAlpha(bar);
    EXPECT_EQ(Lines(skin::rules::JudgePictures(bar, "skin.ini")), std::vector<std::string>{keyed[1]});
    bar.buttons[2].strip->alpha.assign(8, 255);
    bar.buttons[2].strip->alpha[0] = 0;
    EXPECT_EQ(Lines(skin::rules::JudgePictures(bar, "skin.ini")), std::vector<std::string>{});
}

// ---- a strip's two frames ----------------------------------------------------------------------

constexpr Rgb kLine{12, 13, 16}, kNormalFace{90, 96, 110}, kPressedFace{40, 44, 50}, kGlyph{230, 230, 240};

// A w x h button drawn as skins draw them: a rounded outline around a face with a bar in the
// middle, on `back` (pure magenta: see-through corners).
Pixels Rounded(int w, int h, Rgb face, Rgb back = kGrey, bool glyph = true) {
    constexpr double kRadius = 4;
    Pixels p(w, h, back);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = std::max({kRadius - x - 0.5, 0.0, x + 0.5 - (w - kRadius)});
            const double dy = std::max({kRadius - y - 0.5, 0.0, y + 0.5 - (h - kRadius)});
            const double d = std::hypot(dx, dy);
            if (d > kRadius) continue;
            const bool edge = d > kRadius - 1.2 || x == 0 || y == 0 || x == w - 1 || y == h - 1;
            p.at(x, y) = edge                                                         ? kLine
                         : glyph && std::abs(2 * x + 1 - w) < 4 && y > 2 && y < h - 3 ? kGlyph
                                                                                      : face;
        }
    return p;
}

// One 32 x 12 button with glyph bars in the given columns (first, one past the last).
Pixels WithBars(const std::vector<std::pair<int, int>>& bars) {
    Pixels p = Rounded(32, 12, kNormalFace, kGrey, false);
    for (const auto& [from, to] : bars)
        for (int y = 3; y < 9; ++y)
            for (int x = from; x < to; ++x) p.at(x, y) = kGlyph;
    return p;
}

// The picture moved right and down, `fill` where it leaves.
Pixels Moved(const Pixels& f, int dx, int dy, Rgb fill) {
    Pixels p(f.width, f.height, fill);
    for (int y = std::max(0, dy); y < f.height; ++y)
        for (int x = std::max(0, dx); x < f.width; ++x) p.at(x, y) = f.at(x - dx, y - dy);
    return p;
}

Pixels Padded(const Pixels& f, int left, int right, Rgb fill = kMagenta) {
    return Beside(Beside(Pixels(left, f.height, fill), f), Pixels(right, f.height, fill));
}

// A frame drawn in two shades of its light and dark edges: raised, or sunken when held.
Pixels Bevel(int w, int h, bool raised) {
    const Rgb light{255, 255, 255}, dark{64, 64, 64};
    Pixels p(w, h, {192, 192, 192});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x == 0 || y == 0)
                p.at(x, y) = raised ? light : dark;
            else if (x == w - 1 || y == h - 1)
                p.at(x, y) = raised ? dark : light;
            else if (std::abs(2 * x + 1 - w) < 4 && y > 2 && y < h - 3)
                p.at(x, y) = {0, 0, 0};
    return p;
}

// A 60 x 16 bar with `strip` as the prev button at (30, 2), the bar cut out under it (so its
// see-through corners show nothing new), the other buttons left of it.
Bar WithStrip(Pixels strip) {
    Bar bar = MakeBar(60, 16);
    skin::rules::Button& b = bar.buttons[0];
    const int w = (strip.width + 1) / 2;
    b.box = {30, 2, 30 + w, 2 + strip.height};
    b.normal = {0, 0, strip.width, strip.height};
    b.pressed = {-w, 0, strip.width - w, strip.height};
    b.strip = std::move(strip);
    for (int y = b.box.top; y < b.box.bottom; ++y)
        for (int x = b.box.left; x < b.box.right; ++x) bar.background->at(x, y) = kMagenta;
    return bar;
}

TEST(Frames, TwoFramesOfOneButtonAndStripsThatAreNot) {
    const std::string prev = "warning: prev.bmp: ";
    const auto meet = [&](int at, int normal, int pressed, int half) {
        return prev + "its frames seem to meet at column " + std::to_string(at) +
               ", not in the middle at column " + std::to_string(half) + ": the normal frame looks " +
               std::to_string(normal) + " pixels wide and the pressed one " + std::to_string(pressed) +
               ", but the bar shows halves of " + std::to_string(half) + "; make both frames " +
               std::to_string(half) + " pixels wide";
    };
    const auto cut = [&](int half) {
        return prev + "it looks like one frame cut in two: its picture runs on across the middle (columns " +
               std::to_string(half - 1) + " and " + std::to_string(half) +
               "), where the normal frame should end and the pressed one begin; put the two frames side by "
               "side, each " +
               std::to_string(half) + " pixels wide";
    };
    const auto drawings = [&](const std::string& normal, const std::string& pressed,
                              const std::string& change) {
        return prev + "the normal frame's drawing takes columns " + normal +
               " of its half and the pressed "
               "frame's " +
               pressed + ": the button " + change +
               " when held; draw both the same width, in the same place of their halves";
    };
    const Pixels normal = Rounded(16, 12, kNormalFace), pressed = Rounded(16, 12, kPressedFace);
    const Pixels keyedNormal = Rounded(16, 12, kNormalFace, kMagenta);
    const Pixels keyedPressed = Rounded(16, 12, kPressedFace, kMagenta);
    const struct {
        const char* what;
        Pixels strip;
        std::vector<std::string> expected;
    } cases[] = {
        {"two frames of one outline", Beside(normal, pressed), {}},
        {"with see-through corners", Beside(keyedNormal, keyedPressed), {}},
        {"the pressed frame sunk by a row", Beside(normal, Moved(pressed, 0, 1, kGrey)), {}},
        {"the pressed frame moved a pixel right and down", Beside(normal, Moved(pressed, 1, 1, kGrey)), {}},
        {"see-through corners, the pressed frame moved",
         Beside(keyedNormal, Moved(keyedPressed, 1, 1, kMagenta)),
         {}},
        {"a raised and a sunken bevel", Beside(Bevel(16, 12, true), Bevel(16, 12, false)), {}},
        {"flat frames", Beside(Pixels(16, 12, {200, 40, 40}), Pixels(16, 12, {110, 0, 0})), {}},
        {"drawings alike in see-through margins",
         Beside(Padded(Rounded(12, 12, kNormalFace, kMagenta), 2, 2),
                Padded(Rounded(12, 12, kPressedFace, kMagenta), 2, 2)),
         {}},

        {"a single frame", Rounded(32, 12, kNormalFace), {cut(16)}},
        {"a single frame with see-through corners", Rounded(32, 12, kNormalFace, kMagenta), {cut(16)}},
        {"a single frame with a glyph's edge on the middle", WithBars({{16, 20}}), {cut(16)}},
        {"a single frame with the gap of a pause glyph on the middle",
         WithBars({{12, 15}, {17, 20}}),
         {cut(16)}},
        {"frames of 14 and 18",
         Beside(Rounded(14, 12, kNormalFace), Rounded(18, 12, kPressedFace)),
         {meet(14, 14, 18, 16)}},
        {"frames of 20 and 12",
         Beside(Rounded(20, 12, kNormalFace, kMagenta), Rounded(12, 12, kPressedFace, kMagenta)),
         {meet(20, 20, 12, 16)}},
        {"a narrower drawing in the normal frame",
         Beside(Padded(Rounded(10, 12, kNormalFace, kMagenta), 3, 3),
                Padded(Rounded(14, 12, kPressedFace, kMagenta), 1, 1)),
         {drawings("3 to 12", "1 to 14", "changes size")}},
        {"the pressed drawing off-centre",
         Beside(Padded(Rounded(12, 12, kNormalFace, kMagenta), 2, 2),
                Padded(Rounded(12, 12, kPressedFace, kMagenta), 4, 0)),
         {drawings("2 to 13", "4 to 15", "jumps sideways")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lines(skin::rules::JudgePictures(WithStrip(c.strip), "skin.ini")), c.expected) << c.what;
}

TEST(Layout, TouchingIsNeitherOutsideNorOverlapping) {
    struct Case {
        const char* what;
        Rect pause;  // the pause button's box; the prev button stays at (2, 2)-(4, 4)
        std::vector<std::string> expected;
    };
    const std::string pause = "warning: skin.ini, section [pos], keys pauseX, pauseY: the pause button at ";
    const Case cases[] = {
        {"beside prev, touching", {4, 2, 6, 4}, {}},
        {"in the bar's bottom right corner", {18, 4, 20, 6}, {}},
        {"one column over prev",
         {3, 3, 5, 5},
         {"warning: skin.ini, section [pos]: the prev button at (2, 2), 2 x 2 pixels, and the pause button "
          "at (3, 3), 2 x 2 pixels, overlap: pause is drawn over prev"}},
        {"one row below the bar",
         {10, 5, 12, 7},
         {pause + "(10, 5), 2 x 2 pixels, is partly outside the 20 x 6 background: it is cut off"}},
        {"just left of the bar",
         {-2, 2, 0, 4},
         {pause + "(-2, 2), 2 x 2 pixels, is wholly outside the 20 x 6 background: it cannot be seen"}},
    };
    for (const Case& c : cases) {
        Bar bar = MakeBar();
        bar.buttons[1].box = c.pause;
        EXPECT_EQ(Lines(skin::rules::JudgePictures(bar, "skin.ini")), c.expected) << c.what;
    }
}

TEST(Preview, RowsOfTheBarAndTheHandleWithSeeThroughOverTheChecker) {
    Bar bar = MakeBar();
    bar.background->at(0, 0) = kMagenta;
    bar.hiddenTop = -4;  // two rows stay on screen
    const Pixels sheet = skin::rules::Preview(bar);
    const int rowPitch = 6 + skin::rules::kPreviewGap;
    ASSERT_EQ(sheet.width, 20);
    ASSERT_EQ(sheet.height, 6 * rowPitch + 2);
    EXPECT_EQ(sheet.at(0, 0), skin::rules::Checker(0, 0));
    EXPECT_EQ(sheet.at(0, 6), skin::rules::kPreviewGapColour);
    EXPECT_EQ(sheet.at(2, 2), bar.buttons[0].strip->at(0, 0));                 // prev, normal
    EXPECT_EQ(sheet.at(2, rowPitch + 2), bar.buttons[0].strip->at(2, 0));      // prev held
    EXPECT_EQ(sheet.at(5, rowPitch + 2), bar.buttons[1].strip->at(0, 0));      // pause, normal meanwhile
    EXPECT_EQ(sheet.at(5, 2 * rowPitch + 2), bar.buttons[1].strip->at(2, 0));  // pause held
    EXPECT_EQ(sheet.at(2, 6 * rowPitch), bar.background->at(2, 4));            // the handle's first row
    bar.hiddenTop = -6;
    EXPECT_EQ(skin::rules::HandleRows(bar), 0);
    bar.hiddenTop = 0;  // a handle as tall as the bar: all of it stays
    EXPECT_EQ(skin::rules::HandleRows(bar), 6);
}

TEST(Preview, AtAScaleTheBarAsItIsDrawnThere) {
    Bar bar = MakeBar();
    bar.background->at(0, 0) = kMagenta;
    bar.hiddenTop = -4;
    // At 2 each pixel a block, the handle's two rows four; at 1.5 the 20 x 6 bar is 30 x 9, its
    // handle 3 rows.
    const Pixels two = skin::rules::Preview(bar, 2);
    ASSERT_EQ(two.width, 40);
    ASSERT_EQ(two.height, 6 * (12 + skin::rules::kPreviewGap) + 4);
    EXPECT_EQ(two.at(1, 1), skin::rules::Checker(1, 1));
    EXPECT_EQ(two.at(2, 0), kGrey);
    EXPECT_EQ(two.at(5, 5), bar.buttons[0].strip->at(0, 0));
    const Pixels reduced = skin::rules::Preview(bar, 1.5);
    EXPECT_EQ(reduced.width, 30);
    EXPECT_EQ(reduced.height, 6 * (9 + skin::rules::kPreviewGap) + 3);
    EXPECT_EQ(skin::rules::Preview(bar, 1), skin::rules::Preview(bar));
}

TEST(SkinScale, TwicePicturesOfAnotherKindAndEdgesBetweenScreenPixels) {
    Bar bar = MakeBar();
    bar.backgroundTwice = core::scale::Magnify(*bar.background, 2);
    bar.buttons[1].stripTwice = core::scale::Magnify(*bar.buttons[1].strip, 2);
    bar.buttons[1].stripTwice->alpha.assign(bar.buttons[1].stripTwice->rgb.size(), 128);
    EXPECT_EQ(Lines(skin::rules::JudgeTwice(bar)),
              std::vector<std::string>{
                  "warning: pause@2x.bmp: it has an alpha channel and pause.bmp has none, "
                  "so the bar looks different at scale 1 and at 2 and above; save both alike"});
    bar.buttons[1].strip->alpha.assign(bar.buttons[1].strip->rgb.size(), 128);
    EXPECT_EQ(Lines(skin::rules::JudgeTwice(bar)), std::vector<std::string>{});

    // Boxes at x = 2 + 3i (2 wide), y = 2..4; the bar 20 x 6.
    struct Case {
        double factor;
        std::vector<std::string> expected;
    };
    const std::string between = "warning: skin.ini, section [pos]: at scale 1.5 the ";
    const std::string step =
        ", so they are drawn blended; at this scale, multiples of 2 land on whole pixels";
    const Case cases[] = {
        {2,
         {"ok: bg.bmp: at scale 2 the bar is 40 x 12 screen pixels, drawn at 2 from bg@2x.bmp, pause@2x.bmp "
          "and blocks of the other pictures"}},
        {3,
         {"ok: bg.bmp: at scale 3 the bar is 60 x 18 screen pixels, drawn at 3 as blocks of 3 x 3 of its "
          "pixels"}},
        {1.5,
         {"ok: bg.bmp: at scale 1.5 the bar is 30 x 9 screen pixels, drawn at 2 from bg@2x.bmp, pause@2x.bmp "
          "and "
          "blocks of the other pictures, then taken down to that size",
          between + "pause button's edges fall between screen pixels (left 5 at 7.5, right 7 at 10.5)" + step,
          between + "play button's edges fall between screen pixels (left 11 at 16.5, right 13 at 19.5)" +
              step}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lines(skin::rules::JudgeScale(bar, "skin.ini", c.factor)), c.expected);
    const std::vector<std::string> odd = Lines(skin::rules::JudgeScale(MakeBar(21, 6), "skin.ini", 1.5));
    ASSERT_GE(odd.size(), 2u);
    EXPECT_EQ(odd[1],
              "warning: bg.bmp: at scale 1.5 its 21 x 6 pixels are 31.5 x 9 screen pixels: the bar's last "
              "column or "
              "row is drawn blended; at this scale, multiples of 2 land on whole pixels");
}

TEST(Keys, SlipsMisplacedKeysAndWhatIsMissing) {
    const std::vector<skin::rules::Section> sections = {
        {"POS",
         {"prevx", "PrevY", "pasueX", "pauseY", "stopX", "stopY", "playX", "playY", "nextX", "nextY", "x",
          "handle", "prevX", "wobble", "; was prevX", "#note"}},
        {"opts", {"handle"}},
        {"gen", {"padding"}},
        {"ops", {"handel"}},
    };
    const std::string ini = "warning: s.ini, section ";
    EXPECT_EQ(
        Lines(skin::rules::JudgeKeys("s.ini", sections)),
        (std::vector<std::string>{
            ini + "[POS], key prevx: appears 2 times; the bar reads the first",
            ini +
                "[POS], key pasueX: the bar never reads this key (did you mean pauseX?): pauseX is missing, "
                "so it reads 1",
            ini + "[POS], key x: the bar never reads this key (it reads x from settings.ini, not from the "
                  "skin)",
            ini +
                "[POS], key handle: the bar never reads this key (it reads handle from section [ops]): there "
                "it is missing, so it reads 1",
            ini + "[POS], key wobble: the bar never reads this key",
            ini + "[opts]: the bar never reads this section (did you mean [ops]?)",
            ini + "[gen]: the bar never reads this section (it reads [gen] from settings.ini, not from "
                  "the skin)",
            ini + "[ops], key handel: the bar never reads this key (did you mean handle?)",  // told above
        }));
    // A misspelt section stands for the one it names; a missing key no slip stands for has a line.
    EXPECT_EQ(
        Lines(skin::rules::JudgeKeys(
            "s.ini",
            {{"pos", {"prevX", "prevY", "pauseX", "pauseY", "stopX", "stopY", "playX", "playY", "nextX"}},
             {"opts", {"handle"}}})),
        (std::vector<std::string>{
            ini + "[opts]: the bar never reads this section (did you mean [ops]?): [ops] is missing, so "
                  "each of its keys reads 1",
            ini + "[pos], key nextY: missing, so it reads 1",
        }));
    EXPECT_EQ(Lines(skin::rules::JudgeKeys("s.ini", {})),
              (std::vector<std::string>{ini + "[pos]: missing, so each of its keys reads 1",
                                        ini + "[ops]: missing, so each of its keys reads 1"}));
}

// ---- colour-key holes, the kind of skin, and alpha skins ------------------------------------------

std::string Holes(const std::string& file, int count, const std::string& at) {
    return "warning: " + file + ": " + std::to_string(count) +
           (count == 1 ? " see-through pixel" : " see-through pixels") + " of the button " +
           (count == 1 ? "lies" : "lie") + " over solid background (the first at " + at +
           "): the desktop shows through the bar there; make it an alpha skin (32-bit pictures with alpha, "
           "bg.bmp among them), or paint the background into the strip";
}

TEST(Holes, SeeThroughButtonPixelsOnlyWhereTheyShowTheDesktopOverASolidBar) {
    struct Case {
        const char* what;
        void (*change)(Bar&);
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a corner of the normal frame over grey",
         [](Bar& b) { b.buttons[0].strip->at(1, 1) = kMagenta; },
         {Holes("prev.bmp", 1, "(1, 1)")}},
        {"both frames, counted by the strip's pixel",
         [](Bar& b) {
             for (const int x : {0, 1, 3}) b.buttons[2].strip->at(x, 0) = kMagenta;
         },
         {Holes("stop.bmp", 3, "(0, 0)")}},
        {"over a see-through background pixel: a cut-out through both",
         [](Bar& b) {
             b.buttons[0].strip->at(0, 0) = kMagenta;
             b.background->at(2, 2) = kMagenta;
         },
         {}},
        {"under a later button, which hides it",
         [](Bar& b) {
             b.buttons[0].strip->at(1, 0) = kMagenta;
             b.buttons[1].box = {3, 2, 5, 4};  // pause over prev's right column
         },
         {"warning: skin.ini, section [pos]: the prev button at (2, 2), 2 x 2 pixels, and the pause button "
          "at (3, 2), 2 x 2 pixels, overlap: pause is drawn over prev"}},
        {"off the bar's edge",
         [](Bar& b) {
             b.buttons[4].box = {19, 2, 21, 4};
             b.buttons[4].strip->at(1, 0) = kMagenta;
         },
         {"warning: skin.ini, section [pos], keys nextX, nextY: the next button at (19, 2), 2 x 2 pixels, "
          "is partly outside the 20 x 6 background: it is cut off"}},
        {"an alpha skin blends the strip over the background",
         [](Bar& b) {
             WithAlpha(b);
             b.buttons[0].strip->at(1, 1) = kMagenta;
         },
         {}},
    };
    for (const Case& c : cases) {
        Bar bar = MakeBar();
        c.change(bar);
        EXPECT_EQ(Lines(skin::rules::JudgePictures(bar, "skin.ini")), c.expected) << c.what;
    }
}

TEST(Kind, SaidOnceTheBackgroundLoaded) {
    Bar bar = MakeBar();
    bar.backgroundFile = "C:\\s\\mine\\bg.bmp";
    const auto line = [&] {
        const auto kind = skin::rules::KindOf(bar, "C:\\s\\mine");
        return kind ? skin::rules::Line(*kind) : "";
    };
    EXPECT_EQ(line(), "ok: C:\\s\\mine: colour-key skin (pure magenta is see-through)");
    bar.buttons[0].strip->alpha.assign(8, 128);  // a strip's alpha does not make one
    EXPECT_EQ(line(), "ok: C:\\s\\mine: colour-key skin (pure magenta is see-through)");
    WithAlpha(bar);
    EXPECT_EQ(line(), "ok: C:\\s\\mine: alpha skin (per-pixel alpha from bg.bmp)");
    bar.background.reset();
    EXPECT_EQ(line(), "");
}

TEST(AlphaSkin, WhatSeeThroughMeansFollowsTheKindOfSkin) {
    Bar keyed = MakeBar();
    keyed.buttons[3].strip->alpha.assign(8, 128);
    EXPECT_EQ(Lines(skin::rules::JudgePictures(keyed, "skin.ini")),
              (std::vector<std::string>{"warning: play.bmp: its alpha is not used: bg.bmp has none, so this "
                                        "is a colour-key skin, where only pure magenta is see-through"}));

    Bar alpha = MakeBar();
    WithAlpha(alpha);
    alpha.buttons[3].strip->alpha = {0, 0, 9, 9, 0, 0, 9, 9};  // the normal frame: alpha 0
    alpha.buttons[4].strip->at(2, 0) = alpha.buttons[4].strip->at(3, 0) = kMagenta;
    alpha.buttons[4].strip->at(2, 1) = alpha.buttons[4].strip->at(3, 1) = kMagenta;  // no alpha: the key
    alpha.background->at(0, 0) = kMagenta;  // not see-through here, so no fringe beside it
    alpha.background->at(1, 0) = {230, 20, 230};
    EXPECT_EQ(Lines(skin::rules::JudgePictures(alpha, "skin.ini")),
              (std::vector<std::string>{
                  "warning: play.bmp: the normal frame is wholly see-through (alpha 0 or pure magenta), so "
                  "the button is see-through: it cannot be seen or clicked",
                  "warning: next.bmp: the pressed frame is wholly see-through (alpha 0 or pure magenta), so "
                  "the button vanishes while held",
              }));
}

// The last column is the bar on X11 without a compositor: there in its own colour from alpha 128 on,
// the checker elsewhere.
TEST(Preview, AnAlphaSkinOverTheCheckerALightAndADarkDesktopAndWithoutACompositor) {
    Bar bar = MakeBar();
    bar.background->alpha.assign(bar.background->rgb.size(), 255);
    bar.background->alpha[0] = 0;    // (0, 0) see-through
    bar.background->alpha[1] = 128;  // (1, 0) half
    bar.background->alpha[2] = 127;  // (2, 0) just under half
    bar.hiddenTop = -4;
    const Pixels sheet = skin::rules::Preview(bar);
    const int pitch = 20 + skin::rules::kPreviewGap, rowPitch = 6 + skin::rules::kPreviewGap;
    ASSERT_EQ(sheet.width, 4 * 20 + 3 * skin::rules::kPreviewGap);
    ASSERT_EQ(sheet.height, 6 * rowPitch + 2);
    const Rgb light = skin::rules::kPreviewDesktops[0], dark = skin::rules::kPreviewDesktops[1];
    // Grey 90 at half: 45 of its own and 127 / 255 of the desktop's.
    const auto half = [](Rgb d) {
        const auto c = [](int v) { return static_cast<std::uint8_t>(45 + (v * 127 + 127) / 255); };
        return Rgb{c(d.r), c(d.g), c(d.b)};
    };
    EXPECT_EQ(sheet.at(0, 0), skin::rules::Checker(0, 0));
    EXPECT_EQ(sheet.at(pitch, 0), light);
    EXPECT_EQ(sheet.at(2 * pitch, 0), dark);
    EXPECT_EQ(sheet.at(1, 0), half(skin::rules::Checker(1, 0)));
    EXPECT_EQ(sheet.at(pitch + 1, 0), half(light));
    EXPECT_EQ(sheet.at(2 * pitch + 1, 0), half(dark));
    EXPECT_EQ(sheet.at(20, 0), skin::rules::kPreviewGapColour);  // between the columns
    const int bare = 3 * pitch;
    EXPECT_EQ(sheet.at(bare, 0), skin::rules::Checker(bare, 0));
    EXPECT_EQ(sheet.at(bare + 1, 0), kGrey);  // half: there, not darkened
    EXPECT_EQ(sheet.at(bare + 2, 0), skin::rules::Checker(bare + 2, 0));
    EXPECT_EQ(sheet.at(bare + 3, 0), kGrey);
    for (const int left : {0, pitch, 2 * pitch, bare}) {
        EXPECT_EQ(sheet.at(left + 2, 2), bar.buttons[0].strip->at(0, 0)) << left;             // opaque
        EXPECT_EQ(sheet.at(left + 2, rowPitch + 2), bar.buttons[0].strip->at(2, 0)) << left;  // held
        EXPECT_EQ(sheet.at(left + 2, 6 * rowPitch), kGrey) << left;                           // handle
    }
}

}  // namespace

// ---- slips of exporting -------------------------------------------------------------------------

namespace exports {

using skin::rules::Files;

// A soft edge across the picture, alpha rising from 16 to 250 along each row, of the straight
// colour `colour`, or of that colour premultiplied by alpha.
void SoftEdge(Pixels& p, Rgb colour, bool premultiplied) {
    p.alpha.assign(p.rgb.size(), 255);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const int a = 16 + 234 * x / (p.width - 1);
            const auto times = [&](int c) {
                return static_cast<std::uint8_t>(premultiplied ? c * a / 255 : c);
            };
            p.at(x, y) = {times(colour.r), times(colour.g), times(colour.b)};
            p.alpha[static_cast<std::size_t>(y) * p.width + x] = static_cast<std::uint8_t>(a);
        }
}

// A strip without alpha whose normal frame's top-left corner is the key and the pixel beside it
// half-way to the key: an edge blended onto magenta.
void FlattenOntoKey(skin::rules::Button& b) {
    const Rgb own = b.strip->at(1, 0);
    b.strip->at(0, 0) = kMagenta;
    b.strip->at(1, 0) = Blend(own, 0.5);
}

void BlackCorners(Bar& bar) {
    for (const int x : {0, 19})
        for (const int y : {0, 5}) bar.background->at(x, y) = {0, 0, 0};
}

const std::string kUnread =
    "warning: prev.png, stop.png: not read: the bars draw prev.bmp, stop.bmp beside them instead (a BMP "
    "comes before a PNG of the same name); remove the files you do not mean";
std::string ZeroAlpha(const std::string& files, const char* pictures) {
    return "warning: " + files + ": the alpha channel is 0 everywhere, so the bars ignore it and draw " +
           pictures +
           " opaque, with whatever colour the transparent parts hold (often a black box); export the alpha "
           "where the picture should show, or save without an alpha channel (24-bit) what is meant to be "
           "opaque";
}
const std::string kFlattened =
    "warning: bg.bmp: no pixel of it is see-through (no pure magenta, no alpha) and its corners are black, "
    "as an export without alpha leaves transparent art: the bar shows as a full rectangle; export with "
    "alpha (a 32-bit BMP with alpha, or a PNG), or paint the see-through parts 255,0,255";
// The same, whatever else the background is: a full rectangle, perhaps meant.
const std::string kRectangle =
    "warning: bg.bmp: no pixel of it is see-through (no pure magenta, no alpha): the bar shows as a full "
    "rectangle; if it should have a shape, export with alpha (a 32-bit BMP with alpha, or a PNG), or paint "
    "the see-through parts 255,0,255";
const std::string kKeyedInAlpha =
    "warning: stop.bmp, play.bmp: no alpha channel in an alpha skin, so only pure magenta is see-through "
    "and edges blended onto magenta ring the buttons with pink; export them with alpha (a 32-bit BMP with "
    "alpha, or a PNG), see-through parts transparent, as bg.bmp is";
const std::string kPremultiplied =
    ": the colours look premultiplied by alpha (no semi-transparent pixel is brighter than its alpha): "
    "the bars take straight alpha, so every soft edge is drawn too dark, a dark halo; export with "
    "straight (not premultiplied) alpha";
const std::string kFaint =
    ": nearly invisible pixels (alpha 1 to 15): the bar takes clicks on them though nobody sees them, "
    "and where windows are not composited (Windows without composition, Wine) the box around them "
    "shows, black; set their alpha to 0";

// Each slip against the one line JudgeExports prints for it, several files of a slip on one line;
// and the near misses that are no slip.
TEST(Exports, EachSlipIsOneLineNamingEveryFileItIsAbout) {
    struct Case {
        const char* what;
        void (*change)(Bar&, Files&);
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a colour-key bar of its own colours, no key: a rectangle", [](Bar&, Files&) {}, {kRectangle}},
        {"a clean colour-key bar, one pixel of the key",
         [](Bar& b, Files&) { b.background->at(19, 0) = kMagenta; },
         {}},
        {"transparency flattened onto white corners, or a palette's colour",
         [](Bar& b, Files&) {
             for (const int x : {0, 19})
                 for (const int y : {0, 5}) b.background->at(x, y) = {255, 255, 255};
             b.background->at(0, 5) = {12, 80, 160};
         },
         {kRectangle}},
        {"nearly the key where the key should be: JudgePictures's line says to paint it the key",
         [](Bar& b, Files&) {
             for (const int x : {0, 19})
                 for (const int y : {0, 5}) b.background->at(x, y) = {254, 0, 254};
         },
         {}},
        {"PNGs beside the BMPs read",
         [](Bar&, Files& f) {
             f.strips[0] = {"prev.bmp", false, "prev.png"};
             f.strips[2] = {"stop.bmp", false, "stop.png"};
         },
         {kUnread, kRectangle}},
        {"alpha channels of zeros, a @2x among them",
         [](Bar& b, Files& f) {
             b.buttons[2].stripTwice = Pixels(8, 4, kGrey);
             f.strips[2].unusedAlpha = f.stripsTwice[2].unusedAlpha = f.strips[4].unusedAlpha = true;
         },
         {ZeroAlpha("stop.bmp, stop@2x.bmp, next.bmp", "the pictures"), kRectangle}},
        {"transparency flattened to black corners", [](Bar& b, Files&) { BlackCorners(b); }, {kFlattened}},
        {"black corners and one pixel of the key: it has see-through parts",
         [](Bar& b, Files&) {
             BlackCorners(b);
             b.background->at(10, 0) = kMagenta;
         },
         {}},
        {"three black corners: a drawn bar, still a rectangle",
         [](Bar& b, Files&) {
             BlackCorners(b);
             b.background->at(19, 5) = {1, 0, 0};
         },
         {kRectangle}},
        {"black corners of a background whose alpha is all 0: told as such",
         [](Bar& b, Files& f) {
             BlackCorners(b);
             f.background.unusedAlpha = true;
         },
         {ZeroAlpha("bg.bmp", "the picture")}},
        {"black corners in an alpha skin",
         [](Bar& b, Files&) {
             BlackCorners(b);
             WithAlpha(b);
         },
         {}},
        {"strips without alpha blended onto the key in an alpha skin",
         [](Bar& b, Files&) {
             WithAlpha(b, 255);
             FlattenOntoKey(b.buttons[2]);
             b.buttons[3].strip->at(2, 1) = {250, 4, 250};  // nearly the key, in the pressed frame
         },
         {kKeyedInAlpha}},
        {"a strip without alpha cut cleanly by the key in an alpha skin",
         [](Bar& b, Files&) {
             WithAlpha(b, 255);
             b.buttons[2].strip->at(0, 0) = kMagenta;
         },
         {}},
        {"a strip without alpha blended onto the key in a colour-key skin: a fringe, JudgePictures's",
         [](Bar& b, Files&) { FlattenOntoKey(b.buttons[2]); },
         {kRectangle}},
        {"premultiplied soft edges in the background and a strip",
         [](Bar& b, Files&) {
             SoftEdge(*b.background, {200, 220, 240}, true);
             b.buttons[1].strip = Pixels(20, 4, kGrey);
             SoftEdge(*b.buttons[1].strip, {255, 255, 255}, true);
         },
         {"warning: bg.bmp, pause.bmp" + kPremultiplied}},
        {"straight soft edges",
         [](Bar& b, Files&) {
             SoftEdge(*b.background, {200, 220, 240}, false);
         },
         {}},
        {"a straight black shadow",
         [](Bar& b, Files&) {
             SoftEdge(*b.background, {0, 0, 0}, false);
         },
         {}},
        {"a straight panel at half alpha, dimmer than it", [](Bar& b, Files&) { WithAlpha(b, 128); }, {}},
        {"a straight panel a little under half alpha, dimmer than it",
         [](Bar& b, Files&) { WithAlpha(b, 100); },
         {}},
        {"premultiplied, but too few pixels to tell",
         [](Bar& b, Files&) {
             b.background = Pixels(20, 3, kGrey);  // 30 pixels under half alpha
             SoftEdge(*b.background, {200, 220, 240}, true);
         },
         {}},
        {"a faded shadow over the whole background",
         [](Bar& b, Files&) { WithAlpha(b, 15); },
         {"warning: bg.bmp (120 of 120 pixels)" + kFaint}},
        {"faint pixels in one of eight, and a strip's in more",
         [](Bar& b, Files&) {
             WithAlpha(b, 255);
             std::fill_n(b.background->alpha.begin(), 15, std::uint8_t{1});
             b.buttons[0].strip->alpha = {255, 255, 255, 255, 255, 255, 3, 8};
         },
         {"warning: prev.bmp (2 of 8 pixels)" + kFaint}},
        {"alpha 16 is not faint", [](Bar& b, Files&) { WithAlpha(b, 16); }, {}},
    };
    for (const Case& c : cases) {
        Bar bar = MakeBar();
        Files files;
        c.change(bar, files);
        EXPECT_EQ(Lines(skin::rules::JudgeExports(bar, files)), c.expected) << c.what;
    }
}

// The bar draws a strip without alpha in an alpha skin by the key, so its blended edges are pink
// fringes as in a colour-key skin; the same edge by alpha is none.
TEST(Exports, FringesOfStripsWithoutAlphaInAnAlphaSkin) {
    Bar bar = MakeBar();
    WithAlpha(bar, 255);
    FlattenOntoKey(bar.buttons[2]);
    EXPECT_EQ(Lines(skin::rules::JudgePictures(bar, "skin.ini")),
              (std::vector<std::string>{Fringe("stop.bmp", 1, "(1, 0)", "(168,60,143)", 50, "(80,120,30)")}));
    bar.buttons[2].strip->alpha.assign(8, 255);
    bar.buttons[2].strip->alpha[0] = 0;
    EXPECT_EQ(Lines(skin::rules::JudgePictures(bar, "skin.ini")), std::vector<std::string>{});
}

// Where a background's alpha channel is 0 everywhere, it has one in the file: the lines that
// compare alpha say it is 0, not that there is none.
TEST(Exports, AnAlphaChannelOfZerosIsToldAsSuch) {
    Bar bar = MakeBar();
    bar.buttons[3].strip->alpha.assign(8, 128);
    Files files;
    files.background.unusedAlpha = true;
    EXPECT_EQ(Lines(skin::rules::JudgePictures(bar, "skin.ini", {}, files)),
              (std::vector<std::string>{
                  "warning: play.bmp: its alpha is not used: bg.bmp's alpha channel is 0 everywhere, so it "
                  "is drawn opaque and this is a colour-key skin, where only pure magenta is see-through"}));
    bar.backgroundTwice = Pixels(40, 12, kGrey);
    bar.backgroundTwice->alpha.assign(40 * 12, 200);
    EXPECT_EQ(Lines(skin::rules::JudgeTwice(bar, files)),
              (std::vector<std::string>{
                  "warning: bg@2x.bmp: it has an alpha channel and bg.bmp's is 0 everywhere (drawn opaque), "
                  "so the bar looks different at scale 1 and at 2 and above; save both alike"}));
    bar.background->alpha.assign(20 * 6, 200);
    bar.backgroundTwice->alpha.clear();
    files = {};
    files.backgroundTwice.unusedAlpha = true;
    EXPECT_EQ(Lines(skin::rules::JudgeTwice(bar, files)),
              (std::vector<std::string>{
                  "warning: bg@2x.bmp: its alpha channel is 0 everywhere (drawn opaque) and bg.bmp has one, "
                  "so the bar looks different at scale 1 and at 2 and above; save both alike"}));
}

}  // namespace exports

namespace exports {

// A @2x picture is read from the BMP's @2x name first: beside a bg.png the @2x read may be a BMP,
// and the summary names the file read.
TEST(Exports, TheSummaryNamesTheTwicePictureRead) {
    Bar bar = MakeBar();
    bar.backgroundFile = "bg.png";
    bar.backgroundTwice = Pixels(40, 12, kGrey);
    Files files;
    files.background.file = "bg.png";
    files.backgroundTwice.file = "bg@2x.bmp";
    const std::vector<std::string> lines = Lines(skin::rules::Summary(bar, files));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0],
              "ok: bg.png: 20 x 6 pixels; when hidden, its bottom 6 rows stay on screen; its @2x, "
              "bg@2x.bmp: 40 x 12 pixels");
}

}  // namespace exports

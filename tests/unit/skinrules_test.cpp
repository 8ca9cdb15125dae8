// The skin author's rules on small hand-made bars: where a warning starts and where it stops.
#include "skin/SkinRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using SkinRules::Bar;
using SkinRules::Pixels;
using SkinRules::Rect;
using SkinRules::Rgb;

constexpr Rgb kMagenta = SkinRules::kSeeThrough;
constexpr Rgb kGrey{90, 90, 90};

std::vector<std::string> Lines(const std::vector<SkinRules::Issue>& issues) {
    std::vector<std::string> lines;
    for (const auto& issue : issues) lines.push_back(SkinRules::Line(issue));
    return lines;
}

// A bar of w x h grey pixels and five 2 x 2 buttons of distinct colours in a row from (2, 2), 3
// pixels apart, laid out as at integer twips factors; the strips' pressed frames are darker.
Bar MakeBar(int w = 20, int h = 6) {
    Bar bar;
    bar.backgroundFile = "bg.bmp";
    bar.background = Pixels(w, h, kGrey);
    bar.buttonFace = {240, 240, 240};
    for (int i = 0; i < buttons::kCount; ++i) {
        SkinRules::Button& b = bar.buttons[i];
        b.file = std::string(buttons::kButtons[i].name) + ".bmp";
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

TEST(NearMagenta, WithinSixtyThreeOfTheKeyInEveryChannel) {
    struct Case {
        Rgb colour;
        bool near;
    };
    const Case cases[] = {
        {{192, 63, 192}, true},  {{191, 63, 192}, false}, {{192, 64, 192}, false},
        {{192, 63, 191}, false}, {{255, 0, 254}, true},   {{255, 0, 255}, false},  // the key itself
    };
    for (const Case& c : cases)
        EXPECT_EQ(SkinRules::NearMagenta(c.colour), c.near)
            << int(c.colour.r) << "," << int(c.colour.g) << "," << int(c.colour.b);
}

TEST(Fringe, OnlyWhereTheScreenShowsTheNearPixelBesideASeeThroughOne) {
    const Rgb pink{230, 20, 230};
    Bar bar = MakeBar();
    Pixels& bg = *bar.background;
    bg.at(19, 0) = kMagenta;                // a see-through corner
    bg.at(18, 1) = pink;                    // beside it, on a diagonal
    bg.at(17, 0) = pink;                    // two pixels away: no fringe
    bg.at(3, 2) = kMagenta;                 // under the prev button: never seen,
    bg.at(4, 2) = pink;                     // nor the pixel beside it
    bg.at(6, 1) = kMagenta;                 // just above the pause button's normal frame...
    bar.buttons[1].strip->at(1, 0) = pink;  // ...whose pixel below it is seen beside it
    bar.buttons[1].strip->at(3, 1) = pink;  // in the pressed frame: seen beside nothing see-through
    EXPECT_EQ(
        Lines(SkinRules::JudgePictures(bar, "skin.ini")),
        (std::vector<std::string>{
            "warning: bg.bmp: 1 pixel beside see-through ones is nearly magenta (red and blue 192 or "
            "more, green 63 or less; the first at (18, 1)): it shows as a pink fringe",
            "warning: pause.bmp: 1 pixel beside see-through ones is nearly magenta (red and blue 192 or "
            "more, green 63 or less; the first at (1, 0)): it shows as a pink fringe",
        }));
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
        EXPECT_EQ(Lines(SkinRules::JudgePictures(bar, "skin.ini")), c.expected) << c.what;
    }
}

TEST(Preview, RowsOfTheBarAndTheHandleWithSeeThroughOverTheChecker) {
    Bar bar = MakeBar();
    bar.background->at(0, 0) = kMagenta;
    bar.hiddenTop = -4;  // two rows stay on screen
    const Pixels sheet = SkinRules::Preview(bar);
    const int rowPitch = 6 + SkinRules::kPreviewGap;
    ASSERT_EQ(sheet.width, 20);
    ASSERT_EQ(sheet.height, 6 * rowPitch + 2);
    EXPECT_EQ(sheet.at(0, 0), SkinRules::Checker(0, 0));
    EXPECT_EQ(sheet.at(0, 6), SkinRules::kPreviewGapColour);
    EXPECT_EQ(sheet.at(2, 2), bar.buttons[0].strip->at(0, 0));                 // prev, normal
    EXPECT_EQ(sheet.at(2, rowPitch + 2), bar.buttons[0].strip->at(2, 0));      // prev held
    EXPECT_EQ(sheet.at(5, rowPitch + 2), bar.buttons[1].strip->at(0, 0));      // pause, normal meanwhile
    EXPECT_EQ(sheet.at(5, 2 * rowPitch + 2), bar.buttons[1].strip->at(2, 0));  // pause held
    EXPECT_EQ(sheet.at(2, 6 * rowPitch), bar.background->at(2, 4));            // the handle's first row
    bar.hiddenTop = -6;
    EXPECT_EQ(SkinRules::HandleRows(bar), 0);
    bar.hiddenTop = 0;  // a handle as tall as the bar: all of it stays
    EXPECT_EQ(SkinRules::HandleRows(bar), 6);
}

TEST(Keys, SlipsMisplacedKeysAndWhatIsMissing) {
    const std::vector<SkinRules::Section> sections = {
        {"POS",
         {"prevx", "PrevY", "pasueX", "pauseY", "stopX", "stopY", "playX", "playY", "nextX", "nextY", "x",
          "handle", "prevX", "wobble"}},
        {"opts", {"handle"}},
        {"gen", {"padding"}},
        {"ops", {"handel"}},
    };
    const std::string ini = "warning: s.ini, section ";
    EXPECT_EQ(
        Lines(SkinRules::JudgeKeys("s.ini", sections)),
        (std::vector<std::string>{
            ini + "[POS], key prevx: appears 2 times; the bar reads the first",
            ini + "[POS], key pasueX: the bar never reads this key (did you mean pauseX?)",
            ini + "[POS], key x: the bar never reads this key (it reads x from settings.ini, not from the "
                  "skin)",
            ini + "[POS], key handle: the bar never reads this key (it reads handle from section [ops])",
            ini + "[POS], key wobble: the bar never reads this key",
            ini + "[opts]: the bar never reads this section (did you mean [ops]?)",
            ini + "[gen]: the bar never reads this section (it reads [gen] from settings.ini, not from "
                  "the skin)",
            ini + "[ops], key handel: the bar never reads this key (did you mean handle?)",
            ini + "[pos], key pauseX: missing, so it reads 1",
            ini + "[ops], key handle: missing, so it reads 1",
        }));
    EXPECT_EQ(Lines(SkinRules::JudgeKeys("s.ini", {})),
              (std::vector<std::string>{ini + "[pos]: missing, so each of its keys reads 1",
                                        ini + "[ops]: missing, so each of its keys reads 1"}));
}

// ---- colour-key holes, the kind of skin, and alpha skins ------------------------------------------

// Gives the bar's background an alpha channel, which makes it an alpha skin.
void WithAlpha(Bar& bar, std::uint8_t alpha = 200) {
    bar.background->alpha.assign(bar.background->rgb.size(), alpha);
}

std::string Holes(const std::string& file, int count, const std::string& at) {
    return "warning: " + file + ": " + std::to_string(count) +
           (count == 1 ? " see-through pixel" : " see-through pixels") + " of the button " + (count == 1 ? "lies" : "lie") + " over solid background (the first at " + at +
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
        EXPECT_EQ(Lines(SkinRules::JudgePictures(bar, "skin.ini")), c.expected) << c.what;
    }
}

TEST(Kind, SaidOnceTheBackgroundLoaded) {
    Bar bar = MakeBar();
    bar.backgroundFile = "C:\\s\\mine\\bg.bmp";
    const auto line = [&] {
        const auto kind = SkinRules::KindOf(bar, "C:\\s\\mine");
        return kind ? SkinRules::Line(*kind) : "";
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
    EXPECT_EQ(Lines(SkinRules::JudgePictures(keyed, "skin.ini")),
              (std::vector<std::string>{"warning: play.bmp: its alpha is not used: bg.bmp has none, so this "
                                        "is a colour-key skin, where only pure magenta is see-through"}));

    Bar alpha = MakeBar();
    WithAlpha(alpha);
    alpha.buttons[3].strip->alpha = {0, 0, 9, 9, 0, 0, 9, 9};        // the normal frame: alpha 0
    alpha.buttons[4].strip->at(2, 0) = alpha.buttons[4].strip->at(3, 0) = kMagenta;
    alpha.buttons[4].strip->at(2, 1) = alpha.buttons[4].strip->at(3, 1) = kMagenta;  // no alpha: the key
    alpha.background->at(0, 0) = kMagenta;  // not see-through here, so no fringe beside it
    alpha.background->at(1, 0) = {230, 20, 230};
    EXPECT_EQ(Lines(SkinRules::JudgePictures(alpha, "skin.ini")),
              (std::vector<std::string>{
                  "warning: play.bmp: the normal frame is wholly see-through (alpha 0 or pure magenta), so "
                  "the button is see-through: it cannot be seen or clicked",
                  "warning: next.bmp: the pressed frame is wholly see-through (alpha 0 or pure magenta), so "
                  "the button vanishes while held",
              }));
}

TEST(Preview, AnAlphaSkinOverTheCheckerAndALightAndADarkDesktop) {
    Bar bar = MakeBar();
    bar.background->alpha.assign(bar.background->rgb.size(), 255);
    bar.background->alpha[0] = 0;    // (0, 0) see-through
    bar.background->alpha[1] = 128;  // (1, 0) half
    bar.hiddenTop = -4;
    const Pixels sheet = SkinRules::Preview(bar);
    const int pitch = 20 + SkinRules::kPreviewGap, rowPitch = 6 + SkinRules::kPreviewGap;
    ASSERT_EQ(sheet.width, 3 * 20 + 2 * SkinRules::kPreviewGap);
    ASSERT_EQ(sheet.height, 6 * rowPitch + 2);
    const Rgb light = SkinRules::kPreviewDesktops[0], dark = SkinRules::kPreviewDesktops[1];
    // Grey 90 at half: 45 of its own and 127 / 255 of the desktop's.
    const auto half = [](Rgb d) {
        const auto c = [](int v) { return static_cast<std::uint8_t>(45 + (v * 127 + 127) / 255); };
        return Rgb{c(d.r), c(d.g), c(d.b)};
    };
    EXPECT_EQ(sheet.at(0, 0), SkinRules::Checker(0, 0));
    EXPECT_EQ(sheet.at(pitch, 0), light);
    EXPECT_EQ(sheet.at(2 * pitch, 0), dark);
    EXPECT_EQ(sheet.at(1, 0), half(SkinRules::Checker(1, 0)));
    EXPECT_EQ(sheet.at(pitch + 1, 0), half(light));
    EXPECT_EQ(sheet.at(2 * pitch + 1, 0), half(dark));
    EXPECT_EQ(sheet.at(20, 0), SkinRules::kPreviewGapColour);  // between the columns
    for (const int left : {0, pitch, 2 * pitch}) {
        EXPECT_EQ(sheet.at(left + 2, 2), bar.buttons[0].strip->at(0, 0)) << left;             // opaque
        EXPECT_EQ(sheet.at(left + 2, rowPitch + 2), bar.buttons[0].strip->at(2, 0)) << left;  // held
        EXPECT_EQ(sheet.at(left + 2, 6 * rowPitch), kGrey) << left;                           // handle
    }
}

}  // namespace

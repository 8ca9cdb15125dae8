// Which monitor the bar goes to, where on it and at what scale; the settings that say so; and the
// dwell at an edge another monitor shares.
#include "core/Monitors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/BarController.h"
#include "core/Twips.h"

namespace {

using core::monitors::Monitor;
using core::monitors::Settings;

core::numbers::Number Dotted(const std::string& text) { return core::numbers::Parse(text, '.'); }

// A 300 x 40 bar at x pixels, 96 dpi: 15 twips a pixel, a 4-pixel handle, an 8-pixel margin.
core::autohide::Geometry Bar(int x) { return {static_cast<float>(x * 15.0), 4500, 600, 120, -540, 15, 15}; }

Monitor M(const char* name, int left, int top, int width, int height, bool primary = false,
          double scale = 1) {
    return {name, "", {left, top, left + width, top + height}, primary, scale};
}

Settings On(const char* monitor, std::optional<double> scale = 1.0, int dwell = 300) {
    return {monitor, scale, dwell};
}

struct PlaceCase {
    const char* what;
    std::vector<Monitor> monitors;
    int x;
    Settings settings;
    // Expected: the monitor, the bar's screen-pixel left edge and top-left origin, scale, dwell.
    int monitor;  // -1: none
    int left;     // desktop pixels
    int originY;
    double scale;
    int dwell;
    bool waiting = false;
};

TEST(Place, ChoosesTheMonitorAndCountsX) {
    const Monitor wide = M("DP-1", 0, 0, 1920, 1080, true);
    const Monitor lower = M("HDMI-1", 1920, 300, 1280, 720);
    const Monitor above = M("DP-2", 0, -768, 1024, 768);
    const Monitor below = M("DP-3", 0, 1080, 1024, 768);
    const PlaceCase cases[] = {
        {"no monitors listed: the screen", {}, 100, On("1"), -1, 100, 0, 1, 0},
        {"one monitor", {wide}, 100, On("1"), 0, 100, 0, 1, 0},
        {"x over the lower one beside: its top", {wide, lower}, 2000, On("1"), 1, 2000, 300, 1, 0},
        // Its monitor gone: on the primary, kept inside it.
        {"x past every monitor: the primary's right edge", {wide, lower}, 4000, On("1"), 0, 1620, 0, 1, 0},
        {"x left of every monitor: the primary's left", {lower, wide}, -50, On("1"), 1, 0, 0, 1, 0},
        {"x past every monitor at 2", {M("A", 0, 0, 1000, 800, true, 2)}, 4000, On("1", {}), 0, 400, 0, 2, 0},
        {"stacked: the highest", {wide, above}, 100, On("1"), 1, 100, -768, 1, 0},
        {"named: x from its left", {wide, lower}, 100, On("HDMI-1"), 1, 2020, 300, 1, 0},
        {"named, ASCII case aside", {wide, lower}, 100, On("hdmi-1"), 1, 2020, 300, 1, 0},
        {"named but not there: the primary", {lower, wide}, 100, On("DP-9"), 1, 100, 0, 1, 0, true},
        {"primary", {lower, wide}, 100, On("Primary"), 1, 100, 0, 1, 0},
        {"no primary: the first", {lower, below}, 100, On("primary"), 0, 2020, 300, 1, 0},
        {"under another: dwells", {wide, below}, 100, On("DP-3"), 1, 100, 1080, 1, 300},
        {"under another, off its columns",
         {wide, M("DP-4", 0, 1080, 2560, 1440)},
         2000,
         On("DP-4"),
         1,
         2000,
         1080,
         1,
         0},
        {"under another, its last column",
         {wide, M("DP-4", 0, 1080, 2560, 1440)},
         1619,
         On("DP-4"),
         1,
         1619,
         1080,
         1,
         300},
        {"under another, just past it",
         {wide, M("DP-4", 0, 1080, 2560, 1440)},
         1920,
         On("DP-4"),
         1,
         1920,
         1080,
         1,
         0},
        {"scale auto: the monitor's", {M("A", 0, 0, 2560, 1600, true, 2)}, 100, On("1", {}), 0, 200, 0, 2, 0},
        {"scale fixed", {M("A", 0, 0, 2560, 1600, true, 2)}, 100, On("1", 1.5), 0, 150, 0, 1.5, 0},
        {"scale kept from x's monitor edge",
         {wide, M("B", 1920, 0, 2560, 1440, false, 2)},
         2020,
         On("1", {}),
         1,
         2120,
         0,
         2,
         0},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        const core::monitors::Placement p = core::monitors::Place(Bar(c.x), c.monitors, c.settings);
        const core::autohide::Geometry& g = p.geometry;
        EXPECT_EQ(p.monitor ? static_cast<int>(*p.monitor) : -1, c.monitor);
        EXPECT_EQ(g.originX + core::twips::ToPixels(g.left, g.twipsPerPixelX), c.left);
        EXPECT_EQ(g.originY, c.originY);
        EXPECT_EQ(g.scale, c.scale);
        EXPECT_EQ(p.drawScale, c.scale);
        EXPECT_EQ(g.dwellMs, c.dwell);
        EXPECT_EQ(p.waiting, c.waiting);
        // The strip and the margin are skin pixels, and grow with the scale.
        EXPECT_EQ(core::twips::ToPixels(g.width, g.twipsPerPixelX), static_cast<int>(300 * c.scale));
        EXPECT_EQ(core::twips::ToPixels(g.padding, g.twipsPerPixelX), static_cast<int>(8 * c.scale));
    }
}

TEST(Place, OneMonitorAtScaleOneChangesNothing) {
    // Bit for bit: the twips, the factors and the arithmetic the rules do with them.
    const core::autohide::Geometry bar{1234.5f, 4500, 600, 120, -540, 1440.0 / 120, 1440.0 / 120};
    for (const std::vector<Monitor>& monitors :
         {std::vector<Monitor>{}, std::vector<Monitor>{M("A", 0, 0, 1024, 768, true)}}) {
        const core::autohide::Geometry g = core::monitors::Place(bar, monitors, Settings{}).geometry;
        EXPECT_EQ(g.left, bar.left);
        EXPECT_EQ(g.twipsPerPixelX, bar.twipsPerPixelX);
        EXPECT_EQ(g.twipsPerPixelY, bar.twipsPerPixelY);
        EXPECT_EQ(g.originX, 0);
        EXPECT_EQ(g.originY, 0);
        EXPECT_EQ(g.scale, 1);
        EXPECT_EQ(g.dwellMs, 0);
    }
}

// A desktop counted in logical pixels: the bar's size there is the drawing scale over the output's.
TEST(Place, LogicalDesktop) {
    struct Case {
        std::optional<double> setting;
        double output;
        double draw, logical;
    };
    // A fixed scale counts logical pixels: "1" (the absent key) keeps the bar's logical size.
    const Case cases[] = {{{}, 2, 2, 1},  {{}, 1.5, 1.5, 1}, {2.0, 1, 2, 2},
                          {1.0, 2, 2, 1}, {2.0, 2, 4, 2},    {1.5, 2, 3, 1.5}};
    for (const Case& c : cases) {
        Monitor m = M("HEADLESS-1", 0, 0, 1280, 800, true, c.output);
        m.unit = c.output;
        const core::monitors::Placement p = core::monitors::Place(Bar(100), {m}, On("1", c.setting));
        EXPECT_EQ(p.drawScale, c.draw);
        EXPECT_EQ(p.geometry.scale, c.logical);
        EXPECT_EQ(core::twips::ToPixels(p.geometry.width, p.geometry.twipsPerPixelX), 300 * c.logical);
    }
}

TEST(Place, AnswersToAnAlias) {
    std::vector<Monitor> monitors = {M("\\\\.\\DISPLAY1", 0, 0, 1920, 1080, true),
                                     M("\\\\.\\DISPLAY2", 1920, 0, 1920, 1080)};
    monitors[1].alias = "Studio Display";
    EXPECT_EQ(core::monitors::Named(monitors, "studio display"), 1u);
    EXPECT_EQ(core::monitors::Named(monitors, "\\\\.\\display2"), 1u);
    EXPECT_EQ(core::monitors::Named(monitors, ""), std::nullopt);
}

TEST(Settings, ScaleAndDwellKeys) {
    struct Case {
        const char* key;
        const char* text;
        bool ok;
        double value;  // the scale (0: auto) or the dwell
        const char* report;
    };
    const Case cases[] = {
        {"scale", "1", true, 1, ""},
        {"scale", "auto", true, 0, ""},
        {"scale", "AUTO", true, 0, ""},
        {"scale", "1.5", true, 1.5, ""},
        {"scale", "0.5", true, 0.5, ""},
        {"scale", "8", true, 8, ""},
        {"scale", "big", false, 0,
         "Type mismatch in settings.ini, section [gen], key scale = \"big\": neither a number nor auto."},
        {"scale", "0", false, 0,
         "Overflow in settings.ini, section [gen], key scale = \"0\": a scale is 0.5 to 8, or auto."},
        {"scale", "8.5", false, 0,
         "Overflow in settings.ini, section [gen], key scale = \"8.5\": a scale is 0.5 "
         "to 8, or auto."},
        {"dwell", "1", true, 1, ""},
        {"dwell", "300", true, 300, ""},
        {"dwell", "0", true, 0, ""},
        {"dwell", "299.6", true, 300, ""},
        {"dwell", "60000", true, 60000, ""},
        {"dwell", "-1", false, 0,
         "Overflow in settings.ini, section [gen], key dwell = \"-1\": a dwell is 0 to 60000 ms."},
        {"dwell", "60001", false, 0,
         "Overflow in settings.ini, section [gen], key dwell = \"60001\": a dwell is 0 to 60000 ms."},
        {"dwell", "soon", false, 0,
         "Type mismatch in settings.ini, section [gen], key dwell = \"soon\": not a number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.text);
        const core::ininumbers::Value value{"settings.ini", "gen", c.key, c.text};
        if (std::string(c.key) == "scale") {
            const auto read = core::monitors::Scale(value, &Dotted);
            ASSERT_EQ(read.value.has_value(), c.ok);
            EXPECT_EQ(read.report, c.report);
            if (c.ok) {
                EXPECT_EQ(read.value->value_or(0), c.value);
            }
        } else {
            const auto read = core::monitors::Dwell(value, &Dotted);
            ASSERT_EQ(read.value.has_value(), c.ok);
            EXPECT_EQ(read.report, c.report);
            if (c.ok) {
                EXPECT_EQ(*read.value, c.value);
            }
        }
    }
}

// The rules on a placed bar: the pointer in desktop pixels, the bar on a monitor lower down and
// at scale 2.
TEST(Place, RulesSeeThePointerOnTheBarsMonitor) {
    const std::vector<Monitor> monitors = {M("A", 0, 0, 1920, 1080, true),
                                           M("B", 1920, 300, 2560, 1440, false, 2)};
    const core::autohide::Geometry g = core::monitors::Place(Bar(100), monitors, On("B", {})).geometry;
    // The bar is 600 x 80 screen pixels at (2120, 300); hidden, 8 of them show; the margin is 16.
    const float hiddenTop = g.hiddenTop;
    EXPECT_TRUE(core::autohide::IsNear(g, hiddenTop, 2121, 300));
    EXPECT_TRUE(core::autohide::IsNear(g, hiddenTop, 2121, 300 + 8 + 16));
    EXPECT_FALSE(core::autohide::IsNear(g, hiddenTop, 2121, 300 + 8 + 17));
    EXPECT_FALSE(core::autohide::IsNear(g, hiddenTop, 2120 - 16, 301));
    EXPECT_TRUE(core::autohide::IsNear(g, hiddenTop, 2120 + 600 + 16, 301));
    // A slide moves 5 skin pixels a tick: 10 screen pixels.
    const core::autohide::State down = core::autohide::SlideDownTick(g, {hiddenTop, true, true, false});
    EXPECT_EQ(core::twips::ToPixels(down.top - hiddenTop, g.twipsPerPixelY), 10);
}

// A bar under another monitor: the pointer on its way up crosses the strip.
TEST(Dwell, OnlyAPointerThatRestsBringsTheBarDown) {
    const std::vector<Monitor> monitors = {M("A", 0, 0, 1024, 768, true), M("B", 0, 768, 1024, 768)};
    const core::autohide::Geometry g = core::monitors::Place(Bar(100), monitors, On("B")).geometry;
    ASSERT_EQ(g.dwellMs, 300);
    const core::autohide::State hidden{static_cast<float>(g.hiddenTop), true, false, false};

    for (const bool polls : {false, true}) {
        SCOPED_TRACE(polls ? "a shell that polls" : "a shell told of motion");
        core::control::Controller c(g, hidden);
        auto at = [&](int x, int y) { return polls ? c.Poll(x, y) : c.PointerAt(x, y); };
        // Crossing: on the strip, then up on the monitor above before the dwell is over.
        core::control::Effects e = at(200, 769);
        EXPECT_TRUE(e.wait);
        EXPECT_FALSE(e.raise);
        EXPECT_FALSE(c.Sliding());
        EXPECT_FALSE(at(200, 770).wait);  // moving on the strip keeps the one wait
        e = at(200, 700);
        EXPECT_TRUE(e.stopWaiting);
        EXPECT_FALSE(c.Sliding());
        // Resting: the wait is over while the pointer is still there.
        EXPECT_TRUE(at(250, 769).wait);
        EXPECT_TRUE(c.Waited().lookAgain);
        e = at(250, 769);
        EXPECT_TRUE(e.raise);
        EXPECT_TRUE(c.State().slideDown);
        // A wait that comes after the pointer has gone changes nothing.
        EXPECT_FALSE(c.Waited().lookAgain);
    }
}

TEST(Dwell, NoneWithNothingAbove) {
    const core::autohide::State hidden{-540, true, false, false};
    core::control::Controller c(
        core::monitors::Place(Bar(100), {M("A", 0, 0, 1024, 768, true)}, On("1")).geometry, hidden);
    const core::control::Effects e = c.PointerAt(200, 1);
    EXPECT_TRUE(e.raise);
    EXPECT_FALSE(e.wait);
}

}  // namespace

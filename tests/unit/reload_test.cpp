#include "core/Reload.h"

#include <gtest/gtest.h>

#include "core/AutoHide.h"
#include "core/MotionDriven.h"

namespace {

TEST(Reload, OnlyTheFilesTheBarReadsInTheFoldersItReadsThemFrom) {
    struct Case {
        const char* name;
        bool settingsFolder, skinFolder, ignoreCase;
        bool matters;
    };
    const Case cases[] = {
        {"settings.ini", true, false, false, true},
        {"settings.ini", false, true, false, false},  // a skin's own settings.ini is never read
        {"skin.ini", true, false, false, false},
        {"skin.ini", false, true, false, true},
        {"bg.bmp", false, true, false, true},
        {"next.bmp", false, true, false, true},
        {"prev.bmp", true, true, false, true},  // the skins folder itself as the skin
        {"settings.ini", true, true, false, true},
        {"hover.bmp", false, true, false, false},
        {"bg.bmp~", false, true, false, false},  // an editor's backup
        {".skin.ini.swp", false, true, false, false},
        {"BG.BMP", false, true, false, false},
        {"BG.BMP", false, true, true, true},
        {"Settings.INI", true, false, true, true},
        {"bg.bm", false, true, true, false},
        // Each picture may be a PNG and may have its @2x, a BMP or a PNG: the bar may read any.
        {"bg@2x.bmp", false, true, false, true},
        {"play.png", false, true, false, true},
        {"next@2x.png", false, true, false, true},
        {"PREV@2X.PNG", false, true, true, true},
        {"PREV@2X.PNG", false, true, false, false},
        {"bg.png", true, false, false, false},  // the settings' folder has no pictures
        {"bg@3x.bmp", false, true, false, false},
        {"bg@2x", false, true, false, false},
        {"bg@2x.png~", false, true, false, false},
        {"@2x.png", false, true, false, false},
        {"stop.jpg", false, true, false, false},
        {"bg.bmp.png", false, true, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::reload::Matters(c.name, c.settingsFolder, c.skinFolder, c.ignoreCase), c.matters)
            << c.name << " settings folder " << c.settingsFolder << " skin folder " << c.skinFolder;
}

// A 200 x 28 pixel bar at 15 twips a pixel whose hidden top is `hiddenTop` twips.
core::autohide::Geometry Bar(std::int16_t hiddenTop) { return {600, 3000, 420, 0, hiddenTop, 15, 15}; }

TEST(Reload, TheSlideStateIsCarriedOntoTheNewGeometry) {
    using S = core::autohide::State;
    struct Case {
        const char* what;
        S now;
        std::int16_t nextHiddenTop;
        S carried;
    };
    const Case cases[] = {
        {"shown stays shown", {0, false, false, false}, -360, {0, false, false, false}},
        {"hidden goes to the new hidden top", {-360, true, false, false}, -150, {-150, true, false, false}},
        {"hidden, the new bar taller", {-150, true, false, false}, -600, {-600, true, false, false}},
        {"hidden, a handle as tall as the bar", {-360, true, false, false}, 0, {0, true, false, false}},
        {"hidden, a handle taller than the bar", {-360, true, false, false}, 60, {0, true, false, false}},
        {"sliding down keeps its place", {-225, true, true, false}, -360, {-225, true, true, false}},
        {"sliding down, below the new hidden top",
         {-300, true, true, false},
         -150,
         {-150, true, true, false}},
        {"sliding up keeps its place", {-75, false, false, true}, -360, {-75, false, false, true}},
        {"sliding up, below the new hidden top", {-300, false, false, true}, -90, {-90, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(core::reload::Carry(Bar(c.nextHiddenTop), c.now), c.carried);
    }
}

TEST(Reload, ACarriedSlideRunsToItsEndOnTheNewGeometry) {
    // Sliding up from a top the new, shorter slide has already passed: the next ticks end it there.
    const core::autohide::Geometry next = Bar(-90);
    core::motion::Driver driver(next, core::reload::Carry(next, {-300, false, false, true}));
    for (int tick = 0; tick < 10 && driver.Sliding(); ++tick) (void)driver.Tick();
    EXPECT_FALSE(driver.Sliding());
    EXPECT_EQ(driver.State(), (core::autohide::State{-90, true, false, false}));
}

}  // namespace

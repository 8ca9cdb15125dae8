#include "core/Backend.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using core::backend::Shell;
using core::backend::Wayland;

TEST(Backend, LayerShellWhenOfferedElseX11AndAForcedShellThatCannotStartSaysWhy) {
    struct Case {
        const char* forced;
        Wayland found;
        bool shown;   // a shell is chosen
        Shell shell;  // which, when one is
        const char* reportHas;
    };
    const Case cases[] = {
        // Unset: Wayland only where the compositor can show the bar; any doubt goes to XWayland.
        {"", Wayland::kLayerShell, true, Shell::kWayland, ""},
        {"", Wayland::kNoDisplay, true, Shell::kX11, ""},
        {"", Wayland::kNoConnection, true, Shell::kX11, ""},
        {"", Wayland::kNoLayerShell, true, Shell::kX11, ""},  // GNOME
        // x11 forced: whatever the compositor offers.
        {"x11", Wayland::kLayerShell, true, Shell::kX11, ""},
        {"x11", Wayland::kNotAsked, true, Shell::kX11, ""},
        {"X11", Wayland::kNotAsked, true, Shell::kX11, ""},
        // wayland forced: shown, or a report naming what failed.
        {"wayland", Wayland::kLayerShell, true, Shell::kWayland, ""},
        {"Wayland", Wayland::kLayerShell, true, Shell::kWayland, ""},
        {"wayland", Wayland::kNoDisplay, false, Shell::kX11, "WAYLAND_DISPLAY is not set"},
        {"wayland", Wayland::kNoConnection, false, Shell::kX11, "no Wayland compositor answers at "
                                                                "WAYLAND_DISPLAY \"wayland-7\""},
        {"wayland", Wayland::kNoLayerShell, false, Shell::kX11, "\"wayland-7\" offers no zwlr_layer_shell_v1"},
        // A value that names no shell, whatever the compositor.
        {"gtk", Wayland::kLayerShell, false, Shell::kX11, "BRIVEL_BACKEND=gtk names no shell"},
        {"x11 ", Wayland::kNotAsked, false, Shell::kX11, "BRIVEL_BACKEND=x11  names no shell"},
        {"wayland1", Wayland::kLayerShell, false, Shell::kX11, "BRIVEL_BACKEND=wayland1"},
    };
    for (const Case& c : cases) {
        const core::backend::Choice choice = core::backend::Choose(c.forced, c.found, "wayland-7");
        const std::string row = std::string("BRIVEL_BACKEND=\"") + c.forced + "\", found " +
                                std::to_string(static_cast<int>(c.found));
        ASSERT_EQ(choice.shell.has_value(), c.shown) << row << ": " << choice.report;
        if (c.shown) {
            EXPECT_EQ(*choice.shell, c.shell) << row;
            EXPECT_EQ(choice.report, "") << row;
        } else {
            EXPECT_NE(choice.report.find(c.reportHas), std::string::npos) << row << ": " << choice.report;
        }
    }
}

TEST(Backend, ACompositorThatDoesNotAnswerIsReportedWithTheSystemsReason) {
    const core::backend::Choice choice =
        core::backend::Choose("wayland", Wayland::kNoConnection, "wayland-7", "Connection refused");
    EXPECT_EQ(choice.report,
              "BRIVEL_BACKEND=wayland, but no Wayland compositor answers at WAYLAND_DISPLAY \"wayland-7\" "
              "(Connection refused).");
}

TEST(Backend, TheX11BarsReportOfNoDisplayNamesDisplayAndTheCompositorPassedOver) {
    struct Case {
        Wayland found;        // what the Wayland bar's look found before it started the X11 bar
        const char* display;  // DISPLAY, null when unset
        const char* report;
    };
    const Case cases[] = {
        {Wayland::kNotAsked, nullptr, "No X display to show the bar on: DISPLAY is not set."},
        {Wayland::kNoDisplay, "", "No X display to show the bar on: DISPLAY is empty."},
        {Wayland::kNoDisplay, ":5", "Cannot open the X display \":5\"."},
        {Wayland::kNoLayerShell, nullptr,
         "No X display to show the bar on: DISPLAY is not set; Wayland was passed over: the compositor at "
         "WAYLAND_DISPLAY \"wayland-7\" offers no zwlr_layer_shell_v1."},
        {Wayland::kNoConnection, ":5",
         "Cannot open the X display \":5\"; Wayland was passed over: no Wayland compositor answers at "
         "WAYLAND_DISPLAY \"wayland-7\" (No such file or directory)."},
        // A compositor that could show the bar is never passed over, nor one nobody looked at.
        {Wayland::kLayerShell, ":5", "Cannot open the X display \":5\"."},
    };
    for (const Case& c : cases) {
        const std::string passedOver =
            core::backend::PassedOver(c.found, "wayland-7", "No such file or directory");
        EXPECT_EQ(core::backend::NoXDisplay(c.display, passedOver), c.report)
            << "found " << static_cast<int>(c.found) << ", DISPLAY " << (c.display ? c.display : "unset");
    }
}

TEST(Backend, TheWaylandSideIsLookedAtOnlyWhenTheChoiceCanFallOnIt) {
    struct Case {
        const char* forced;
        bool known, looks;
    };
    const Case cases[] = {
        {"", true, true},      {"wayland", true, true}, {"WAYLAND", true, true},
        {"x11", true, false},  {"X11", true, false},    {"xorg", false, false},
        {" wayland", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core::backend::Known(c.forced), c.known) << '"' << c.forced << '"';
        EXPECT_EQ(core::backend::LooksAtWayland(c.forced), c.looks) << '"' << c.forced << '"';
    }
}

TEST(Backend, TheLauncherStartsTheX11BarItselfOnlyWhereNoLookCouldChooseOtherwise) {
    const char* forcedValues[] = {"", "x11", "X11", "wayland", "WAYLAND", "gtk", "x11 "};
    const char* displays[] = {"", "wayland-1"};
    const Wayland looks[] = {Wayland::kLayerShell, Wayland::kNoConnection, Wayland::kNoLayerShell};
    for (const char* forced : forcedValues) {
        for (const char* display : displays) {
            const std::string row = std::string("BRIVEL_BACKEND=\"") + forced + "\", WAYLAND_DISPLAY=\"" +
                                    display + "\"";
            // What the Wayland bar would choose after its look (no display: nothing to look at).
            bool alwaysX11 = true;
            if (*display == '\0') {
                const core::backend::Choice c = core::backend::Choose(forced, Wayland::kNoDisplay, display);
                alwaysX11 = c.shell == Shell::kX11;
            } else {
                for (Wayland found : looks) {
                    const core::backend::Choice c = core::backend::Choose(forced, found, display);
                    alwaysX11 = alwaysX11 && c.shell == Shell::kX11;
                }
            }
            // X11 at once exactly when every look ends there; a report is the Wayland bar's to give.
            EXPECT_EQ(core::backend::FirstProgram(forced, display) == Shell::kX11, alwaysX11) << row;
        }
    }
}

}  // namespace

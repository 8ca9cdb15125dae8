#pragma once
// Start-up of a Linux bar: the core's start-up procedure, with settings.ini and the skins found
// where Linux keeps them and every failure fatal, with the Windows bar's report. Nothing is shown.
#include <string>

#include "core/AutoHide.h"
#include "core/Compose.h"
#include "core/Monitors.h"
#include "core/Places.h"
#include "core/Startup.h"

namespace posix {

// The folders a start-up reads its files from, as far as it got: what a running bar watches.
struct Sources {
    // The settings.ini's; with none found, the folder of the first place one is looked for, if
    // that folder is there; "" otherwise.
    std::string settingsFolder;
    std::string skinFolder;  // "" until start-up has come to the skin
};

struct Setup {
    core::composer::Bar skin;  // the pictures, and each button's container and strip in pixels
    // Twips: the bar's left edge, size, margin and hidden top, on the desktop at scale 1, before
    // core::monitors::Place puts it on its monitor.
    core::autohide::Geometry geometry;
    core::monitors::Settings monitors;  // the bar's monitor, scale and dwell
    std::string player;                 // [mpris] player: a bus-name prefix; empty for the automatic choice
    Sources sources;
};

// The places of this process: the XDG variables, $HOME, the program's folder and the share folder
// of the prefix the program was built for.
[[nodiscard]] core::places::Environment ThisProgram();

// `read`, when given, is told the folders as start-up comes to them, also when it fails.
[[nodiscard]] Setup Start(const core::startup::Screen& screen, const core::places::Environment& environment,
                          const core::places::Exists& exists, Sources* read = nullptr);

}  // namespace posix

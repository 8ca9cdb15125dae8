#pragma once
// Start-up as the Windows bar does it: settings.ini names the skin, the skin's six bitmaps and its
// skin.ini lay the bar out, and the handle, margin and hidden position finish it. Nothing is shown
// yet; a broken file or value is fatal, with the Windows bar's report.
#include <string>

#include "../core/AutoHide.h"
#include "../core/Places.h"
#include "../skin/SkinRules.h"
#include "Screen.h"

namespace linuxbar {

struct Setup {
    SkinRules::Bar skin;          // the pictures, and each button's container and strip in pixels
    AutoHide::Geometry geometry;  // twips: the bar's left edge, size, margin and hidden top
    std::string player;           // [mpris] player: a bus-name prefix; empty for the automatic choice
};

// What a container shows where its strip does not reach (the held frame of an odd strip): the
// Windows default face colour of buttons.
constexpr SkinRules::Rgb kButtonFace{240, 240, 240};

[[nodiscard]] Setup Start(const TwipsPerPixel& screen, const places::Environment& environment,
                          const places::Exists& exists);

}  // namespace linuxbar

#pragma once
// The screen's twips-per-pixel factors, from its dots per inch.
#include <X11/Xlib.h>

#include "core/Startup.h"

namespace x11 {

// Xft.dpi from the display's resources when set (what desktops scale by), else the screen's
// physical size, else 96 dots per inch; 96 also without a display.
[[nodiscard]] core::startup::Screen ScreenTwips(Display* display) noexcept;

}  // namespace x11

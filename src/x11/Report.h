#pragma once
// The report of a fatal error in a small window of its own: the program's name as its title, the
// text, and an OK button; any key or click closes it.
#include <X11/Xlib.h>

#include <string>

namespace x11 {

// Returns once the window is closed (at once if it cannot be shown).
void ShowReport(Display* display, const std::string& text);

}  // namespace x11

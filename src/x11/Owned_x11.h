#pragma once
// One owner for each X resource, each with its matching release.
#include <X11/Xlib.h>

#include "core/Owned.h"
#include "posix/OwnedFd.h"

namespace x11 {

struct CloseDisplay {
    void operator()(Display* display) const noexcept { XCloseDisplay(display); }
};
using OwnedDisplay = core::owned::Owned<Display*, CloseDisplay>;

// An X resource id that belongs to a display, freed with Free(display, id): the owner holds the
// display, and is made as OwnedPixmap(display, id).
template <typename Id, int (*Free)(Display*, Id)>
struct FreeOn {
    Display* display = nullptr;
    FreeOn(Display* on = nullptr) noexcept : display(on) {}  // NOLINT: implicit, for (display, id)
    void operator()(Id id) const noexcept { Free(display, id); }
};
using OwnedWindow = core::owned::Owned<Window, FreeOn<Window, XDestroyWindow>>;
using OwnedPixmap = core::owned::Owned<Pixmap, FreeOn<Pixmap, XFreePixmap>>;
using OwnedGc = core::owned::Owned<GC, FreeOn<GC, XFreeGC>>;
using OwnedColormap = core::owned::Owned<Colormap, FreeOn<Colormap, XFreeColormap>>;

struct FreeFont {
    Display* display;
    void operator()(XFontStruct* font) const noexcept { XFreeFont(display, font); }
};
using OwnedFont = core::owned::Owned<XFontStruct*, FreeFont>;

}  // namespace x11

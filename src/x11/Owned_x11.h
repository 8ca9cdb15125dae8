#pragma once
// One owner for each X resource, each with its matching release.
#include <X11/Xlib.h>

#include <memory>
#include <utility>

#include "posix/OwnedFd.h"

namespace linuxbar {

struct CloseDisplay {
    void operator()(Display* display) const noexcept { XCloseDisplay(display); }
};
using OwnedDisplay = std::unique_ptr<Display, CloseDisplay>;

// An X resource id that belongs to a display, freed with Free(display, id).
template <typename Id, int (*Free)(Display*, Id)>
class OwnedXid {
public:
    OwnedXid() = default;
    OwnedXid(Display* display, Id id) noexcept : display_(display), id_(id) {}
    OwnedXid(OwnedXid&& other) noexcept : display_(other.display_), id_(std::exchange(other.id_, Id{})) {}
    OwnedXid& operator=(OwnedXid&& other) noexcept {
        if (this != &other) {
            reset();
            display_ = other.display_;
            id_ = std::exchange(other.id_, Id{});
        }
        return *this;
    }
    OwnedXid(const OwnedXid&) = delete;
    OwnedXid& operator=(const OwnedXid&) = delete;
    ~OwnedXid() { reset(); }
    [[nodiscard]] Id get() const noexcept { return id_; }
    void reset() noexcept {
        if (id_) Free(display_, std::exchange(id_, Id{}));
    }

private:
    Display* display_ = nullptr;
    Id id_{};
};

using OwnedWindow = OwnedXid<Window, XDestroyWindow>;
using OwnedPixmap = OwnedXid<Pixmap, XFreePixmap>;
using OwnedGc = OwnedXid<GC, XFreeGC>;
using OwnedColormap = OwnedXid<Colormap, XFreeColormap>;

struct FreeFont {
    Display* display;
    void operator()(XFontStruct* font) const noexcept { XFreeFont(display, font); }
};
using OwnedFont = std::unique_ptr<XFontStruct, FreeFont>;


}  // namespace linuxbar

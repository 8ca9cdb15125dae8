#pragma once
// Where the pointer is, for a shell that hears of it only in its own surface's coordinates and only
// when it moves over the surface (Wayland). The bar slides under a still pointer without a word from
// the compositor, so the pointer's screen position is kept from its last event (its place on the
// surface plus where the surface was then), and its place on the surface now is worked out from
// that and where the surface is now: a slide's end looks at the right spot, and a click presses
// what is under the pointer now. No platform headers.
#include <climits>

namespace pointer {

struct Point {
    int x = 0, y = 0;
    friend bool operator==(Point a, Point b) noexcept { return a.x == b.x && a.y == b.y; }
};

// A screen position no bar is near: where the pointer counts as being once it has left the surface.
inline constexpr Point kAway{INT_MIN / 2, INT_MIN / 2};

class Track {
public:
    // Entered or moved: (surfaceX, surfaceY) on the surface, in its pixels, whose top-left corner
    // was at `origin` on the screen.
    void Seen(double surfaceX, double surfaceY, Point origin) noexcept;
    void Left() noexcept { inside_ = false; }

    [[nodiscard]] bool Inside() const noexcept { return inside_; }
    // The screen pixel the pointer is on, kAway when it is not over the surface.
    [[nodiscard]] Point Screen() const noexcept { return inside_ ? screen_ : kAway; }
    // Its pixel on the surface now that the surface's corner is at `origin`; meaningful while Inside().
    [[nodiscard]] Point OnSurface(Point origin) const noexcept {
        return {screen_.x - origin.x, screen_.y - origin.y};
    }

private:
    bool inside_ = false;
    Point screen_{};
};

}  // namespace pointer

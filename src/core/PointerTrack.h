#pragma once
// Where the pointer is, for a shell that hears of it only in its own surface's coordinates and only
// when it moves over the surface (Wayland). The bar slides under a still pointer without a word from
// the compositor, so the pointer's screen position is kept from its last event (its place on the
// surface plus where the surface was then), and its place on the surface now is worked out from
// that and where the surface is now: a slide's end looks at the right spot, and a click presses
// what is under the pointer now. No platform headers.
#include <climits>

namespace core::pointer {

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

// Where the pointer is, for a shell that learns of it from motion over its own windows and from
// their crossings, some of which its server makes up. XWayland knows the pointer only while it is
// over one of XWayland's windows; elsewhere its pointer stays where it was last seen, and a window
// mapped or moved under that spot is entered there as if the pointer had come. So motion over one
// of ours is real; an entry from nowhere (the root) is real only with the motion that follows one
// that is; an entry from one of ours is as real as the sight it left; an entry from another
// program's window is real, since the server knew the pointer there. No platform headers.
class Crossings {
public:
    // Moved to `at` (screen pixels) over one of the shell's windows.
    void Moved(Point at) noexcept;
    // Left one of them, for another window (`toWindow`, which may be another of ours) or for none.
    void Left(bool toWindow) noexcept;
    // Entered one of them at `at`, from another window (`fromWindow`) or from none.
    void Entered(Point at, bool fromWindow) noexcept;

    // The screen pixel the pointer is on, kAway unless it is seen over one of the windows.
    [[nodiscard]] Point Screen() const noexcept { return over_ ? at_ : kAway; }

private:
    enum class Came { kFromElsewhere, kFromSeen, kFromUnseen };
    bool over_ = false;
    Point at_{};
    Came came_ = Came::kFromElsewhere;  // what the window the next entry comes from was, if ours
};

}  // namespace core::pointer

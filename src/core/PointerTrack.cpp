#include "core/PointerTrack.h"

#include <cmath>

namespace core::pointer {

namespace {

// The pixel a position falls in: -0.5 is in pixel -1, not 0.
int PixelOf(double position) noexcept {
    const double pixel = std::floor(position);
    constexpr double kLimit = 1 << 30;
    if (!(pixel > -kLimit)) return -static_cast<int>(kLimit);
    return pixel > kLimit ? static_cast<int>(kLimit) : static_cast<int>(pixel);
}

}  // namespace

void Track::Seen(double surfaceX, double surfaceY, Point origin) noexcept {
    inside_ = true;
    screen_ = {PixelOf(surfaceX) + origin.x, PixelOf(surfaceY) + origin.y};
}

void Crossings::Moved(Point at) noexcept {
    over_ = true;
    at_ = at;
    came_ = Came::kFromElsewhere;
}

void Crossings::Left(bool toWindow) noexcept {
    // For another window: the next entry may be into another of ours, which is real if this was.
    came_ = !toWindow ? Came::kFromElsewhere : over_ ? Came::kFromSeen : Came::kFromUnseen;
    over_ = false;
}

void Crossings::Entered(Point at, bool fromWindow) noexcept {
    const bool real = fromWindow && came_ != Came::kFromUnseen;
    came_ = Came::kFromElsewhere;
    if (!real) return;
    over_ = true;
    at_ = at;
}

}  // namespace core::pointer

#include "core/InputRegion.h"

#include <algorithm>
#include <cmath>

namespace core::region {

int Ring(std::int16_t paddingTwips, double twipsPerPixelX) noexcept {
    // As far as the near test reaches past the bar's right edge, which is as far as it reaches
    // anywhere: its upper bound is inclusive. At least the pixel past that edge, which the screen's
    // top row keeps near a shown bar whatever the margin.
    return std::clamp(NearReach(paddingTwips, twipsPerPixelX).after, 1, kMaxRing);
}

Reach NearReach(std::int16_t paddingTwips, double twipsPerPixel) noexcept {
    if (!(twipsPerPixel > 0)) return {0, 0};
    const double padding = paddingTwips;
    const double t = twipsPerPixel;
    // By the near test's own comparisons, so that rounding cannot set the two apart: the pixel d
    // before the run's first is near when -d * t > -padding, the pixel e past its end (its left
    // edge e * t past the run's right one) when e * t <= padding. The largest of each, signed.
    constexpr int kLimit = kMaxRing + 1;
    const auto largest = [](int guess, auto near) {
        while (guess > -kLimit && !near(guess)) --guess;
        while (guess < kLimit && near(guess + 1)) ++guess;
        return guess;
    };
    const int guess = static_cast<int>(std::max<double>(-kLimit, std::min<double>(kLimit, padding / t)));
    const int before = largest(guess, [&](int d) { return -d * t > -padding; });
    const int after = largest(guess, [&](int e) { return e * t <= padding; }) + 1;
    return {before, after};
}

std::vector<composer::Rect> Runs(const Mask& mask) {
    std::vector<composer::Rect> rects;
    std::vector<std::size_t> open;  // the rectangles that end on the row before
    std::vector<std::size_t> next;
    for (int y = 0; y < mask.height; ++y) {
        next.clear();
        std::size_t above = 0;  // the open rectangles are in order of their left edges
        for (int x = 0; x < mask.width;) {
            if (!mask.At(x, y)) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < mask.width && mask.At(x, y)) ++x;
            while (above < open.size() && rects[open[above]].left < from) ++above;
            if (above < open.size() && rects[open[above]].left == from && rects[open[above]].right == x) {
                rects[open[above]].bottom = y + 1;
                next.push_back(open[above]);
            } else {
                rects.push_back({from, y, x, y + 1});
                next.push_back(rects.size() - 1);
            }
        }
        open.swap(next);
    }
    return rects;
}

std::vector<composer::Rect> Widen(const std::vector<composer::Rect>& solid, int width, int height, int ring,
                                  Reach x, Reach y) {
    const composer::Rect surface{0, 0, width + 2 * ring, height + ring};
    std::vector<composer::Rect> region;
    region.reserve(solid.size());
    for (const composer::Rect& r : solid) {
        const composer::Rect pixels =
            composer::Intersection({ring + r.left, r.top, ring + r.right, r.bottom}, surface);
        const composer::Rect near = composer::Intersection(
            {ring + r.left - x.before, r.top - y.before, ring + r.right + x.after, r.bottom + y.after}, surface);
        // One rectangle when either holds the other, as it does for any margin of a pixel or more.
        const bool nearHolds = !near.Empty() && near.left <= pixels.left && near.top <= pixels.top &&
                               near.right >= pixels.right && near.bottom >= pixels.bottom;
        const bool pixelsHold = near.Empty() || (pixels.left <= near.left && pixels.top <= near.top &&
                                                 pixels.right >= near.right && pixels.bottom >= near.bottom);
        if (!pixels.Empty() && !nearHolds) region.push_back(pixels);
        if (!near.Empty() && !(pixelsHold && !pixels.Empty())) region.push_back(near);
    }
    return region;
}

std::vector<composer::Rect> Shown(const Mask& mask, std::int16_t paddingTwips, double twipsPerPixelX,
                                  double twipsPerPixelY) {
    const std::vector<composer::Rect> runs = Runs(mask);
    const int ring = Ring(paddingTwips, twipsPerPixelX);
    std::vector<composer::Rect> region = Widen(runs, mask.width, mask.height, ring,
                                               NearReach(paddingTwips, twipsPerPixelX),
                                               NearReach(paddingTwips, twipsPerPixelY));
    // On the screen's top row a shown bar keeps the pointer whatever the margin (autohide::Poll):
    // right of a solid pixel of the bar's top row, and on the pixel past it. A margin of a twip or
    // more has taken that row already.
    if (NearReach(paddingTwips, twipsPerPixelY).before >= 0) return region;
    const composer::Rect surface{0, 0, mask.width + 2 * ring, mask.height + ring};
    for (const composer::Rect& r : runs)
        if (r.top == 0) {
            const composer::Rect row = composer::Intersection({ring + r.left + 1, 0, ring + r.right + 1, 1}, surface);
            if (!row.Empty()) region.push_back(row);
        }
    return region;
}

std::vector<composer::Rect> Hidden(int width, int height, int handle, std::int16_t paddingTwips,
                                   double twipsPerPixelX, double twipsPerPixelY) {
    const int rows = std::clamp(handle, 0, height);
    std::vector<composer::Rect> strip;
    if (rows > 0 && width > 0) strip.push_back({0, height - rows, width, height});
    return Widen(strip, width, height, Ring(paddingTwips, twipsPerPixelX), NearReach(paddingTwips, twipsPerPixelX),
                 NearReach(paddingTwips, twipsPerPixelY));
}

std::vector<composer::Rect> Leaving(std::vector<composer::Rect> shown,
                                    const std::vector<composer::Rect>& hidden, int rise) {
    for (const composer::Rect& r : hidden) {
        const composer::Rect moved{r.left, std::max(0, r.top - rise), r.right, r.bottom - rise};
        if (!moved.Empty()) shown.push_back(moved);
    }
    return shown;
}

Use For(const autohide::State& state) noexcept {
    if (state.slideDown) return Use::Shown;
    if (state.hidden) return Use::Hidden;
    return state.slideUp ? Use::Leaving : Use::Shown;
}

}  // namespace core::region

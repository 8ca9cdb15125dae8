#include "core/InputRegion.h"

#include <algorithm>
#include <cmath>

namespace region {

int Ring(std::int16_t paddingTwips, double twipsPerPixelX) noexcept {
    if (paddingTwips <= 0 || !(twipsPerPixelX > 0)) return 0;
    const double pixels = std::ceil(paddingTwips / twipsPerPixelX);
    return pixels >= kMaxRing ? kMaxRing : static_cast<int>(pixels);
}

Reach NearReach(std::int16_t paddingTwips, double twipsPerPixel) noexcept {
    if (!(twipsPerPixel > 0)) return {0, 0};
    const double padding = paddingTwips;
    // Counted by the near test's own comparisons, so that rounding cannot set the two apart: a
    // pixel d to the left is near when -d * t > -padding, d to the right when d * t <= padding
    // (the pixel's right edge is its left one plus t, which the inclusive bound takes in).
    Reach reach{0, 0};
    while (reach.before < kMaxRing && -(reach.before + 1) * twipsPerPixel > -padding) ++reach.before;
    while (reach.after < kMaxRing + 1 && reach.after * twipsPerPixel <= padding) ++reach.after;
    return reach;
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
        // The pixels themselves, whatever the margin: a margin of 0 or less reaches none of them
        // on the left and top, and a solid pixel is always the bar's.
        const composer::Rect near{ring + r.left - std::max(x.before, 0), r.top - std::max(y.before, 0),
                                  ring + r.right + std::max(x.after, 0), r.bottom + std::max(y.after, 0)};
        const composer::Rect clipped = composer::Intersection(near, surface);
        if (!clipped.Empty()) region.push_back(clipped);
    }
    return region;
}

std::vector<composer::Rect> Shown(const Mask& mask, std::int16_t paddingTwips, double twipsPerPixelX,
                                  double twipsPerPixelY) {
    return Widen(Runs(mask), mask.width, mask.height, Ring(paddingTwips, twipsPerPixelX),
                 NearReach(paddingTwips, twipsPerPixelX), NearReach(paddingTwips, twipsPerPixelY));
}

std::vector<composer::Rect> Hidden(int width, int height, int handle, std::int16_t paddingTwips,
                                   double twipsPerPixelX, double twipsPerPixelY) {
    const int rows = std::clamp(handle, 0, height);
    std::vector<composer::Rect> strip;
    if (rows > 0 && width > 0) strip.push_back({0, height - rows, width, height});
    return Widen(strip, width, height, Ring(paddingTwips, twipsPerPixelX), NearReach(paddingTwips, twipsPerPixelX),
                 NearReach(paddingTwips, twipsPerPixelY));
}

}  // namespace region

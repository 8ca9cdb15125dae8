#pragma once
// Where a layer-shell bar takes the pointer. A Wayland client hears of the pointer only over its
// own surface's input region, and the region is clipped to the surface; so the bar's surface is
// the bar plus a see-through ring of Ring() pixels on its left, right and bottom (the top is the
// screen's edge), and its input region is what the auto-hide rules call near: the bar's solid
// pixels, each widened by the hover margin in the near test's sense (autohide::IsNear: strict
// lower bounds, inclusive upper ones, in twips), clipped to that surface. No platform headers.
#include <cstdint>
#include <vector>

#include "core/AutoHide.h"
#include "core/Compose.h"

namespace core::region {

// The widest ring: a margin of up to 32767 twips asks no more of the compositor than this.
constexpr int kMaxRing = 4096;

// The ring's width: the pixels the near test reaches past the bar's edge, the last one counted
// (floor(padding / twipsPerPixelX) + 1), at least 1 (the top row's rule takes the pixel past the
// edge whatever the margin), at most kMaxRing.
[[nodiscard]] int Ring(std::int16_t paddingTwips, double twipsPerPixelX) noexcept;

// How far the near test reaches past a run of pixels [a, b), in whole pixels: it takes [a - before,
// b + after). A margin of 0 or less reaches into the run: before is negative then (the strict
// bound leaves the run's first pixel out even with no margin, the inclusive one takes the pixel
// past its end), and so is after once the margin is a pixel or more inside it.
struct Reach {
    int before;  // columns to the left (rows above)
    int after;   // columns to the right (rows below), the pixel past the edge counted
};
[[nodiscard]] Reach NearReach(std::int16_t paddingTwips, double twipsPerPixel) noexcept;

// The bar's solid pixels, row by row: `solid(x, y)` for x < width, y < height.
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<bool> solid;  // row after row
    [[nodiscard]] bool At(int x, int y) const { return solid[static_cast<std::size_t>(y) * width + x]; }
};

// The solid pixels as rectangles: the runs of each row, a run the same as the one above it on
// the row before joining its rectangle.
[[nodiscard]] std::vector<composer::Rect> Runs(const Mask& mask);

// The input region in surface pixels (the bar at (ring, 0)): each rectangle of `solid` (bar
// pixels) and what is near it, clipped to the surface of width + 2 ring by height + ring. A solid
// pixel always takes the pointer, near or not.
[[nodiscard]] std::vector<composer::Rect> Widen(const std::vector<composer::Rect>& solid, int width,
                                                int height, int ring, Reach x, Reach y);

// The input region of a bar shown: its solid pixels with their margin, and on the screen's top row
// what keeps it shown there.
[[nodiscard]] std::vector<composer::Rect> Shown(const Mask& mask, std::int16_t paddingTwips,
                                                double twipsPerPixelX, double twipsPerPixelY);
// Of a bar hidden: the strip (its bottom `handle` rows, full width, whatever their pixels) with
// its margin.
[[nodiscard]] std::vector<composer::Rect> Hidden(int width, int height, int handle, std::int16_t paddingTwips,
                                                 double twipsPerPixelX, double twipsPerPixelY);

// Which region a slide state asks for. The compositor tells of the pointer only as it moves, never
// when the region changes under it: a pointer that came where one region left out is not heard
// when the next one takes that place in, until it moves again.
enum class Use {
    Hidden,   // at rest hidden: the strip's
    Shown,    // shown, and from the start of a slide down: the shown bar's (the strip's would leave a
              // still pointer behind as the bar comes down under it)
    Leaving,  // sliding up, to the tick that sets it hidden: the shown bar's and the strip's where it
              // will be (Leaving), so that a pointer that comes beside the strip meanwhile is heard
};
[[nodiscard]] Use For(const autohide::State& state) noexcept;

// The region of a bar sliding up, `rise` pixels (0 or more) above its hidden top: the shown bar's
// region, and the hidden one moved up by `rise` on the surface, as much of it as is left on the
// surface (all of it that is on the screen).
[[nodiscard]] std::vector<composer::Rect> Leaving(std::vector<composer::Rect> shown,
                                                  const std::vector<composer::Rect>& hidden, int rise);

}  // namespace core::region

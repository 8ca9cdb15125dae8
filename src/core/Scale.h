#pragma once
// The bar at a monitor's scale: its pictures as screen pixels, where a click lands, what to draw
// again. Skin pixels never blur: at a whole scale N each part is its @2x picture (when the skin has
// one and N is even) or blocks of N × N of its 1× pixels; a fractional scale draws the next whole
// one and takes it down to the window's size by area average. No platform headers: every shell
// draws the same pixels, and the skin tool previews them.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/Buttons.h"
#include "core/Compose.h"

namespace core::scale {

// The largest whole scale drawn; a larger factor draws this one and enlarges it.
constexpr int kMaxWholeScale = 8;
// A factor this close above a whole number counts as that number: the platforms give scales as
// fractions such as 120ths or DPI / 96, so anything closer is rounding noise.
constexpr double kTolerance = 1e-4;

// The whole scale a factor is drawn at: the next whole number at or above it, 1 to kMaxWholeScale
// (1 for anything not above 1, NaN included).
[[nodiscard]] int WholeScale(double factor) noexcept;

// `p` with each pixel a block of n × n (its alpha too); n below 1 counts as 1.
[[nodiscard]] composer::Pixels Magnify(const composer::Pixels& p, int n);

// The bar as drawn at the whole scale n: each picture its @2x magnified n / 2 where n is even and the
// bar has one of exactly twice the size, otherwise its 1× magnified n; every rectangle and the
// hidden top times n. The composer's functions on it give the bar at n pixel for pixel.
[[nodiscard]] composer::Bar WholeBar(const composer::Bar& bar, int n);

// A composable bar at a factor, in a window of width × height screen pixels (the shell's size of
// it: exactly N × the background at a whole factor N).
class View {
public:
    View(const composer::Bar& bar, double factor, int width, int height);

    [[nodiscard]] int Width() const noexcept { return width_; }
    [[nodiscard]] int Height() const noexcept { return height_; }
    [[nodiscard]] double Factor() const noexcept { return factor_; }
    [[nodiscard]] int Whole() const noexcept { return n_; }
    // Whether the picture of a part (composer::Source::kBackground or a button's index) is its @2x,
    // and whether any is.
    [[nodiscard]] bool UsedTwice(int part) const noexcept;
    [[nodiscard]] bool UsedTwice() const noexcept;
    // The bar's hidden top in screen pixels, rounded to the nearest.
    [[nodiscard]] int HiddenTop() const noexcept;

    // The window as the screen gets it, width × height, with one button held or none (-1). At a
    // whole factor: composer::Compose of WholeBar. Reduced, a pixel is see-through (exactly
    // composer::kSeeThrough) when see-through pixels cover at least half of it, otherwise the
    // average of the others (never exactly the key).
    [[nodiscard]] composer::Pixels Compose(int held) const;
    // So, premultiplied 0xAARRGGBB (composer::ComposePremultiplied of WholeBar), reduced by
    // averaging the premultiplied values.
    [[nodiscard]] std::vector<std::uint32_t> ComposePremultiplied(int held) const;

    // The button under the screen pixel (x, y), -1 for the background or outside: the one under the
    // pixel's centre in the bar at its whole scale.
    [[nodiscard]] int ButtonAt(int x, int y) const noexcept;
    // What to draw again, screen pixels, when the held button changes from `before` to `held`: the
    // box of each, clipped to the window, rounded outwards to whole screen pixels.
    [[nodiscard]] std::vector<composer::Rect> HeldChanged(int before, int held) const;

    // A picture as drawn: its pixels, the scale they are at (1, or 2 for a @2x), and for a picture
    // of colours its alpha beside them, when it has one.
    template <class T>
    struct Plane {
        int width = 0, height = 0, scale = 1;
        std::vector<T> px;
        std::vector<std::uint8_t> alpha;
    };
    // One per part: the background, then the buttons' strips.
    template <class T>
    struct Planes {
        Plane<T> background;
        Plane<T> strip[buttons::kCount];
    };
    // One axis of the reduction: the source pixels under each window pixel and their weights,
    // `count` for each (padded with weights of 0).
    struct Taps {
        int size = 0, count = 0;
        std::vector<int> index;  // window pixel d's are [d × count, (d + 1) × count)
        std::vector<std::uint32_t> weight;
        std::uint32_t total = 1;  // the weights of each window pixel add up to this
    };

private:
    // The bar at the whole scale `at` (n_, or the least one the reduction can start from).
    template <class T, class Put>
    std::vector<T> ComposeAt(int at, const Planes<T>& planes, int held, T face, Put put) const;
    [[nodiscard]] bool Exact() const noexcept { return width_ == wholeWidth_ && height_ == wholeHeight_; }

    double factor_ = 1;
    int n_ = 1;
    int width_ = 0, height_ = 0;
    int wholeWidth_ = 0, wholeHeight_ = 0;  // the bar at n_
    // A reduction starts from the bar at 2 when a @2x picture is drawn, at 1 otherwise: the bar at n_
    // is that one's blocks, and their area average is the same.
    int reduceFrom_ = 1;
    int oneWidth_ = 0, oneHeight_ = 0;      // the bar at 1
    bool twice_[buttons::kCount + 1] = {};  // the background's, then each button's
    int hiddenTop_ = 0;                     // at 1
    composer::Rect box_[buttons::kCount], normal_[buttons::kCount], pressed_[buttons::kCount];  // at 1
    composer::Rgb buttonFace_;
    Planes<composer::Rgb> rgb_;
    Planes<std::uint32_t> premultiplied_;  // filled for an alpha skin only; otherwise made on demand
    Taps across_, down_;
};

}  // namespace core::scale

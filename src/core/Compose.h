#pragma once
// The bar's pixels as the screen gets them: the background, each button's container over it, the
// held button's pressed frame, the colour key. No platform headers: every shell draws from this
// and the skin tool previews it, so one skin shows the same everywhere.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Buttons.h"

namespace core::composer {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(Rgb a, Rgb b) noexcept { return a.r == b.r && a.g == b.g && a.b == b.b; }
    friend bool operator!=(Rgb a, Rgb b) noexcept { return !(a == b); }
};

// The bar's colour key: exactly this colour is see-through.
constexpr Rgb kSeeThrough{255, 0, 255};

// A picture, top row first.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<Rgb> rgb;
    // Each pixel's alpha, when the file has an alpha channel that is not all 0 and not all 255;
    // empty otherwise: the picture is opaque, and pure magenta is see-through.
    std::vector<std::uint8_t> alpha;

    Pixels() = default;
    Pixels(int w, int h, Rgb fill = {});
    [[nodiscard]] Rgb& at(int x, int y) { return rgb[static_cast<std::size_t>(y) * width + x]; }
    [[nodiscard]] Rgb at(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
    [[nodiscard]] bool HasAlpha() const noexcept { return !alpha.empty(); }
    // The pixel's alpha: its own, or 0 for the key and 255 for any other colour.
    [[nodiscard]] std::uint8_t AlphaAt(int x, int y) const {
        if (HasAlpha()) return alpha[static_cast<std::size_t>(y) * width + x];
        return at(x, y) == kSeeThrough ? 0 : 255;
    }
    friend bool operator==(const Pixels& a, const Pixels& b) {
        return a.width == b.width && a.height == b.height && a.rgb == b.rgb && a.alpha == b.alpha;
    }
};

// Pixels; right and bottom are outside.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    [[nodiscard]] int Width() const noexcept { return right - left; }
    [[nodiscard]] int Height() const noexcept { return bottom - top; }
    [[nodiscard]] bool Empty() const noexcept { return right <= left || bottom <= top; }
    [[nodiscard]] bool Contains(int x, int y) const noexcept {
        return x >= left && x < right && y >= top && y < bottom;
    }
};
[[nodiscard]] Rect Intersection(const Rect& a, const Rect& b) noexcept;

// What a container shows where its strip does not reach (the held frame of an odd strip): the
// Windows default face colour of buttons, where the system does not say otherwise.
constexpr Rgb kButtonFace{240, 240, 240};

// One button as the bar lays it out, in pixels: its container in the bar, and the strip inside
// the container, normal and held.
struct Button {
    std::string file;             // its bitmap's path, for reports
    std::optional<Pixels> strip;  // when it loaded; the rectangles are known from then on
    // Its @2x picture when the skin has one: exactly twice the strip's width and height, drawn at
    // scales above 1 instead of blocks of the strip's pixels (core/Scale.h).
    std::optional<Pixels> stripTwice;
    bool placed = false;          // its position could be read too: box is where it is
    Rect box;
    Rect normal;
    Rect pressed;
};

struct Bar {
    std::string backgroundFile;
    std::optional<Pixels> background;  // the window's size is the background's
    std::optional<Pixels> backgroundTwice;  // its @2x picture, as a button's stripTwice
    Button buttons[buttons::kCount];
    Rgb buttonFace = kButtonFace;
    // The bar's top once it has slid up, pixels (0 when it never leaves the screen).
    int hiddenTop = 0;

    // An alpha skin (its background has an alpha channel) is drawn with per-pixel alpha; any
    // other is a colour-key skin, drawn as its colours with pure magenta cut out.
    [[nodiscard]] bool AlphaSkin() const noexcept { return background && background->HasAlpha(); }
};

// What to draw again when the held button changes from `before` to `held` (-1: none): the box of
// each, on the background and clipped to it, leaving out the empty ones.
[[nodiscard]] std::vector<Rect> HeldChanged(const Bar& bar, int before, int held);

// Where a pixel on screen comes from: a part (the background, a button's strip, or the colour a
// container fills itself with) and the pixel of its bitmap.
struct Source {
    static constexpr int kBackground = -1;
    static constexpr int kButtonFace = -2;
    int part = kBackground;  // or the index of a button
    int x = 0, y = 0;
};
// A pixel (x, y) of a button's container, normal or held; `index` is the button's.
[[nodiscard]] Source FrameSource(const Button& button, int index, bool held, int x, int y);
// A pixel of the window: containers are clipped to it and each lies over the ones before it.
[[nodiscard]] Source WindowSource(const Bar& bar, int held, int x, int y);

// Whether the background and every button's strip and position are there to compose.
[[nodiscard]] bool Composable(const Bar& bar);
// What a button's container shows, normal or held.
[[nodiscard]] Pixels Frame(const Button& button, bool held, Rgb buttonFace);
// The window as the screen gets it, see-through pixels still magenta, with one button held (its
// index) or none (-1). Needs a composable bar.
[[nodiscard]] Pixels Compose(const Bar& bar, int held);
// One pixel of it, (x, y) inside the background.
[[nodiscard]] Rgb PixelAt(const Bar& bar, int held, int x, int y);
// A pixel of an alpha skin as the screen gets it, premultiplied 0xAARRGGBB: the background, then
// each button's current frame over what lies below it (the "over" rule), later buttons last. Alpha
// 0 is see-through and click-through. (x, y) inside the background; needs a composable bar.
[[nodiscard]] std::uint32_t PremultipliedAt(const Bar& bar, int held, int x, int y);
// The two steps of PremultipliedAt, here for what draws the bar at a scale too (core/Scale.h).
namespace detail {
// a × b / 255, rounded.
[[nodiscard]] inline std::uint32_t Scale(std::uint32_t a, std::uint32_t b) noexcept {
    const std::uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}
}  // namespace detail
// Premultiplied `c` of alpha `a`.
[[nodiscard]] inline std::uint32_t Premultiply(Rgb c, std::uint32_t a) noexcept {
    return a << 24 | detail::Scale(c.r, a) << 16 | detail::Scale(c.g, a) << 8 | detail::Scale(c.b, a);
}
// Premultiplied `top` over premultiplied `bottom`.
[[nodiscard]] inline std::uint32_t Over(std::uint32_t top, std::uint32_t bottom) noexcept {
    const std::uint32_t keep = 255 - (top >> 24);
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t channel = (top >> shift & 0xFF) + detail::Scale(bottom >> shift & 0xFF, keep);
        out |= (channel < 255 ? channel : 255) << shift;
    }
    return out;
}
// The whole window so, row by row from the top.
[[nodiscard]] std::vector<std::uint32_t> ComposePremultiplied(const Bar& bar, int held);

// The button whose container holds the bar's pixel (x, y), -1 for the background or outside.
[[nodiscard]] int ButtonAt(const Bar& bar, int x, int y) noexcept;

}  // namespace core::composer

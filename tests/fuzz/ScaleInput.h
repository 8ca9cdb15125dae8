#pragma once
// A bar at a scale as the scale fuzzer reads it, and as make_seeds writes it: a small bar (its
// background, five buttons, @2x pictures for some parts), a factor and the window's size.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "FuzzSupport.h"
#include "core/Compose.h"
#include "core/Scale.h"

namespace scale_input {

struct Scenario {
    core::composer::Bar bar;
    double factor = 1;
    int width = 0, height = 0;
};

// Pixels from a few colours that matter: the key, a step off it, two others; alpha any byte.
inline core::composer::Pixels ReadPixels(fuzz::Reader& in, int w, int h, bool alpha) {
    static constexpr core::composer::Rgb kColours[] = {
        core::composer::kSeeThrough, {255, 0, 254}, {254, 0, 255}, {10, 200, 30}, {250, 250, 250}};
    core::composer::Pixels p(w, h);
    for (core::composer::Rgb& c : p.rgb) c = kColours[in.U8() % 5];
    if (alpha) {
        p.alpha.resize(p.rgb.size());
        for (std::uint8_t& a : p.alpha) a = in.U8();
    }
    return p;
}

// Flags: bit 0 an alpha skin, bit 1 a @2x background, bits 2..6 a @2x strip for each button, bit 7
// a window of exactly the whole scale's size.
inline Scenario Read(fuzz::Reader& in) {
    Scenario s;
    const int w = 1 + in.U8() % 24, h = 1 + in.U8() % 8;
    const std::uint8_t flags = in.U8();
    const bool alpha = flags & 1;
    s.factor = in.U16() / 4096.0;  // 0 to 16
    const int n = core::scale::WholeScale(s.factor);
    const int dw = in.U8() % 5 - 2, dh = in.U8() % 5 - 2;
    if (flags & 0x80) {
        s.width = w * n;
        s.height = h * n;
    } else {
        s.width = std::max(1, static_cast<int>(std::lround(w * s.factor)) + dw);
        s.height = std::max(1, static_cast<int>(std::lround(h * s.factor)) + dh);
    }
    s.bar.hiddenTop = -(in.U8() % 8);
    s.bar.background = ReadPixels(in, w, h, alpha);
    if (flags & 2) s.bar.backgroundTwice = ReadPixels(in, 2 * w, 2 * h, alpha);
    for (int i = 0; i < core::buttons::kCount; ++i) {
        core::composer::Button& b = s.bar.buttons[i];
        const int left = in.U8() % 32 - 4, top = in.U8() % 12 - 2;
        const int stripWidth = 1 + in.U8() % 12, stripHeight = 1 + in.U8() % 6;
        const int half = (stripWidth + 1) / 2;
        b.placed = true;
        b.box = {left, top, left + half, top + stripHeight};
        b.normal = {0, 0, stripWidth, stripHeight};
        b.pressed = {-half, 0, stripWidth - half, stripHeight};
        b.strip = ReadPixels(in, stripWidth, stripHeight, alpha && (in.U8() & 1));
        if (flags & (4 << i))
            b.stripTwice = ReadPixels(in, 2 * stripWidth, 2 * stripHeight, b.strip->HasAlpha());
    }
    return s;
}

}  // namespace scale_input

#include "core/Compose.h"

#include <algorithm>

namespace core::composer {

Pixels::Pixels(int w, int h, Rgb fill)
    : width(w), height(h), rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}

Rect Intersection(const Rect& a, const Rect& b) noexcept {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

std::vector<Rect> HeldChanged(const Bar& bar, int before, int held) {
    std::vector<Rect> boxes;
    if (before == held || !bar.background) return boxes;
    const Rect whole{0, 0, bar.background->width, bar.background->height};
    for (const int changed : {before, held}) {
        if (changed < 0) continue;
        const Rect box = Intersection(bar.buttons[changed].box, whole);
        if (!box.Empty()) boxes.push_back(box);
    }
    return boxes;
}

// A container fills itself only when the strip leaves part of it bare, and then wholly.
Source FrameSource(const Button& button, int index, bool held, int x, int y) {
    const Rect& strip = held ? button.pressed : button.normal;
    const int sx = x - strip.left, sy = y - strip.top;
    if (sx >= 0 && sy >= 0 && sx < button.strip->width && sy < button.strip->height) return {index, sx, sy};
    return {Source::kButtonFace, 0, 0};
}

Source WindowSource(const Bar& bar, int held, int x, int y) {
    for (int i = buttons::kCount - 1; i >= 0; --i) {
        const Rect& box = bar.buttons[i].box;
        if (box.Contains(x, y)) return FrameSource(bar.buttons[i], i, held == i, x - box.left, y - box.top);
    }
    return {Source::kBackground, x, y};
}

namespace {
Rgb ColourOf(const Bar& bar, const Source& s) {
    if (s.part == Source::kButtonFace) return bar.buttonFace;
    if (s.part == Source::kBackground) return bar.background->at(s.x, s.y);
    return bar.buttons[s.part].strip->at(s.x, s.y);
}
}  // namespace

bool Composable(const Bar& bar) {
    if (!bar.background) return false;
    return std::all_of(std::begin(bar.buttons), std::end(bar.buttons),
                       [](const Button& b) { return b.strip && b.placed; });
}

Pixels Frame(const Button& button, bool held, Rgb buttonFace) {
    Pixels frame(button.box.Width(), button.box.Height());
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const Source s = FrameSource(button, 0, held, x, y);
            frame.at(x, y) = s.part == Source::kButtonFace ? buttonFace : button.strip->at(s.x, s.y);
        }
    return frame;
}

Rgb PixelAt(const Bar& bar, int held, int x, int y) { return ColourOf(bar, WindowSource(bar, held, x, y)); }

Pixels Compose(const Bar& bar, int held) {
    Pixels window(bar.background->width, bar.background->height);
    for (int y = 0; y < window.height; ++y)
        for (int x = 0; x < window.width; ++x) window.at(x, y) = PixelAt(bar, held, x, y);
    return window;
}

namespace {

std::uint32_t PremultipliedOf(const Pixels& p, int x, int y) {
    return Premultiply(p.at(x, y), p.AlphaAt(x, y));
}

}  // namespace

std::uint32_t PremultipliedAt(const Bar& bar, int held, int x, int y) {
    std::uint32_t out = PremultipliedOf(*bar.background, x, y);
    for (int i = 0; i < buttons::kCount; ++i) {
        const Button& b = bar.buttons[i];
        if (!b.box.Contains(x, y)) continue;
        const Source s = FrameSource(b, i, held == i, x - b.box.left, y - b.box.top);
        const std::uint32_t frame =
            s.part == Source::kButtonFace ? Premultiply(bar.buttonFace, 255) : PremultipliedOf(*b.strip, s.x, s.y);
        out = Over(frame, out);
    }
    return out;
}

std::vector<std::uint32_t> ComposePremultiplied(const Bar& bar, int held) {
    const int w = bar.background->width, h = bar.background->height;
    std::vector<std::uint32_t> window(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) window[static_cast<std::size_t>(y) * w + x] = PremultipliedAt(bar, held, x, y);
    return window;
}

int ButtonAt(const Bar& bar, int x, int y) noexcept {
    // The bar's edge clips the containers.
    if (!bar.background || x < 0 || y < 0 || x >= bar.background->width || y >= bar.background->height)
        return -1;
    for (int i = buttons::kCount - 1; i >= 0; --i)
        if (bar.buttons[i].box.Contains(x, y)) return i;
    return -1;
}

}  // namespace core::composer

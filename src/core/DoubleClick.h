#pragma once
// The double-click that ends the bar, as Windows tells one: a second left press on the same
// surface within 500 ms and within a 4 x 4 pixel box centred on the first; a third press starts
// over. Any other press in between (another button, another surface) breaks the pair.
#include <cstdint>
#include <cstdlib>

namespace core::clicks {

class DoubleClick {
public:
    static constexpr std::uint32_t kMaxMs = 500;
    static constexpr int kMaxDistancePx = 2;  // either way from the first press

    // A press of mouse button `button` on `surface`, at screen pixel (x, y) and server time `ms`.
    // True when it completes a left double-click on that surface.
    bool Press(int surface, unsigned button, int x, int y, std::uint32_t ms) noexcept {
        const bool second = button == 1 && first_ && surface_ == surface &&
                            static_cast<std::uint32_t>(ms - ms_) <= kMaxMs &&
                            std::abs(x - x_) <= kMaxDistancePx && std::abs(y - y_) <= kMaxDistancePx;
        first_ = button == 1 && !second;
        surface_ = surface, x_ = x, y_ = y, ms_ = ms;
        return second;
    }

private:
    bool first_ = false;  // the last press was a left one that may begin a double-click
    int surface_ = 0;
    int x_ = 0, y_ = 0;
    std::uint32_t ms_ = 0;  // server time, which wraps
};

}  // namespace core::clicks

#include "core/Twips.h"

#include <cmath>
#include <limits>

namespace core::twips {

std::optional<std::int16_t> Round16(double value) noexcept {
    if (!std::isfinite(value)) return std::nullopt;
    // std::nearbyint follows the current rounding mode, which the program never changes from
    // round-to-nearest-even; it is the tie rule the stored values need.
    const double rounded = std::nearbyint(value);
    if (rounded < std::numeric_limits<std::int16_t>::min() ||
        rounded > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(rounded);
}

std::optional<float> ToSingle(double value) noexcept {
    if (!(std::fabs(value) <= std::numeric_limits<float>::max())) return std::nullopt;
    return static_cast<float>(value);
}

int ToPixels(double twipsValue, double twipsPerPixel) noexcept {
    const double pixels = std::round(twipsValue / twipsPerPixel);
    // Far-off positions stay far off instead of wrapping around.
    constexpr double kLimit = 1 << 30;
    if (!(pixels > -kLimit)) return -static_cast<int>(kLimit);
    if (pixels > kLimit) return static_cast<int>(kLimit);
    return static_cast<int>(pixels);
}

}  // namespace core::twips

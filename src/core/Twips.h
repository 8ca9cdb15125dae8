#pragma once
// Twips arithmetic. No platform headers: these rules are tested natively.
#include <cstdint>
#include <optional>

namespace core::twips {

constexpr double kTwipsPerInch = 1440.0;

// Twips per pixel for a screen axis of the given dots per inch.
[[nodiscard]] constexpr double PerPixel(int dotsPerInch) noexcept { return kTwipsPerInch / dotsPerInch; }

// Nearest integer, ties to even, into a signed 16-bit value; nothing when it does not fit.
[[nodiscard]] std::optional<std::int16_t> Round16(double value) noexcept;

// A margin is also used negated, and -32768 has no 16-bit negation.
[[nodiscard]] constexpr bool CanBeNegated16(std::int16_t value) noexcept { return value != -32768; }

// A double narrowed to single precision; nothing when it is outside the single range (or NaN).
[[nodiscard]] std::optional<float> ToSingle(double value) noexcept;

// Pixels for a twips coordinate: nearest pixel, clamped to what a window coordinate can hold.
[[nodiscard]] int ToPixels(double twipsValue, double twipsPerPixel) noexcept;

}  // namespace core::twips

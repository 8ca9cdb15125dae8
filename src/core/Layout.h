#pragma once
// How a skin's numbers become the bar's geometry, in twips. No platform headers: the bar and the
// skin author's tool both lay a skin out by these rules, and they are tested natively.
#include <cstdint>
#include <optional>
#include <string>

namespace core::layout {

// A button's container is one frame of its two-frame strip wide.
[[nodiscard]] constexpr float FrameWidth(float stripWidth) noexcept {
    return static_cast<float>(stripWidth * 0.5);
}

// The strip's left edge inside its container while the button is held: the right frame shows.
[[nodiscard]] constexpr float PressedLeft(float stripWidth) noexcept {
    return static_cast<float>(-(stripWidth * 0.5));
}

// The bar's top when fully hidden: the handle less the bar's height, taken in single precision,
// rounded into 16 bits; nothing when it does not fit.
[[nodiscard]] std::optional<std::int16_t> HiddenTop(std::int16_t handleHeight, float barHeight) noexcept;

// The report when HiddenTop does not fit.
[[nodiscard]] std::string HiddenTopOverflow(std::int16_t handleHeight, float barHeight);

}  // namespace core::layout

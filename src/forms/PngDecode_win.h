#pragma once
// The Windows programs' PNG decoder (core::picture::PngDecoder) on the system's imaging component
// (WIC). COM and the component start the first time a PNG is decoded and stay until the program
// ends: a skin of BMPs costs the bar nothing of them.
#include <cstdint>
#include <vector>

namespace forms {

[[nodiscard]] bool DecodePng(const std::vector<std::uint8_t>& stream, std::uint32_t width,
                             std::uint32_t height, std::vector<std::uint8_t>& rgba);

}  // namespace forms

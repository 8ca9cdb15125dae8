#pragma once
// Interim: uncompressed bitmaps only (1/4/8 bits with a palette, 16/24/32 bits).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/BmpCheck.h"

namespace bmp {
std::vector<std::uint32_t> Decode(const std::uint8_t* data, std::size_t size, const Layout& layout);
}

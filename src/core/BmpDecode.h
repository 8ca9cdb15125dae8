#pragma once
// The pixels of a bitmap file that bmp::Check accepted, as an image viewer shows them. No platform
// headers: every bar and the skin tool draw skins from these pixels, and the decoder is tested and
// fuzzed natively.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/BmpCheck.h"

namespace core::bmp {

// Every pixel of the picture, top row first, 0x00RRGGBB each (width x height of them). `layout` is
// what Check returned for these bytes. Nothing outside [data, data + size) is read, whatever the
// layout says: what lies beyond is drawn black. Pixels an RLE stream skips are black too, and so
// are palette indices past the colour table; runs past a row's end are cut there. 5- and 6-bit
// channels widen by repeating their high bits ((v << 3) | (v >> 2) for 5 bits). With `damage`, what
// it meets on the way is added there (indices past the table, RLE runs past a row's end or the top,
// no end mark): the pixels are the same either way.
[[nodiscard]] std::vector<std::uint32_t> Decode(const std::uint8_t* data, std::size_t size,
                                                const Layout& layout, Damage* damage = nullptr);

// The alpha of every pixel, top row first, for a 32-bit file with an alpha channel (layout.alphaMask);
// empty for any other. Bytes beyond the file read as 0, as Decode reads them.
[[nodiscard]] std::vector<std::uint8_t> DecodeAlpha(const std::uint8_t* data, std::size_t size,
                                                    const Layout& layout);

}  // namespace core::bmp

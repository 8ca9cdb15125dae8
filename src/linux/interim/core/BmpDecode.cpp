#include "core/BmpDecode.h"

namespace bmp {

std::vector<std::uint32_t> Decode(const std::uint8_t* data, std::size_t, const Layout& l) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(l.width) * l.height, 0);
    if (l.stride == 0) return out;
    for (std::int32_t row = 0; row < l.height; ++row) {
        const std::int32_t y = l.topDown ? row : l.height - 1 - row;
        const std::size_t offset = l.pixelOffset + static_cast<std::size_t>(row) * l.stride;
        for (std::int32_t x = 0; x < l.width; ++x) {
            std::uint32_t colour = 0;
            const std::size_t bit = static_cast<std::size_t>(x) * l.bitCount;
            if (offset + (bit + l.bitCount + 7) / 8 > l.pixelOffset + l.pixelBytes) break;
            const std::uint8_t* p = data + offset + bit / 8;
            if (l.bitCount <= 8) {
                const unsigned index = (p[0] >> (8 - l.bitCount - bit % 8)) & ((1u << l.bitCount) - 1);
                if (index < l.paletteEntries) {
                    const std::uint8_t* e = data + l.paletteOffset + index * l.paletteEntrySize;
                    colour = (e[2] << 16) | (e[1] << 8) | e[0];
                }
            } else if (l.bitCount == 16) {
                const unsigned v = p[0] | (p[1] << 8);
                const unsigned r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
                colour =
                    (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) | ((b << 3) | (b >> 2));
            } else {
                colour = (p[2] << 16) | (p[1] << 8) | p[0];
            }
            out[static_cast<std::size_t>(y) * l.width + x] = colour;
        }
    }
    return out;
}

}  // namespace bmp

// The one picture reading the benches' floors need: the default skin's background, an uncompressed
// 24-bit BMP. A floor has no need of the bar's decoder, and one reader serves the X11 and the
// Wayland floors.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace bench {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, top row first
};

inline constexpr std::uint32_t kMagenta = 0xFF00FF;  // the see-through colour

[[nodiscard]] inline std::uint32_t Le32(const unsigned char* p) noexcept {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

[[nodiscard]] inline bool ReadBmp24(const char* path, Picture& out) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    std::vector<unsigned char> data;
    unsigned char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        data.insert(data.end(), chunk, chunk + n);
    std::fclose(file);
    if (data.size() < 54 || data[0] != 'B' || data[1] != 'M' || data[28] != 24 || Le32(&data[30]) != 0)
        return false;
    const std::uint32_t offset = Le32(&data[10]);
    const int width = static_cast<std::int32_t>(Le32(&data[18]));
    const int height = static_cast<std::int32_t>(Le32(&data[22]));
    const int rows = height < 0 ? -height : height;
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    if (width <= 0 || rows == 0 || offset + stride * rows > data.size()) return false;
    out.width = width;
    out.height = rows;
    out.pixels.resize(static_cast<std::size_t>(width) * rows);
    for (int y = 0; y < rows; ++y) {
        const unsigned char* row = &data[offset + stride * (height < 0 ? y : rows - 1 - y)];
        for (int x = 0; x < width; ++x)
            out.pixels[static_cast<std::size_t>(y) * width + x] =
                (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x];
    }
    return true;
}

}  // namespace bench

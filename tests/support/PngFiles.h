#pragma once
// PNG files of every kind, chunk by chunk, for the tests: the samples are stored as given and the
// pixel data deflated in stored (uncompressed) blocks, so a test can make exactly the damaged
// stream it is about without a compressor. Platform-free: native, fuzz and Wine builds share it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pngfiles {

using Bytes = std::vector<std::uint8_t>;

struct Image {
    std::uint32_t width = 9;
    std::uint32_t height = 9;  // 9 x 9: every Adam7 pass has pixels, and low-bit rows end mid-byte
    std::uint8_t colourType = 6;
    std::uint8_t bitDepth = 8;
    bool interlaced = false;
    // The stored samples of the pixel at (x, y), y = 0 the top row: one per channel of the colour
    // type (the index of a palette picture), each within the bit depth.
    std::function<std::vector<std::uint16_t>(std::uint32_t x, std::uint32_t y)> samples;
};

// The channels a colour type stores per pixel.
[[nodiscard]] int Channels(std::uint8_t colourType);

// The scanlines, each with filter type 0 (none), pass by pass when interlaced: what IDAT inflates to.
[[nodiscard]] Bytes Raw(const Image& image);
// A zlib stream of `raw` in stored blocks of at most `block` bytes, with its Adler-32.
[[nodiscard]] Bytes Deflate(const Bytes& raw, std::size_t block = 65535);

[[nodiscard]] Bytes Chunk(const std::string& type, const Bytes& body);
[[nodiscard]] Bytes Header(const Image& image);  // the IHDR chunk
[[nodiscard]] Bytes BigEndian16(const std::vector<std::uint16_t>& values);

// Signature, IHDR, the `before` chunks (PLTE, tRNS, ...) as they are, the zlib stream in one IDAT
// chunk, IEND.
[[nodiscard]] Bytes File(const Image& image, const std::vector<Bytes>& before, const Bytes& zlib);
// The same with Deflate(Raw(image)).
[[nodiscard]] Bytes File(const Image& image, const std::vector<Bytes>& before = {});

}  // namespace pngfiles

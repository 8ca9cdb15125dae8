#pragma once
// PNG pictures on Linux: the stream core::png::Prepare made, decoded by Debian's libpng.
#include <cstdint>
#include <vector>

namespace posix {

// A core::picture::PngDecoder. libpng is called as the Windows bar's decoder calls it under Wine
// (it runs libpng too), so that a damaged file gets the same answer there and here: an error while
// the rows are read (the zlib stream's end and checksum included, when they come with the last row)
// refuses the file; what libpng finds only once the rows are whole (more data than the picture
// needs, and a wrong checksum after it) does not.
[[nodiscard]] bool DecodePng(const std::vector<std::uint8_t>& stream, std::uint32_t width,
                             std::uint32_t height, std::vector<std::uint8_t>& rgba);

}  // namespace posix

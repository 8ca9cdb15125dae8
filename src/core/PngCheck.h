#pragma once
// Checks the bytes of a PNG file before a platform's decoder sees them, and turns what it decodes
// into the pixels every shell draws. No platform headers: the chunks are walked, their checksums
// tested and the header judged here, so a damaged file is refused in the same words on every
// platform; the decoder (the system's own) only inflates a stream made of the critical chunks.
//
// One rule for every decoder: the ancillary chunks (gamma, colour profiles, chromaticities, sRGB,
// text, animation) are left out of what it decodes, so the stored values are drawn as they are, as
// a BMP's are. A palette picture is decoded through a stand-in palette whose entry i is (i, i, i),
// and its colours and tRNS alpha are applied here: an index past the palette is black on every
// platform.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/BmpCheck.h"
#include "core/Compose.h"

namespace core::png {

// The eight bytes every PNG file starts with.
[[nodiscard]] bool HasSignature(const std::uint8_t* data, std::size_t size) noexcept;

enum ColourType : std::uint8_t {
    kGrey = 0,
    kTruecolour = 2,
    kPalette = 3,
    kGreyAlpha = 4,
    kTruecolourAlpha = 6
};

struct Header {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t bitDepth = 0;
    std::uint8_t colourType = 0;
    bool interlaced = false;
};

// What is wrong or left out in a file that is drawn all the same, for the skin tool to name.
struct Damage {
    // Pixels whose palette index lies past the palette: drawn black.
    std::uint64_t pastPalette = 0;
    bmp::Point firstPastPalette;
    std::uint32_t paletteEntries = 0;
    // An iCCP chunk: never applied.
    bool profile = false;
    // A gAMA other than sRGB's (1/2.2, 45455 in its units) with no sRGB chunk: never applied.
    std::uint32_t gamma = 0;  // in 1/100000, 0 when there is none to tell of
    // An animated PNG: the frames its acTL counts, of which only the default picture is drawn.
    std::uint32_t frames = 0;
};

struct Prepared {
    bool ok = false;
    std::string reason;  // why the file is refused, for "Invalid picture: <path>: <reason>"
    Header header;
    // What the decoder gets: the signature, IHDR, the stand-in PLTE of a palette picture, the tRNS
    // of a grey or truecolour one, the IDAT data and IEND, each chunk with its checksum.
    std::vector<std::uint8_t> stream;
    std::vector<composer::Rgb> palette;      // the file's own, for a palette picture
    std::vector<std::uint8_t> paletteAlpha;  // its tRNS, one per entry (255 past its end)
    bool hasAlpha = false;                   // an alpha channel, or a tRNS
    Damage damage;
};

// The checked file: either ok with the stream to decode, or the reason it is refused.
[[nodiscard]] Prepared Prepare(const std::uint8_t* data, std::size_t size);

// The picture, from what the decoder made of `prepared.stream`: RGBA, 8 bits a channel, straight
// alpha, top row first (width x height x 4 bytes). Pixels hold the colours and, when the file has
// alpha (an alpha channel or a tRNS), the alpha of every pixel (even when it is all 0 or all 255:
// the caller decides what such an alpha means). Damage met on the way is added to `damage`.
struct Picture {
    composer::Pixels pixels;
    std::vector<std::uint8_t> alpha;  // empty without alpha in the file
};
[[nodiscard]] Picture Finish(const Prepared& prepared, const std::vector<std::uint8_t>& rgba, Damage& damage);

// The reason for a stream the decoder refused.
extern const char* const kDamagedData;

// CRC-32 of PNG chunks (ISO 3309), over [data, data + size), continuing from `crc` (0 to start).
[[nodiscard]] std::uint32_t Crc(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) noexcept;

}  // namespace core::png

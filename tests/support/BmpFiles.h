#pragma once
// BMP files of every kind, byte by byte, for the tests: the fields are written as given, so a test
// can make exactly the broken file it is about. Platform-free: native and Wine tests share it.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace bmpfiles {

using Bytes = std::vector<std::uint8_t>;

struct Rgb {
    std::uint8_t r, g, b;
    friend bool operator==(const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
};

// The colours the pictures are drawn with; each channel is 0 or 255, so that 16-bit pixels hold
// them exactly. Magenta is among them: the see-through key must survive every kind.
inline const Rgb kColours[4] = {{255, 0, 0}, {0, 0, 255}, {255, 0, 255}, {255, 255, 0}};

// The test picture: which of kColours is at (x, y), y = 0 the top row. No two of the first three
// rows are alike, even in two colours, so a picture drawn upside down or mirrored cannot pass.
inline int ColourIndex(int x, int y, int colours) {
    constexpr int kShift[3] = {0, 1, 3};
    return (x + kShift[y % 3]) % colours;
}

struct Header {
    std::uint32_t headerSize = 40;
    std::int32_t width = 3;
    std::int32_t height = 2;  // negative: top-down
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    std::uint32_t sizeImage = 0;
    std::uint32_t colorsUsed = 0;
    std::vector<std::uint32_t> masks;       // written after a 40-byte header, or inside a longer one
    std::vector<Rgb> palette;               // 3 bytes an entry in a 12-byte header, 4 otherwise
    std::optional<std::uint32_t> offBits;   // default: right after the tables
    std::optional<std::uint32_t> fileSize;  // default: the real size
    // 32 bits only: each pixel's alpha, top row first, put in the fourth byte without bit fields
    // and in the field of masks[3] with them. Empty: those bits stay 0.
    std::vector<std::uint8_t> alpha;
    // 108- and 124-byte headers: the colour space ('sRGB', 'MBED' for a profile in the file, 'LINK'
    // for a profile's file name); 124 bytes: the profile, written after the pixels.
    std::uint32_t colourSpace = 0;
    Bytes profile;
};

constexpr std::uint32_t kSrgb = 0x73524742;             // 'sRGB'
constexpr std::uint32_t kProfileEmbedded = 0x4D424544;  // 'MBED'
constexpr std::uint32_t kProfileLinked = 0x4C494E4B;    // 'LINK'

// Header fields, tables, then the pixel bytes as given.
Bytes Build(const Header& header, const Bytes& pixels);

// A whole valid file of the test picture in the kind `header` describes (its size, bit count,
// compression, header size, direction, and any bit-field masks: each colour channel of 255 fills
// its whole field), with palette, masks and pixels made to match; the picture uses as many of
// kColours as the kind can hold (2 at one bit). Without masks, bit fields are 5-6-5 at 16 bits
// and 8-8-8 at 32.
Bytes Picture(Header header);

// A 32-bit picture with alpha in a Windows 5 header (124 bytes), its masks 8-8-8-8 with alpha on top.
Header WithAlpha(std::int32_t width, std::int32_t height, std::vector<std::uint8_t> alpha);

// ---- files that are damaged but drawn all the same -------------------------------------------------

// An RLE file of exactly this stream (RLE8 at 8 bits, RLE4 at 4), bottom-up, with kColours' four
// entries as its colour table: runs past a row's end, jumps past the top, a missing end mark or
// indices past the table are written as the test gives them.
Bytes RleFile(std::uint16_t bits, std::int32_t width, std::int32_t height, const Bytes& stream);

// An uncompressed file of palette indices, `rows` from the top, packed at header.bitCount (1, 4 or
// 8) in the header's direction; header.palette is the colour table, and header.colorsUsed its
// size when 0. Indices past the table are written as they are.
Bytes Indexed(Header header, const std::vector<std::vector<std::uint8_t>>& rows);

// The test picture in the kind `header` describes (1, 4 or 8 bits, RLE too) with a colour table of
// only `held` of kColours (black past the fourth) while the header claims `claimed` (colorsUsed; 0
// leaves the bit count's own number): the pixels follow the short table, so the table the header
// claims runs into them.
Bytes ShortTable(Header header, std::uint32_t claimed, std::uint32_t held);

// The header made a Windows 5 one with a colour profile: `space` kProfileEmbedded with `profile` as
// its bytes, or kProfileLinked with `profile` as the name of its file.
Header WithProfile(Header header, std::uint32_t space, Bytes profile);

// The picture's colours as an image viewer shows them, row by row from the top: a channel whose
// bit-field mask is 0 shows as 0.
std::vector<Rgb> Expected(const Header& header);

}  // namespace bmpfiles

#pragma once
// Checks the bytes of a BMP file before anything draws from them. No platform headers: skins come
// from anywhere, so this is tested natively and fuzzed, and the decoder only ever sees bytes that
// passed.
#include <cstddef>
#include <cstdint>
#include <string>

namespace core::bmp {

// The largest bitmap a skin may have: far beyond any bar, far below what would exhaust memory.
constexpr std::int32_t kMaxSide = 16384;
constexpr std::uint64_t kMaxPixelBytes = 256ull << 20;  // at 32 bits a pixel

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3 };

// Where everything lies in a file that passed. Offsets are from the start of the file; every range
// is wholly inside it.
struct Layout {
    std::uint32_t headerSize = 0;  // 12 (OS/2 core), 40, 52, 56, 108 or 124
    std::int32_t width = 0;        // pixels, > 0
    std::int32_t height = 0;       // pixels, > 0
    bool topDown = false;          // the first row in the file is the top one
    std::uint16_t bitCount = 0;    // 1, 4, 8, 16, 24 or 32
    std::uint32_t compression = kRgb;
    // Red, green and blue masks for kBitfields (in the header or right after a 40-byte one).
    std::uint32_t masks[3] = {0, 0, 0};
    // Where a 32-bit pixel keeps its alpha: the fourth byte without bit fields, the header's alpha
    // mask with them (V3 headers and later); 0 for none.
    std::uint32_t alphaMask = 0;
    std::size_t paletteOffset = 0;
    std::uint32_t paletteEntries = 0;    // 0 above 8 bits
    std::uint32_t paletteEntrySize = 0;  // 3 (OS/2 core) or 4
    std::size_t pixelOffset = 0;
    std::size_t pixelBytes = 0;  // stored rows, the last one maybe without its padding; or the RLE stream
    std::size_t stride = 0;      // bytes per stored row, padding included (uncompressed only)
};

// A place in the picture, (0, 0) its top-left pixel; x may lie past the right edge where an RLE stream
// goes there.
struct Point {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
};

// What is wrong in a file that is drawn all the same, each kind once with the first place it is met
// (reading from the top row, left to right), so that the skin tool can name it. Check notes what
// the headers say, Decode what it meets in the pixels; the bars draw the file as it is.
struct Damage {
    // The colour table the bars read runs into the pixel data: coloursHeld whole entries lie before
    // the pixels, of layout.paletteEntries read.
    bool tableIntoPixels = false;
    std::uint32_t coloursClaimed = 0;  // the header's own count; 0 when it gives none
    std::uint32_t coloursHeld = 0;
    enum class Profile { Absent, Embedded, Linked } profile = Profile::Absent;  // never applied

    // Pixels whose palette index lies past the colour table: drawn black.
    std::uint64_t pastTable = 0;
    Point firstPastTable;
    // RLE: rows whose end the stream runs past, which the bars cut there; of the first of them, the
    // run or jump that does it (a jump may come from a row below).
    std::uint64_t rowsPastEnd = 0;
    std::uint64_t firstRowPastEnd = 0;
    Point firstPastEndFrom;
    bool firstPastEndIsJump = false;
    // RLE: a jump up past the top row, where the drawing stops.
    bool pastTop = false;
    Point pastTopFrom;
    std::uint32_t pastTopRows = 0;
    // RLE: the stream ends with its rows, and no end mark follows.
    bool noEndMark = false;
};

struct Result {
    bool ok = false;
    Layout layout;
    Damage damage;       // what the headers say that is wrong, when ok
    std::string reason;  // why the file is refused, for "Invalid picture: <path>: <reason>"
};

[[nodiscard]] Result Check(const std::uint8_t* data, std::size_t size);

}  // namespace core::bmp

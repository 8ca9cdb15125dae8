#pragma once
// A bitmap file's bytes to the pixels every shell draws: checked before they are decoded, so that a
// broken file is named, in the one wording all platforms share. The file system comes in as a
// reader, so the rule is tested natively.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/BmpCheck.h"
#include "core/Compose.h"
#include "core/PngCheck.h"

namespace core::picture {

// As much of a file as any bitmap we accept can use; what lies beyond would never be drawn.
extern const std::uint64_t kMostBytesRead;

struct FileBytes {
    enum class Outcome { Read, NotFound, Folder, Unreadable };
    Outcome outcome = Outcome::Read;
    std::vector<std::uint8_t> bytes;  // at most the bytes asked for
};

// Reads at most `mostBytes` of the file at `path`.
using Reader = FileBytes (*)(const std::string& path, std::uint64_t mostBytes);

// Decodes a stream png::Prepare made, by the platform's own decoder, into `rgba`: RGBA, 8 bits a
// channel, straight (not premultiplied) alpha, top row first, width x height x 4 bytes. Palette
// and low-bit grey pictures expanded (grey to R = G = B, 1, 2 and 4 bits scaled to 0..255), a tRNS
// applied as alpha (255 elsewhere), 16-bit channels taken to their high byte, Adam7 interlacing
// undone. False when the decoder refuses the stream (its compressed data is damaged or cut short)
// or makes a picture of another size; it never applies gamma or a profile (the stream has none).
using PngDecoder = bool (*)(const std::vector<std::uint8_t>& stream, std::uint32_t width,
                            std::uint32_t height, std::vector<std::uint8_t>& rgba);

struct Loaded {
    std::optional<composer::Pixels> pixels;
    // When there are no pixels: "File not found: <path>" or "Invalid picture: <file>: <reason>".
    std::string report;
    // With pixels: what is wrong in a file that is drawn all the same, for the skin tool to warn
    // of (DamageNotes). The bars draw it as it is.
    bmp::Damage damage;
    bmp::Layout layout;
    // There is no such file (the report says so): for a picture a skin may leave out, no fault.
    bool missing = false;
    // The file read: the path asked for, or the PNG beside a BMP that is not there (PngBeside).
    std::string file;
    bool png = false;
    png::Damage pngDamage;
    // The file has an alpha channel that is 0 everywhere, so it is drawn opaque (a fourth byte
    // nobody wrote, in a BMP).
    bool unusedAlpha = false;
};

// The PNG that stands in for a BMP: "<folder>prev.png" for "<folder>prev.bmp" (any case of ".bmp");
// "" for a path that does not end in ".bmp".
[[nodiscard]] std::string PngBeside(const std::string& path);

// The checked bytes decoded, top row first: a BMP's; a PNG's when `decode` is given and `path` is
// a PNG's (PngBeside's).
[[nodiscard]] Loaded FromBytes(const std::string& path, const std::vector<std::uint8_t>& bytes,
                               PngDecoder decode = nullptr);
// The file read and then FromBytes. With `decode`, a BMP that is not there is looked for as a PNG
// beside it; when neither is there, the report names the BMP.
[[nodiscard]] Loaded Load(const std::string& path, Reader read, PngDecoder decode = nullptr);

// One sentence for each kind of damage in a loaded picture, saying where and what to do. Apart
// from loading, so that the bars, which never say them, do not carry the words.
[[nodiscard]] std::vector<std::string> DamageNotes(const Loaded& loaded);

}  // namespace core::picture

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

struct Loaded {
    std::optional<composer::Pixels> pixels;
    // When there are no pixels: "File not found: <path>" or "Invalid picture: <path>: <reason>".
    std::string report;
    // With pixels: what is wrong in a file that is drawn all the same, for the skin tool to warn
    // of (DamageNotes). The bars draw it as it is.
    bmp::Damage damage;
    bmp::Layout layout;
    // There is no such file (the report says so): for a picture a skin may leave out, no fault.
    bool missing = false;
};

// The checked bytes decoded, top row first.
[[nodiscard]] Loaded FromBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
// The file read and then FromBytes.
[[nodiscard]] Loaded Load(const std::string& path, Reader read);

// One sentence for each kind of damage in a loaded picture, saying where and what to do. Apart
// from loading, so that the bars, which never say them, do not carry the words.
[[nodiscard]] std::vector<std::string> DamageNotes(const Loaded& loaded);

}  // namespace core::picture

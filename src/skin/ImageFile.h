#pragma once
// Pictures written to files: by the system's imaging component on Windows (ImageFile_win.cpp), by
// libpng and a BMP writer of ours on Linux (ImageFile_posix.cpp).
#include <optional>
#include <string>

#include "skin/SkinRules.h"

namespace skin::image {

enum class Format { Png, Bmp };

// The format a file name asks for by its ending (.png or .bmp, any case).
[[nodiscard]] std::optional<Format> FormatOf(const std::string& path);

// Writes the picture; empty when it worked, else why not. A file half written is removed.
[[nodiscard]] std::string Save(const std::string& path, const skin::rules::Pixels& picture, Format format);

}  // namespace skin::image

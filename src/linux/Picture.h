#pragma once
// A bitmap file read into pixels: checked before it is decoded, so that a broken file is named.
#include <string>

#include "../skin/SkinRules.h"

namespace linuxbar {

// Fatal "File not found: <path>" or "Invalid picture: <path>: <reason>".
[[nodiscard]] SkinRules::Pixels LoadPicture(const std::string& path);

}  // namespace linuxbar

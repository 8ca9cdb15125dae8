#pragma once
// Files read as every Linux program of ours reads them.
#include <cstdint>
#include <string>

#include "core/PictureFile.h"

namespace posix {

// At most `mostBytes` of the file, or why not: a core::picture::Reader.
[[nodiscard]] core::picture::FileBytes ReadFile(const std::string& path, std::uint64_t mostBytes);
// Whether a file or folder is there.
[[nodiscard]] bool Exists(const std::string& path);

}  // namespace posix

#include "core/PictureFile.h"

#include <algorithm>

#include "core/BmpCheck.h"
#include "core/BmpDecode.h"

namespace picture {

const std::uint64_t kMostBytesRead = bmp::kMaxPixelBytes + (1u << 20);

namespace {
Loaded Invalid(const std::string& path, const std::string& reason) {
    return {std::nullopt, "Invalid picture: " + path + ": " + reason, {}};
}
}  // namespace

Loaded FromBytes(const std::string& path, const std::vector<std::uint8_t>& file) {
    const bmp::Result checked = bmp::Check(file.data(), file.size());
    if (!checked.ok) return Invalid(path, checked.reason);
    const std::vector<std::uint32_t> rgb = bmp::Decode(file.data(), file.size(), checked.layout);
    composer::Pixels pixels(checked.layout.width, checked.layout.height);
    std::transform(rgb.begin(), rgb.end(), pixels.rgb.begin(), [](std::uint32_t c) {
        return composer::Rgb{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                             static_cast<std::uint8_t>(c)};
    });
    // An alpha channel all 0 is an unused fourth byte, and one all 255 says nothing: both opaque.
    std::vector<std::uint8_t> alpha = bmp::DecodeAlpha(file.data(), file.size(), checked.layout);
    const auto uniform = [&](std::uint8_t v) {
        return std::all_of(alpha.begin(), alpha.end(), [v](std::uint8_t a) { return a == v; });
    };
    if (!uniform(0) && !uniform(255)) pixels.alpha = std::move(alpha);
    return {std::move(pixels), {}, {}};
}

Loaded Load(const std::string& path, Reader read) {
    const FileBytes file = read(path, kMostBytesRead);
    switch (file.outcome) {
        case FileBytes::Outcome::NotFound:
            return {std::nullopt, "File not found: " + path, {}};
        case FileBytes::Outcome::Folder:
            return Invalid(path, "it is a folder");
        case FileBytes::Outcome::Unreadable:
            return Invalid(path, "the file cannot be read");
        case FileBytes::Outcome::Read:
            break;
    }
    return FromBytes(path, file.bytes);
}

}  // namespace picture

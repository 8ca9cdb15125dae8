#include "core/PictureFile.h"

#include <algorithm>

#include "core/BmpCheck.h"
#include "core/BmpDecode.h"

namespace core::picture {

const std::uint64_t kMostBytesRead = bmp::kMaxPixelBytes + (1u << 20);

namespace {

Loaded Invalid(const std::string& path, const std::string& reason) {
    Loaded loaded;
    loaded.report = "Invalid picture: " + path + ": " + reason;
    loaded.file = path;
    return loaded;
}

bool EndsWith(const std::string& path, const char* ending) {
    const std::size_t n = std::char_traits<char>::length(ending);
    if (path.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = path[path.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != ending[i]) return false;
    }
    return true;
}

// An alpha channel all 0 is an unused fourth byte, and one all 255 says nothing: both opaque.
void TakeAlpha(std::vector<std::uint8_t> alpha, composer::Pixels& pixels, bool& unused) {
    const auto uniform = [&](std::uint8_t v) {
        return std::all_of(alpha.begin(), alpha.end(), [v](std::uint8_t a) { return a == v; });
    };
    if (alpha.empty()) return;
    unused = uniform(0);
    if (!unused && !uniform(255)) pixels.alpha = std::move(alpha);
}

Loaded FromPng(const std::string& path, const std::vector<std::uint8_t>& file, PngDecoder decode) {
    const png::Prepared prepared = png::Prepare(file.data(), file.size());
    if (!prepared.ok) return Invalid(path, prepared.reason);
    std::vector<std::uint8_t> rgba;
    const png::Header& h = prepared.header;
    if (!decode(prepared.stream, h.width, h.height, rgba) ||
        rgba.size() != std::size_t{h.width} * std::size_t{h.height} * 4)
        return Invalid(path, png::kDamagedData);
    Loaded loaded;
    loaded.file = path;
    loaded.png = true;
    loaded.pngDamage = prepared.damage;
    png::Picture picture = png::Finish(prepared, rgba, loaded.pngDamage);
    rgba = {};
    TakeAlpha(std::move(picture.alpha), picture.pixels, loaded.unusedAlpha);
    loaded.pixels = std::move(picture.pixels);
    return loaded;
}

}  // namespace

std::string PngBeside(const std::string& path) {
    if (!EndsWith(path, ".bmp")) return "";
    return path.substr(0, path.size() - 4) + ".png";
}

Loaded FromBytes(const std::string& path, const std::vector<std::uint8_t>& file, PngDecoder decode) {
    if (decode && EndsWith(path, ".png")) return FromPng(path, file, decode);
    const bmp::Result checked = bmp::Check(file.data(), file.size());
    if (!checked.ok) return Invalid(path, checked.reason);
    bmp::Damage damage = checked.damage;
    const std::vector<std::uint32_t> rgb = bmp::Decode(file.data(), file.size(), checked.layout, &damage);
    composer::Pixels pixels(checked.layout.width, checked.layout.height);
    std::transform(rgb.begin(), rgb.end(), pixels.rgb.begin(), [](std::uint32_t c) {
        return composer::Rgb{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                             static_cast<std::uint8_t>(c)};
    });
    Loaded loaded;
    loaded.file = path;
    TakeAlpha(bmp::DecodeAlpha(file.data(), file.size(), checked.layout), pixels, loaded.unusedAlpha);
    loaded.pixels = std::move(pixels);
    loaded.damage = damage;
    loaded.layout = checked.layout;
    return loaded;
}

Loaded Load(const std::string& path, Reader read, PngDecoder decode) {
    FileBytes file = read(path, kMostBytesRead);
    std::string taken = path;
    if (file.outcome == FileBytes::Outcome::NotFound && decode) {
        const std::string png = PngBeside(path);
        if (!png.empty()) {
            FileBytes beside = read(png, kMostBytesRead);
            if (beside.outcome != FileBytes::Outcome::NotFound) {
                file = std::move(beside);
                taken = png;
            }
        }
    }
    switch (file.outcome) {
        case FileBytes::Outcome::NotFound: {
            Loaded loaded;
            loaded.report = "File not found: " + path;
            loaded.missing = true;
            loaded.file = path;
            return loaded;
        }
        case FileBytes::Outcome::Folder:
            return Invalid(taken, "it is a folder");
        case FileBytes::Outcome::Unreadable:
            return Invalid(taken, "the file cannot be read");
        case FileBytes::Outcome::Read:
            break;
    }
    return FromBytes(taken, file.bytes, decode);
}

}  // namespace core::picture

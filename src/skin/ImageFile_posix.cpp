#include <fcntl.h>
#include <png.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "posix/OwnedFd.h"
#include "skin/ImageFile.h"

namespace skin::image {

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string Failed(const char* step, int error) {
    return std::string(step) + " failed (" + std::strerror(error) + ")";
}

// Rows of red, green, blue, top row first.
Bytes Rgb(const skin::rules::Pixels& picture) {
    Bytes data;
    data.reserve(3 * picture.rgb.size());
    for (const skin::rules::Rgb c : picture.rgb) data.insert(data.end(), {c.r, c.g, c.b});
    return data;
}

// By libpng's simplified writer, which handles its own errors and frees what it made.
std::string EncodePng(const skin::rules::Pixels& picture, Bytes& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    const Bytes rgb = Rgb(picture);
    out.resize(PNG_IMAGE_PNG_SIZE_MAX(image));
    png_alloc_size_t size = out.size();
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0, nullptr))
        return std::string("encoding the PNG failed (") + image.message + ")";
    out.resize(size);
    return "";
}

void Put16(Bytes& out, std::uint32_t value) {
    out.insert(out.end(), {std::uint8_t(value), std::uint8_t(value >> 8)});
}
void Put32(Bytes& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// A 24-bit BMP as image editors write them: a Windows 3 header, rows bottom-up, each of blue,
// green, red padded to 4 bytes.
std::string EncodeBmp(const skin::rules::Pixels& picture, Bytes& out) {
    constexpr std::uint32_t kHeaders = 14 + 40;
    constexpr std::uint32_t kPixelsPerMetre = 3780;  // 96 dots per inch
    const std::uint64_t stride = (3 * static_cast<std::uint64_t>(picture.width) + 3) & ~std::uint64_t{3};
    const std::uint64_t size = stride * static_cast<std::uint64_t>(picture.height);
    if (size > std::numeric_limits<std::uint32_t>::max() - kHeaders)
        return "the picture is too large for a BMP file";
    out.clear();
    out.reserve(kHeaders + size);
    out.insert(out.end(), {'B', 'M'});
    Put32(out, kHeaders + static_cast<std::uint32_t>(size));
    Put32(out, 0);         // reserved
    Put32(out, kHeaders);  // where the pixels start
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(picture.width));
    Put32(out, static_cast<std::uint32_t>(picture.height));  // positive: bottom-up
    Put16(out, 1);                                           // planes
    Put16(out, 24);
    Put32(out, 0);  // BI_RGB
    Put32(out, static_cast<std::uint32_t>(size));
    Put32(out, kPixelsPerMetre);
    Put32(out, kPixelsPerMetre);
    Put32(out, 0);  // colours used
    Put32(out, 0);  // colours important
    for (int y = picture.height - 1; y >= 0; --y) {
        for (int x = 0; x < picture.width; ++x) {
            const skin::rules::Rgb c = picture.at(x, y);
            out.insert(out.end(), {c.b, c.g, c.r});
        }
        out.resize(out.size() + (stride - 3 * static_cast<std::uint64_t>(picture.width)));
    }
    return "";
}

// opened: the file has been made (or emptied), so a failure leaves something to remove.
std::string Write(const std::string& path, const Bytes& bytes, bool& opened) {
    posix::OwnedFd file(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (file.get() < 0) return Failed("opening the file", errno);
    // Only a file of its own is removed on failure, never a device or a pipe it was pointed at.
    struct stat status {};
    opened = fstat(file.get(), &status) == 0 && S_ISREG(status.st_mode);
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t wrote = write(file.get(), bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) return Failed("writing the file", errno);
        done += static_cast<std::size_t>(wrote);
    }
    // A full disk or a lost connection may be told only now.
    if (close(file.release()) != 0) return Failed("closing the file", errno);
    return "";
}

}  // namespace

std::optional<Format> FormatOf(const std::string& path) {
    const auto endsWith = [&](const char* ending) {
        const std::size_t n = std::strlen(ending);
        return path.size() >= n && strcasecmp(path.c_str() + path.size() - n, ending) == 0;
    };
    if (endsWith(".png")) return Format::Png;
    if (endsWith(".bmp")) return Format::Bmp;
    return std::nullopt;
}

std::string Save(const std::string& path, const skin::rules::Pixels& picture, Format format) {
    Bytes bytes;
    std::string failure = format == Format::Png ? EncodePng(picture, bytes) : EncodeBmp(picture, bytes);
    if (!failure.empty()) return failure;
    bool opened = false;
    failure = Write(path, bytes, opened);
    if (!failure.empty() && opened) unlink(path.c_str());
    return failure;
}

}  // namespace skin::image

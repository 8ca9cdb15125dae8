#include "Picture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "../core/BmpCheck.h"
#include "../core/BmpDecode.h"
#include "Fatal.h"
#include "Owned_x11.h"

namespace linuxbar {

namespace {

// As much of the file as any bitmap we accept can use; what lies beyond would never be drawn.
constexpr std::uint64_t kMostBytesRead = bmp::kMaxPixelBytes + (1u << 20);

[[noreturn]] void Invalid(const std::string& path, const std::string& reason) {
    throw Fatal("Invalid picture: " + path + ": " + reason);
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) throw Fatal("File not found: " + path);
    if (S_ISDIR(status.st_mode)) Invalid(path, "it is a folder");
    const OwnedFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) Invalid(path, "the file cannot be read");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(status.st_size), kMostBytesRead)));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t read = ::read(file.get(), bytes.data() + got, bytes.size() - got);
        if (read < 0 && errno == EINTR) continue;
        if (read < 0) Invalid(path, "the file cannot be read");
        if (read == 0) break;  // it shrank while we read
        got += static_cast<std::size_t>(read);
    }
    bytes.resize(got);
    return bytes;
}

}  // namespace

SkinRules::Pixels LoadPicture(const std::string& path) {
    const std::vector<std::uint8_t> file = ReadFileBytes(path);
    const bmp::Result checked = bmp::Check(file.data(), file.size());
    if (!checked.ok) Invalid(path, checked.reason);
    const std::vector<std::uint32_t> rgb = bmp::Decode(file.data(), file.size(), checked.layout);
    SkinRules::Pixels pixels(checked.layout.width, checked.layout.height);
    std::transform(rgb.begin(), rgb.end(), pixels.rgb.begin(), [](std::uint32_t c) {
        return SkinRules::Rgb{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                              static_cast<std::uint8_t>(c)};
    });
    return pixels;
}

}  // namespace linuxbar

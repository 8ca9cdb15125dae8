#include "posix/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "posix/OwnedFd.h"

namespace posix {

core::picture::FileBytes ReadFile(const std::string& path, std::uint64_t mostBytes) {
    using Outcome = core::picture::FileBytes::Outcome;
    core::picture::FileBytes result;
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return {Outcome::NotFound, {}};
    if (S_ISDIR(status.st_mode)) return {Outcome::Folder, {}};
    const posix::OwnedFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) return {Outcome::Unreadable, {}};
    result.bytes.resize(static_cast<std::size_t>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(status.st_size), mostBytes)));
    std::size_t got = 0;
    while (got < result.bytes.size()) {
        const ssize_t read = ::read(file.get(), result.bytes.data() + got, result.bytes.size() - got);
        if (read < 0 && errno == EINTR) continue;
        if (read < 0) return {Outcome::Unreadable, {}};
        if (read == 0) break;  // it shrank while we read
        got += static_cast<std::size_t>(read);
    }
    result.bytes.resize(got);
    return result;
}

bool Exists(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0;
}

}  // namespace posix

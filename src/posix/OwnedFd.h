#pragma once
// One owner for a file descriptor, closed when it goes. release() is for a caller that closes it
// itself, to hear what close says.
#include <unistd.h>

#include "core/Owned.h"

namespace posix {

struct CloseFd {
    void operator()(int fd) const noexcept { close(fd); }
};
using OwnedFd = core::owned::Owned<int, CloseFd, -1>;

}  // namespace posix

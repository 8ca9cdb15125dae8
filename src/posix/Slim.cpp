#include "posix/Slim.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstring>

namespace posix::slim {

int FilePagesOnly(std::FILE* smaps, Range* out, int room) noexcept {
    int count = 0;
    bool candidate = false;
    Range current{};
    char line[512];
    while (std::fgets(line, sizeof line, smaps)) {
        const bool whole = std::strchr(line, '\n') != nullptr;
        unsigned long from = 0, to = 0, anonymous = 0;
        char permissions[5] = {};
        int path = 0;
        if (std::sscanf(line, "%lx-%lx %4s %*s %*s %*s %n", &from, &to, permissions, &path) >= 3 && path > 0) {
            candidate = line[path] == '/' && permissions[1] != 'w';
            current = {from, to};
        } else if (std::sscanf(line, "Anonymous: %lu", &anonymous) == 1 && candidate) {
            if (anonymous == 0 && count < room) out[count++] = current;
            candidate = false;
        }
        // A line longer than the buffer (a long path) goes on in the next read: its rest is no line.
        if (!whole) {
            for (int c; (c = std::fgetc(smaps)) != EOF && c != '\n';) {
            }
        }
    }
    return count;
}

void TrimWorkingSet() noexcept {
    malloc_trim(0);
    // Dropped from this process, a file's page stays in the page cache: touched again, it comes
    // back without a read, and the next start finds it there as before.
    std::FILE* smaps = std::fopen("/proc/self/smaps", "re");
    if (!smaps) return;
    Range ranges[256];
    const int count = FilePagesOnly(smaps, ranges, 256);
    std::fclose(smaps);
    for (int i = 0; i < count; ++i) {
        void* const start = reinterpret_cast<void*>(ranges[i].from);
        const std::size_t length = ranges[i].to - ranges[i].from;
        // A bar at rest touches a page of code here and there: that page is to come back, not the
        // sixteen around it.
        madvise(start, length, MADV_RANDOM);
        madvise(start, length, MADV_DONTNEED);
    }
}

}  // namespace posix::slim

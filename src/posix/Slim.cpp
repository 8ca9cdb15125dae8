#include "posix/Slim.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Slim {

void TrimWorkingSet() noexcept {
    malloc_trim(0);
#ifdef MADV_PAGEOUT
    // Each mapping of a file that is not writable: code and read-only data. The kernel leaves a
    // page another process maps as it is, and so a shared library's pages stay for the others.
    std::FILE* maps = std::fopen("/proc/self/maps", "re");
    if (!maps) return;
    char line[512];
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long from = 0, to = 0;
        char permissions[5] = {};
        int path = 0;
        if (std::sscanf(line, "%lx-%lx %4s %*s %*s %*s %n", &from, &to, permissions, &path) < 3) continue;
        // A line longer than the buffer goes on in the next read: its rest names no mapping.
        if (!std::strchr(line, '\n')) {
            for (int c; (c = std::fgetc(maps)) != EOF && c != '\n';) {
            }
        }
        if (path <= 0 || line[path] != '/' || permissions[1] == 'w') continue;
        void* const start = reinterpret_cast<void*>(from);
        // What a bar at rest touches again is a page of code here and there: the kernel is to
        // bring back that page, not the sixteen around it.
        madvise(start, to - from, MADV_RANDOM);
        madvise(start, to - from, MADV_PAGEOUT);
    }
    std::fclose(maps);
#endif
}

}  // namespace Slim

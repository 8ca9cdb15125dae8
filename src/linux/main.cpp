// brivel: starts the bar for the desktop it runs on, in its own place: brivel-x11 where the choice
// is X11 before any look (core/Backend.h, FirstProgram), else brivel-wayland, which looks at the
// compositor and starts brivel-x11 itself should it have to. Both are beside this program.
//
// Only a choice and an exec, linked statically and with no C++ runtime: neither bar then pays for
// the other's libraries, nor either for a launcher's, beyond the one exec.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/Backend.h"

namespace {

const char* Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

int main(int, char** argv) {
    const bool x11 = core::backend::FirstProgram(Env("BRIVEL_BACKEND"), Env("WAYLAND_DISPLAY")) ==
                     core::backend::Shell::kX11;
    const char* const name = x11 ? "brivel-x11" : "brivel-wayland";
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    ssize_t slash = length < static_cast<ssize_t>(sizeof path) ? length - 1 : -1;
    while (slash >= 0 && path[slash] != '/') --slash;
    if (slash < 0) {
        std::fprintf(stderr, "brivel: Cannot find the folder this program is in (/proc/self/exe).\n");
        return 1;
    }
    const std::size_t folder = static_cast<std::size_t>(slash) + 1;
    if (folder + std::strlen(name) >= sizeof path) {
        std::fprintf(stderr, "brivel: The folder this program is in has too long a name.\n");
        return 1;
    }
    std::strcpy(path + folder, name);
    execv(path, argv);
    std::fprintf(stderr, "brivel: Cannot start the %s bar %s: %s.\n", x11 ? "X11" : "Wayland", path,
                 std::strerror(errno));
    return 1;
}

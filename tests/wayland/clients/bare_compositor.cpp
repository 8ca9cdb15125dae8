// A Wayland server that offers no shell at all, only wl_shm: a desktop whose compositor the bar
// can reach but cannot put a layer surface on. Prints the name of its socket in XDG_RUNTIME_DIR,
// then serves until SIGTERM.
#include <wayland-server.h>

#include <csignal>
#include <cstdio>

#include "core/Owned.h"

namespace {

struct DisplayDeleter {
    void operator()(wl_display* display) const noexcept { wl_display_destroy(display); }
};
using Display = core::owned::Owned<wl_display*, DisplayDeleter>;

int Stop(int, void* data) {
    wl_display_terminate(static_cast<wl_display*>(data));
    return 0;
}

}  // namespace

int main() {
    const Display display{wl_display_create()};
    if (!display || wl_display_init_shm(display.get()) != 0) {
        std::fprintf(stderr, "cannot make the Wayland display\n");
        return 2;
    }
    const char* socket = wl_display_add_socket_auto(display.get());
    if (!socket) {
        std::fprintf(stderr, "cannot make the Wayland socket\n");
        return 2;
    }
    wl_event_loop* loop = wl_display_get_event_loop(display.get());
    wl_event_source* term = wl_event_loop_add_signal(loop, SIGTERM, Stop, display.get());
    std::printf("%s\n", socket);
    std::fflush(stdout);
    wl_display_run(display.get());
    wl_event_source_remove(term);
    return 0;
}

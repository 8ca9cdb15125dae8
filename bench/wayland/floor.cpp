// The least a program doing the bar's job on Wayland can cost, to measure the Wayland bar against.
// One source, three programs, each with only what its figure needs:
//   floor_window  a layer surface on the top layer, anchored top-left at the bar's place, showing
//                 the skin's background from an ARGB shm buffer (magenta is alpha 0 and left out of
//                 the input region), and its event loop
//   floor_poll    the same, doing every 10 ms what a polling bar would do to read the pointer. There
//                 is no pointer query on Wayland: a client only hears of the pointer in events, so
//                 the cheapest honest stand-in for X11's XQueryPointer is the same round trip to the
//                 display server: a timerfd tick, then wl_display_roundtrip (a wl_display.sync
//                 request, blocking until its done event, dispatching what came with it)
//   floor_click   the same as floor_window; a release of button 1 on it (wl_pointer) calls Previous
//                 on the player over the session bus (sd-bus, asynchronous, as the bar does)
//
//   floor_* BITMAP X Y [BUS_NAME]   BITMAP an uncompressed 24-bit BMP; the surface's top-left at X, Y
// With FLOOR_SCALE=N in its environment (a whole number, 1 to 8) the buffer holds each pixel as a
// block of N x N, at buffer scale N: the doubled picture a bar draws on a scale-2 output.
#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#ifdef FLOOR_POLL
#include <sys/timerfd.h>
#endif
#ifdef FLOOR_CLICK
#include <systemd/sd-bus.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "Bmp24.h"
#include "Owned.h"
// The protocol names an argument "namespace", a word C++ keeps for itself.
#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace

namespace {

using bench::Picture;

using bench::Fd;
using bench::Mapping;
using bench::Owned;

constexpr std::uint32_t kCompositorVersion = 4;
constexpr std::uint32_t kLayerShellVersion = 1;  // all a surface anchored with margins needs
constexpr std::uint32_t kSeatVersion = 5;
constexpr std::uint32_t kOpaque = 0xFF000000;

#ifdef FLOOR_CLICK
struct Click {
    sd_bus* bus = nullptr;
    const char* player = nullptr;
    Owned<wl_pointer, wl_pointer_destroy> pointer;
};

int Ignore(sd_bus_message*, void*, sd_bus_error*) { return 0; }

void Enter(void*, wl_pointer*, std::uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t) {}
void Leave(void*, wl_pointer*, std::uint32_t, wl_surface*) {}
void Motion(void*, wl_pointer*, std::uint32_t, wl_fixed_t, wl_fixed_t) {}
void Button(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button,
            std::uint32_t state) {
    auto& c = *static_cast<Click*>(data);
    if (button != BTN_LEFT || state != WL_POINTER_BUTTON_STATE_RELEASED || !c.bus) return;
    sd_bus_call_method_async(c.bus, nullptr, c.player, "/org/mpris/MediaPlayer2",
                             "org.mpris.MediaPlayer2.Player", "Previous", Ignore, nullptr, "");
    sd_bus_flush(c.bus);
}
void Axis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
void Frame(void*, wl_pointer*) {}
void AxisSource(void*, wl_pointer*, std::uint32_t) {}
void AxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void AxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
// The seat is bound at version 5: no axis_value120 events come.
const wl_pointer_listener kPointerListener{Enter, Leave,      Motion,   Button,       Axis,
                                           Frame, AxisSource, AxisStop, AxisDiscrete, nullptr};

void Capabilities(void* data, wl_seat* seat, std::uint32_t caps) {
    auto& c = *static_cast<Click*>(data);
    if ((caps & WL_SEAT_CAPABILITY_POINTER) && !c.pointer) {
        c.pointer.reset(wl_seat_get_pointer(seat));
        wl_pointer_add_listener(c.pointer.get(), &kPointerListener, data);
    }
}
void SeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener{Capabilities, SeatName};
#endif

struct Globals {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    wl_seat* seat = nullptr;
#ifdef FLOOR_CLICK
    Click* click = nullptr;  // hears the seat from its first event on
#endif
};

template <typename T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface, std::uint32_t offered,
        std::uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(registry, name, interface, offered < wanted ? offered : wanted));
}

void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t version) {
    auto& g = *static_cast<Globals*>(data);
    if (!std::strcmp(interface, wl_compositor_interface.name))
        g.compositor =
            Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, kCompositorVersion);
    else if (!std::strcmp(interface, wl_shm_interface.name))
        g.shm = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
    else if (!std::strcmp(interface, zwlr_layer_shell_v1_interface.name))
        g.layerShell = Bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface, version,
                                                 kLayerShellVersion);
#ifdef FLOOR_CLICK
    else if (!std::strcmp(interface, wl_seat_interface.name) && !g.seat) {
        g.seat = Bind<wl_seat>(registry, name, &wl_seat_interface, version, kSeatVersion);
        wl_seat_add_listener(g.seat, &kSeatListener, g.click);
    }
#endif
}
void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistry{Global, GlobalRemove};

struct Layer {
    zwlr_layer_surface_v1* surface = nullptr;
    bool configured = false;
    bool closed = false;
};
void Configure(void* data, zwlr_layer_surface_v1* surface, std::uint32_t serial, std::uint32_t,
               std::uint32_t) {
    zwlr_layer_surface_v1_ack_configure(surface, serial);
    static_cast<Layer*>(data)->configured = true;
}
void Closed(void* data, zwlr_layer_surface_v1*) { static_cast<Layer*>(data)->closed = true; }
const zwlr_layer_surface_v1_listener kLayerListener{Configure, Closed};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    Picture picture;
    if (!bench::ReadBmp24(argv[1], picture)) return 1;
    const int left = std::atoi(argv[2]);
    const int top = std::atoi(argv[3]);

    Owned<wl_display, wl_display_disconnect> display(wl_display_connect(nullptr));
    if (!display) return 1;
    Globals g;
#ifdef FLOOR_CLICK
    Click click;
    click.player = argc > 4 ? argv[4] : "org.mpris.MediaPlayer2.stand_in";
    g.click = &click;
#endif
    Owned<wl_registry, wl_registry_destroy> registry(wl_display_get_registry(display.get()));
    wl_registry_add_listener(registry.get(), &kRegistry, &g);
    if (wl_display_roundtrip(display.get()) < 0 || !g.compositor || !g.shm || !g.layerShell) return 1;
    Owned<wl_compositor, wl_compositor_destroy> compositor(g.compositor);
    Owned<wl_shm, wl_shm_destroy> shm(g.shm);
    Owned<zwlr_layer_shell_v1, zwlr_layer_shell_v1_destroy> layerShell(g.layerShell);

    // The picture into shared memory once: premultiplied ARGB, magenta fully transparent.
    const char* scaleText = std::getenv("FLOOR_SCALE");
    const int scale = scaleText ? std::atoi(scaleText) : 1;
    if (scale < 1 || scale > 8) return 2;
    const int width = picture.width * scale, height = picture.height * scale;
    const int stride = width * 4;
    const std::size_t size = static_cast<std::size_t>(stride) * height;
    Fd memory(memfd_create("floor", MFD_CLOEXEC));
    if (memory.get() < 0 || ftruncate(memory.get(), static_cast<off_t>(size)) < 0) return 1;
    Mapping mapping(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, memory.get(), 0), size);
    if (!mapping.ok()) return 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p =
                picture.pixels[static_cast<std::size_t>(y / scale) * picture.width + x / scale];
            mapping.pixels()[static_cast<std::size_t>(y) * width + x] =
                p == bench::kMagenta ? 0 : kOpaque | p;
        }
    Owned<wl_shm_pool, wl_shm_pool_destroy> pool(
        wl_shm_create_pool(shm.get(), memory.get(), static_cast<std::int32_t>(size)));
    Owned<wl_buffer, wl_buffer_destroy> buffer(
        wl_shm_pool_create_buffer(pool.get(), 0, width, height, stride, WL_SHM_FORMAT_ARGB8888));

    Owned<wl_surface, wl_surface_destroy> surface(wl_compositor_create_surface(compositor.get()));
    // Clicks go through the see-through pixels: the input region is the opaque runs of each row.
    {
        Owned<wl_region, wl_region_destroy> region(wl_compositor_create_region(compositor.get()));
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width;) {
                const auto at = [&](int i) {
                    return picture.pixels[static_cast<std::size_t>(y) * picture.width + i];
                };
                if (at(x) == bench::kMagenta) {
                    ++x;
                    continue;
                }
                int end = x;
                while (end < picture.width && at(end) != bench::kMagenta) ++end;
                wl_region_add(region.get(), x, y, end - x, 1);
                x = end;
            }
        wl_surface_set_input_region(surface.get(), region.get());
    }
    Layer layer;
    Owned<zwlr_layer_surface_v1, zwlr_layer_surface_v1_destroy> layerSurface(
        zwlr_layer_shell_v1_get_layer_surface(layerShell.get(), surface.get(), nullptr,
                                              ZWLR_LAYER_SHELL_V1_LAYER_TOP, "floor"));
    layer.surface = layerSurface.get();
    zwlr_layer_surface_v1_add_listener(layerSurface.get(), &kLayerListener, &layer);
    zwlr_layer_surface_v1_set_anchor(layerSurface.get(),
                                     ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
    zwlr_layer_surface_v1_set_exclusive_zone(layerSurface.get(), -1);
    zwlr_layer_surface_v1_set_margin(layerSurface.get(), top, 0, 0, left);
    zwlr_layer_surface_v1_set_size(layerSurface.get(), picture.width, picture.height);
    wl_surface_commit(surface.get());
    while (!layer.configured)
        if (wl_display_dispatch(display.get()) < 0 || layer.closed) return 1;
    wl_surface_attach(surface.get(), buffer.get(), 0, 0);
    if (scale != 1) wl_surface_set_buffer_scale(surface.get(), scale);
    wl_surface_damage(surface.get(), 0, 0, picture.width, picture.height);
    wl_surface_commit(surface.get());

#ifdef FLOOR_POLL
    Fd timer(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC));
    const itimerspec every10ms{{0, 10'000'000}, {0, 10'000'000}};
    timerfd_settime(timer.get(), 0, &every10ms, nullptr);
#endif
#ifdef FLOOR_CLICK
    if (sd_bus_open_user(&click.bus) < 0) click.bus = nullptr;
    std::unique_ptr<sd_bus, sd_bus* (*)(sd_bus*)> bus(click.bus, sd_bus_flush_close_unref);
    Owned<wl_seat, wl_seat_destroy> seat(g.seat);
#endif

    const int displayFd = wl_display_get_fd(display.get());
    while (!layer.closed) {
        // The usual reading of the display: dispatch what is queued, flush, then wait for more.
        while (wl_display_prepare_read(display.get()) != 0) wl_display_dispatch_pending(display.get());
        if (wl_display_flush(display.get()) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display.get());
            return 0;
        }
        pollfd fds[2] = {{displayFd, POLLIN, 0}, {-1, 0, 0}};
        int timeout = -1;
#ifdef FLOOR_POLL
        fds[1] = {timer.get(), POLLIN, 0};
#endif
#ifdef FLOOR_CLICK
        if (click.bus) {
            fds[1] = {sd_bus_get_fd(click.bus), static_cast<short>(sd_bus_get_events(click.bus)), 0};
            // An absolute time on CLOCK_MONOTONIC, UINT64_MAX when no reply is awaited.
            std::uint64_t until;
            if (sd_bus_get_timeout(click.bus, &until) >= 0 && until != UINT64_MAX) {
                timespec now;
                clock_gettime(CLOCK_MONOTONIC, &now);
                const std::uint64_t nowUs = now.tv_sec * 1'000'000ULL + now.tv_nsec / 1000;
                timeout = until > nowUs ? static_cast<int>((until - nowUs + 999) / 1000) : 0;
            }
        }
#endif
        if (poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout) < 0) {
            wl_display_cancel_read(display.get());
            continue;
        }
        if (fds[0].revents & (POLLERR | POLLHUP)) {
            wl_display_cancel_read(display.get());
            return 0;
        }
        if (fds[0].revents & POLLIN) {
            if (wl_display_read_events(display.get()) < 0) return 0;
        } else {
            wl_display_cancel_read(display.get());
        }
        if (wl_display_dispatch_pending(display.get()) < 0) return 0;
#ifdef FLOOR_POLL
        if (fds[1].revents & POLLIN) {
            std::uint64_t expirations;
            if (read(timer.get(), &expirations, sizeof expirations) > 0 &&
                wl_display_roundtrip(display.get()) < 0)
                return 0;
        }
#endif
#ifdef FLOOR_CLICK
        if (click.bus)
            while (sd_bus_process(click.bus, nullptr) > 0) {
            }
#endif
    }
    return 0;
}

// A plain window of the tests' own on a Wayland desktop: an xdg-shell toplevel that stands for the
// window the user is typing in. It prints "activated" or "deactivated" each time the compositor
// changes its activated state, the first time included: the compositor's word for whether the
// window holds the keyboard focus (sway takes it from the window when any other surface, a layer
// surface included, gets the keyboard; with no keyboard device, a headless sway sends no
// wl_keyboard events to watch instead).
//
//   wl_toplevel TITLE
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <iostream>

#include "Wayland.h"
#include "xdg-shell-client-protocol.h"

namespace {

using Compositor = testwl::Owned<wl_compositor, wl_compositor_destroy>;
using Shm = testwl::Owned<wl_shm, wl_shm_destroy>;
using WmBase = testwl::Owned<xdg_wm_base, xdg_wm_base_destroy>;
using Surface = testwl::Owned<wl_surface, wl_surface_destroy>;
using XdgSurface = testwl::Owned<xdg_surface, xdg_surface_destroy>;
using Toplevel = testwl::Owned<xdg_toplevel, xdg_toplevel_destroy>;
using Pool = testwl::Owned<wl_shm_pool, wl_shm_pool_destroy>;
using Buffer = testwl::Owned<wl_buffer, wl_buffer_destroy>;

constexpr int kWidth = 200, kHeight = 120;

struct Client {
    Compositor compositor;
    Shm shm;
    WmBase wmBase;
    wl_surface* surface = nullptr;
    wl_buffer* buffer = nullptr;
    bool activated = false;  // in the configure being sent
    int shown = -1;          // the state last printed: -1 none yet
};

template <typename T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface& interface, std::uint32_t version) {
    return static_cast<T*>(wl_registry_bind(registry, name, &interface, version));
}

void Ping(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener kWmBase{Ping};

void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    auto* client = static_cast<Client*>(data);
    const auto is = [interface](const wl_interface& known) {
        return std::strcmp(interface, known.name) == 0;
    };
    if (is(wl_compositor_interface)) {
        client->compositor.reset(Bind<wl_compositor>(registry, name, wl_compositor_interface, 4));
    } else if (is(wl_shm_interface)) {
        client->shm.reset(Bind<wl_shm>(registry, name, wl_shm_interface, 1));
    } else if (is(xdg_wm_base_interface)) {
        client->wmBase.reset(Bind<xdg_wm_base>(registry, name, xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(client->wmBase.get(), &kWmBase, client);
    }
}
void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistry{Global, GlobalRemove};

void ToplevelConfigure(void* data, xdg_toplevel*, std::int32_t, std::int32_t, wl_array* states) {
    auto* client = static_cast<Client*>(data);
    client->activated = false;
    const auto* state = static_cast<const std::uint32_t*>(states->data);
    for (std::size_t i = 0; i < states->size / sizeof *state; ++i)
        if (state[i] == XDG_TOPLEVEL_STATE_ACTIVATED) client->activated = true;
}
void ToplevelClose(void*, xdg_toplevel*) {}
// Events of later versions than the one bound: never sent.
void ConfigureBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
void Capabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener kToplevel{ToplevelConfigure, ToplevelClose, ConfigureBounds, Capabilities};

void SurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
    auto* client = static_cast<Client*>(data);
    xdg_surface_ack_configure(surface, serial);
    if (client->shown < 0) {
        wl_surface_attach(client->surface, client->buffer, 0, 0);
        wl_surface_damage(client->surface, 0, 0, kWidth, kHeight);
    }
    wl_surface_commit(client->surface);
    if (client->shown != static_cast<int>(client->activated)) {
        client->shown = client->activated;
        std::cout << (client->activated ? "activated" : "deactivated") << std::endl;
    }
}
const xdg_surface_listener kSurface{SurfaceConfigure};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) testwl::Die("usage: wl_toplevel TITLE");
    Client client;
    testwl::Display display = testwl::Connect();
    testwl::Registry registry{wl_display_get_registry(display.get())};
    wl_registry_add_listener(registry.get(), &kRegistry, &client);
    testwl::Roundtrip(display.get());
    if (!client.compositor || !client.shm || !client.wmBase)
        testwl::Die("the compositor lacks wl_compositor, wl_shm or xdg_wm_base");

    const int memory = memfd_create("wl_toplevel", MFD_CLOEXEC);
    const std::size_t size = 4 * kWidth * kHeight;
    if (memory < 0 || ftruncate(memory, static_cast<off_t>(size)) != 0)
        testwl::Die("cannot make the window's buffer");
    void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, memory, 0);
    if (pixels == MAP_FAILED) testwl::Die("cannot map the window's buffer");
    std::memset(pixels, 0x50, size);  // a flat grey
    const Pool pool{wl_shm_create_pool(client.shm.get(), memory, static_cast<std::int32_t>(size))};
    close(memory);  // the pool holds the memory now
    const Buffer buffer{
        wl_shm_pool_create_buffer(pool.get(), 0, kWidth, kHeight, 4 * kWidth, WL_SHM_FORMAT_XRGB8888)};
    client.buffer = buffer.get();

    const Surface surface{wl_compositor_create_surface(client.compositor.get())};
    client.surface = surface.get();
    const XdgSurface xdgSurface{xdg_wm_base_get_xdg_surface(client.wmBase.get(), surface.get())};
    xdg_surface_add_listener(xdgSurface.get(), &kSurface, &client);
    const Toplevel toplevel{xdg_surface_get_toplevel(xdgSurface.get())};
    xdg_toplevel_add_listener(toplevel.get(), &kToplevel, &client);
    xdg_toplevel_set_title(toplevel.get(), argv[1]);
    xdg_toplevel_set_app_id(toplevel.get(), "brivel-test");
    wl_surface_commit(surface.get());
    while (wl_display_dispatch(display.get()) >= 0) {
    }
    return 0;
}

// A surface of the tests' own on a Wayland desktop: a picture on a layer of the layer shell at a
// given place, which prints "shown" once the compositor has put it on the screen, then one line
// "press B X Y" for each press of the pointer's button B (X's numbers) it receives, at the screen's
// (X, Y). The backdrop under every test is one, on the background layer; a window beneath the bar
// that must get the clicks through its see-through pixels is another.
//
//   wl_picture background|bottom|top|overlay LEFT TOP WIDTH HEIGHT PICTURE
//
// PICTURE: WIDTH x HEIGHT pixels of 3 bytes (red, green, blue), rows top first, all opaque.
#include "Wayland.h"
// The generated header names a parameter "namespace", a C++ keyword.
#define namespace namespace_
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Compositor = testwl::Owned<wl_compositor, wl_compositor_destroy>;
using Shm = testwl::Owned<wl_shm, wl_shm_destroy>;
using Seat = testwl::Owned<wl_seat, wl_seat_destroy>;
using PointerProxy = testwl::Owned<wl_pointer, wl_pointer_destroy>;
using LayerShell = testwl::Owned<zwlr_layer_shell_v1, zwlr_layer_shell_v1_destroy>;
using Surface = testwl::Owned<wl_surface, wl_surface_destroy>;
using LayerSurface = testwl::Owned<zwlr_layer_surface_v1, zwlr_layer_surface_v1_destroy>;
using Pool = testwl::Owned<wl_shm_pool, wl_shm_pool_destroy>;
using Buffer = testwl::Owned<wl_buffer, wl_buffer_destroy>;
using Callback = testwl::Owned<wl_callback, wl_callback_destroy>;

class Fd {
public:
    explicit Fd(int fd) noexcept : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) close(fd_);
    }
    [[nodiscard]] int get() const noexcept { return fd_; }

private:
    int fd_;
};

class Mapping {
public:
    Mapping(int fd, std::size_t size)
        : size_(size), data_(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)) {
        if (data_ == MAP_FAILED) testwl::Die("cannot map the picture's buffer");
    }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    ~Mapping() { munmap(data_, size_); }
    [[nodiscard]] std::uint32_t* pixels() const noexcept { return static_cast<std::uint32_t*>(data_); }

private:
    std::size_t size_;
    void* data_;
};

struct Place {
    std::int32_t left = 0, top = 0, width = 0, height = 0;
};

struct Client {
    Compositor compositor;
    Shm shm;
    Seat seat;
    PointerProxy pointer;
    LayerShell layerShell;
    Place place;
    wl_fixed_t x = 0, y = 0;  // the pointer on our surface
    bool configured = false, shown = false;
};

// -- the pointer ------------------------------------------------------------------------------------

void Enter(void* data, wl_pointer*, std::uint32_t, wl_surface*, wl_fixed_t x, wl_fixed_t y) {
    auto* client = static_cast<Client*>(data);
    client->x = x;
    client->y = y;
}
void Leave(void*, wl_pointer*, std::uint32_t, wl_surface*) {}
void Motion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    Enter(data, nullptr, 0, nullptr, x, y);
}

[[nodiscard]] int XButton(std::uint32_t code) noexcept {
    switch (code) {
        case BTN_LEFT:
            return 1;
        case BTN_MIDDLE:
            return 2;
        case BTN_RIGHT:
            return 3;
        default:
            return 0;
    }
}

void ButtonEvent(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t code,
                 std::uint32_t state) {
    const auto* client = static_cast<Client*>(data);
    if (state != WL_POINTER_BUTTON_STATE_PRESSED) return;
    std::cout << "press " << XButton(code) << ' ' << client->place.left + wl_fixed_to_int(client->x) << ' '
              << client->place.top + wl_fixed_to_int(client->y) << std::endl;
}
void Axis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
void Frame(void*, wl_pointer*) {}
void AxisSource(void*, wl_pointer*, std::uint32_t) {}
void AxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void AxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
const wl_pointer_listener kPointer{Enter, Leave,      Motion,   ButtonEvent,  Axis,
                                   Frame, AxisSource, AxisStop, AxisDiscrete, AxisDiscrete};

// The seat gets its pointer when the tests' virtual pointer appears, which may be after we start.
void Capabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
    auto* client = static_cast<Client*>(data);
    if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && !client->pointer) {
        client->pointer.reset(wl_seat_get_pointer(seat));
        wl_pointer_add_listener(client->pointer.get(), &kPointer, client);
    } else if (!(capabilities & WL_SEAT_CAPABILITY_POINTER)) {
        client->pointer.reset();
    }
}
void SeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeat{Capabilities, SeatName};

// -- the globals and the surface --------------------------------------------------------------------

template <typename T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface& interface, std::uint32_t version) {
    return static_cast<T*>(wl_registry_bind(registry, name, &interface, version));
}

void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    auto* client = static_cast<Client*>(data);
    const auto is = [interface](const wl_interface& known) {
        return std::strcmp(interface, known.name) == 0;
    };
    if (is(wl_compositor_interface)) {
        client->compositor.reset(Bind<wl_compositor>(registry, name, wl_compositor_interface, 4));
    } else if (is(wl_shm_interface)) {
        client->shm.reset(Bind<wl_shm>(registry, name, wl_shm_interface, 1));
    } else if (is(zwlr_layer_shell_v1_interface)) {
        client->layerShell.reset(Bind<zwlr_layer_shell_v1>(registry, name, zwlr_layer_shell_v1_interface, 1));
    } else if (is(wl_seat_interface) && !client->seat) {
        client->seat.reset(Bind<wl_seat>(registry, name, wl_seat_interface, 5));
        wl_seat_add_listener(client->seat.get(), &kSeat, client);
    }
}
void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistry{Global, GlobalRemove};

void Configure(void* data, zwlr_layer_surface_v1* surface, std::uint32_t serial, std::uint32_t,
               std::uint32_t) {
    zwlr_layer_surface_v1_ack_configure(surface, serial);
    static_cast<Client*>(data)->configured = true;
}
void Closed(void*, zwlr_layer_surface_v1*) { testwl::Die("the compositor closed the picture's surface"); }
const zwlr_layer_surface_v1_listener kLayerSurface{Configure, Closed};

void FrameDone(void* data, wl_callback*, std::uint32_t) { static_cast<Client*>(data)->shown = true; }
const wl_callback_listener kFrame{FrameDone};

[[nodiscard]] std::uint32_t LayerOf(const std::string& name) {
    if (name == "background") return ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND;
    if (name == "bottom") return ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM;
    if (name == "top") return ZWLR_LAYER_SHELL_V1_LAYER_TOP;
    if (name == "overlay") return ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY;
    testwl::Die("the layer is one of background, bottom, top and overlay");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) testwl::Die("usage: wl_picture LAYER LEFT TOP WIDTH HEIGHT PICTURE");
    Client client;
    client.place = {std::stoi(argv[2]), std::stoi(argv[3]), std::stoi(argv[4]), std::stoi(argv[5])};
    const Place& place = client.place;
    if (place.width <= 0 || place.height <= 0) testwl::Die("the picture has no pixels");
    std::ifstream file(argv[6], std::ios::binary);
    const std::vector<unsigned char> rgb{std::istreambuf_iterator<char>(file), {}};
    const std::size_t count = static_cast<std::size_t>(place.width) * static_cast<std::size_t>(place.height);
    if (rgb.size() != 3 * count) testwl::Die("the picture's file is not WIDTH x HEIGHT x 3 bytes");

    testwl::Display display = testwl::Connect();
    testwl::Registry registry{wl_display_get_registry(display.get())};
    wl_registry_add_listener(registry.get(), &kRegistry, &client);
    testwl::Roundtrip(display.get());
    if (!client.compositor || !client.shm || !client.layerShell || !client.seat)
        testwl::Die("the compositor lacks wl_compositor, wl_shm, wl_seat or zwlr_layer_shell_v1");

    Fd memory{memfd_create("wl_picture", MFD_CLOEXEC)};
    const std::size_t size = 4 * count;
    if (memory.get() < 0 || ftruncate(memory.get(), static_cast<off_t>(size)) != 0)
        testwl::Die("cannot make the picture's buffer");
    const Mapping mapping(memory.get(), size);
    for (std::size_t i = 0; i < count; ++i)
        mapping.pixels()[i] = 0xFF000000u | std::uint32_t{rgb[3 * i]} << 16 |
                              std::uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
    const Pool pool{wl_shm_create_pool(client.shm.get(), memory.get(), static_cast<std::int32_t>(size))};
    const Buffer buffer{wl_shm_pool_create_buffer(pool.get(), 0, place.width, place.height, 4 * place.width,
                                                  WL_SHM_FORMAT_XRGB8888)};

    const Surface surface{wl_compositor_create_surface(client.compositor.get())};
    const LayerSurface layer{zwlr_layer_shell_v1_get_layer_surface(client.layerShell.get(), surface.get(),
                                                                   nullptr, LayerOf(argv[1]), "brivel-test")};
    zwlr_layer_surface_v1_add_listener(layer.get(), &kLayerSurface, &client);
    zwlr_layer_surface_v1_set_size(layer.get(), static_cast<std::uint32_t>(place.width),
                                   static_cast<std::uint32_t>(place.height));
    zwlr_layer_surface_v1_set_anchor(layer.get(),
                                     ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
    zwlr_layer_surface_v1_set_margin(layer.get(), place.top, 0, 0, place.left);
    zwlr_layer_surface_v1_set_exclusive_zone(layer.get(), -1);  // where it is told, whatever else is there
    wl_surface_commit(surface.get());
    while (!client.configured) {
        if (wl_display_dispatch(display.get()) < 0) testwl::Die("the Wayland connection broke");
    }
    wl_surface_attach(surface.get(), buffer.get(), 0, 0);
    wl_surface_damage(surface.get(), 0, 0, place.width, place.height);
    const Callback frame{wl_surface_frame(surface.get())};
    wl_callback_add_listener(frame.get(), &kFrame, &client);
    wl_surface_commit(surface.get());
    while (!client.shown) {
        if (wl_display_dispatch(display.get()) < 0) testwl::Die("the Wayland connection broke");
    }
    std::cout << "shown" << std::endl;
    while (wl_display_dispatch(display.get()) >= 0) {
    }
    return 0;
}

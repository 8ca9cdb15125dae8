#include "wayland/Connection.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/Twips.h"

namespace wayland {

namespace {

// A logical pixel is a 96th of an inch, as Wayland compositors size their surfaces.
constexpr int kLogicalDpi = 96;

// The highest version of each global whose events the bar handles.
constexpr uint32_t kCompositorVersion = 4;  // wl_surface.damage_buffer
constexpr uint32_t kSeatVersion = 5;
constexpr uint32_t kLayerShellVersion = 1;  // all the bar asks of it is in the first

template <typename T>
T* Bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered,
        uint32_t wanted) noexcept {
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

}  // namespace

core::startup::Screen ScreenTwips() noexcept {
    return {core::twips::PerPixel(kLogicalDpi), core::twips::PerPixel(kLogicalDpi)};
}

void Connection::Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                        uint32_t version) noexcept {
    auto* c = static_cast<Connection*>(data);
    if (!std::strcmp(interface, wl_compositor_interface.name) && !c->compositor_)
        c->compositor_.reset(
            Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, kCompositorVersion));
    else if (!std::strcmp(interface, wl_shm_interface.name) && !c->shm_)
        c->shm_.reset(Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1));
    else if (!std::strcmp(interface, zwlr_layer_shell_v1_interface.name) && !c->layerShell_)
        c->layerShell_.reset(Bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface,
                                                       version, kLayerShellVersion));
    else if (!std::strcmp(interface, wp_viewporter_interface.name) && !c->viewporter_)
        c->viewporter_.reset(Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1));
    else if (!std::strcmp(interface, wp_fractional_scale_manager_v1_interface.name) && !c->fractionalScale_)
        c->fractionalScale_.reset(Bind<wp_fractional_scale_manager_v1>(
            registry, name, &wp_fractional_scale_manager_v1_interface, version, 1));
    else if (c->outputs_.Global(registry, name, interface, version)) {
    } else if (!std::strcmp(interface, wl_seat_interface.name) && !c->seat_) {
        c->seat_.reset(Bind<wl_seat>(registry, name, &wl_seat_interface, version, kSeatVersion));
        static constexpr wl_seat_listener kSeat{&Connection::Capabilities, &Connection::SeatName};
        if (c->seat_) wl_seat_add_listener(c->seat_.get(), &kSeat, c);
    }
}

void Connection::GlobalRemove(void* data, wl_registry*, uint32_t name) noexcept {
    static_cast<Connection*>(data)->outputs_.GlobalRemove(name);
}

void Connection::Capabilities(void* data, wl_seat* seat, uint32_t capabilities) noexcept {
    auto* c = static_cast<Connection*>(data);
    c->toldCapabilities_ = true;
    c->capabilities_ = capabilities;
    if (c->follow_) c->follow_(c->followData_, seat, capabilities);
}

void Connection::FollowSeat(SeatFollower follow, void* data) {
    follow_ = follow;
    followData_ = data;
    if (follow_ && toldCapabilities_) follow_(followData_, seat_.get(), capabilities_);
}

std::unique_ptr<Connection> Connection::Begin(core::backend::Wayland& found, std::string& why) {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name) {
        found = core::backend::Wayland::kNoDisplay;
        return nullptr;
    }
    std::unique_ptr<Connection> c(new Connection);
    c->display_.reset(wl_display_connect(nullptr));
    if (!c->display_) {
        found = core::backend::Wayland::kNoConnection;
        why = std::strerror(errno);
        return nullptr;
    }
    static constexpr wl_registry_listener kListener{&Connection::Global, &Connection::GlobalRemove};
    c->registry_.reset(wl_display_get_registry(c->Display()));
    wl_registry_add_listener(c->registry_.get(), &kListener, c.get());
    if (wl_display_flush(c->Display()) < 0) {
        found = core::backend::Wayland::kNoConnection;
        why = std::strerror(errno);
        return nullptr;
    }
    return c;
}

bool Connection::Finish(core::backend::Wayland& found, std::string& why) {
    if (wl_display_roundtrip(Display()) < 0) {
        found = core::backend::Wayland::kNoConnection;
        const int error = wl_display_get_error(Display());
        why = std::strerror(error ? error : EPIPE);
        return false;
    }
    // wl_compositor and wl_shm are every compositor's; without them it is no desktop to show on.
    if (!layerShell_ || !compositor_ || !shm_) {
        found = core::backend::Wayland::kNoLayerShell;
        return false;
    }
    // The outputs bound in that answer say what they are in the next one: where the bar goes.
    if (wl_display_roundtrip(Display()) < 0) {
        found = core::backend::Wayland::kNoConnection;
        const int error = wl_display_get_error(Display());
        why = std::strerror(error ? error : EPIPE);
        return false;
    }
    found = core::backend::Wayland::kLayerShell;
    return true;
}

}  // namespace wayland

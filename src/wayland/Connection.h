#pragma once
// The bar's connection to the Wayland compositor that WAYLAND_DISPLAY names, and the globals it
// uses: wl_compositor (4: damage in buffer pixels), wl_shm, zwlr_layer_shell_v1 and the first
// wl_seat. Opening it is also the look that chooses the shell: it says how far it got.
#include <memory>
#include <string>

#include "core/Backend.h"
#include "core/Startup.h"
#include "wayland/Outputs.h"
#include "wayland/Owned_wl.h"

namespace wayland {

// Logical pixels at 96 dots per inch: 15 twips a pixel on both axes. A compositor's scale is its
// own business (it scales the surface), so the bar's size in pixels is the skin's, as at 96 dpi.
[[nodiscard]] core::startup::Screen ScreenTwips() noexcept;

class Connection {
public:
    // Connects and asks for the globals without waiting for them, so that the caller's own work
    // (the skin's reading) overlaps the compositor's answer; nothing when no compositor answers
    // there (`found` says so, and `why` the system's word for it).
    [[nodiscard]] static std::unique_ptr<Connection> Begin(core::backend::Wayland& found, std::string& why);
    // Waits for the globals; false unless `found` comes back kLayerShell (`why` as for Begin).
    [[nodiscard]] bool Finish(core::backend::Wayland& found, std::string& why);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    [[nodiscard]] wl_display* Display() const noexcept { return display_.get(); }
    [[nodiscard]] wl_compositor* Compositor() const noexcept { return compositor_.get(); }
    [[nodiscard]] wl_shm* Shm() const noexcept { return shm_.get(); }
    [[nodiscard]] zwlr_layer_shell_v1* LayerShell() const noexcept { return layerShell_.get(); }
    [[nodiscard]] wl_seat* Seat() const noexcept { return seat_.get(); }  // null when there is none
    [[nodiscard]] Outputs& Screens() noexcept { return outputs_; }
    // Null where the compositor offers none.
    [[nodiscard]] wp_viewporter* Viewporter() const noexcept { return viewporter_.get(); }
    [[nodiscard]] wp_fractional_scale_manager_v1* FractionalScale() const noexcept {
        return fractionalScale_.get();
    }

    // The seat's capabilities, told to `follow` now if the compositor has said them already, and
    // each time it says them from now on. The seat is listened to from its bind: its first word
    // comes with the compositor's answer to the globals' round trip, and could be read, and lost,
    // in the same go as that answer, before anyone else is listening.
    using SeatFollower = void (*)(void* data, wl_seat* seat, uint32_t capabilities);
    void FollowSeat(SeatFollower follow, void* data);

private:
    Connection() = default;
    static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version) noexcept;
    static void GlobalRemove(void* data, wl_registry*, uint32_t name) noexcept;
    static void Capabilities(void* data, wl_seat* seat, uint32_t capabilities) noexcept;
    static void SeatName(void*, wl_seat*, const char*) noexcept {}

    Owned<wl_display> display_;  // first, so that it goes last
    Owned<wl_registry> registry_;
    Owned<wl_compositor> compositor_;
    Owned<wl_shm> shm_;
    Owned<zwlr_layer_shell_v1> layerShell_;
    Owned<wl_seat> seat_;
    Owned<wp_viewporter> viewporter_;
    Owned<wp_fractional_scale_manager_v1> fractionalScale_;
    Outputs outputs_;
    bool toldCapabilities_ = false;
    uint32_t capabilities_ = 0;
    SeatFollower follow_ = nullptr;
    void* followData_ = nullptr;
};

}  // namespace wayland

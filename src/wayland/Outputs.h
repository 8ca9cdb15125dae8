#pragma once
// The compositor's outputs as the bar sees them: every wl_output bound as it is announced, its
// name (wl_output 4, or xdg_output), and with zxdg_output_manager_v1 its logical place and size,
// the coordinates layer surfaces and the pointer are in. Without xdg_output an output's logical
// size is its mode over its scale, side by side from the left in the order announced.
//
// An output counts once the compositor has said all of it (its done event); what changes after
// (added, gone, moved, rescaled) is told to the follower once per done or removal.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wayland/Owned_wl.h"

namespace wayland {

class Outputs {
public:
    struct Output {
        std::string name;
        int x = 0, y = 0, width = 0, height = 0;  // logical pixels
        // Device pixels per logical pixel: the mode over the logical size where xdg_output gives
        // it (a fractional scale shows only there), else wl_output's whole scale.
        double scale = 1;
        wl_output* output = nullptr;
    };

    Outputs();
    Outputs(const Outputs&) = delete;
    Outputs& operator=(const Outputs&) = delete;
    ~Outputs();

    // From the registry's global and global_remove events; false when it is not an output's.
    bool Global(wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    bool GlobalRemove(uint32_t name);

    // The outputs said whole so far, in the order the compositor announced them.
    [[nodiscard]] std::vector<Output> List() const;
    // Called after each change to List(): an output done, or gone.
    using Follower = void (*)(void* data);
    void Follow(Follower follow, void* data) noexcept {
        follow_ = follow;
        followData_ = data;
    }
    [[nodiscard]] bool Logical() const noexcept { return static_cast<bool>(manager_); }

private:
    struct Bound;
    void Describe(Bound& bound);
    void Changed() const {
        if (follow_) follow_(followData_);
    }
    static void Geometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                         const char*, int32_t transform) noexcept;
    static void Mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) noexcept;
    static void Done(void* data, wl_output*) noexcept;
    static void Scale(void* data, wl_output*, int32_t factor) noexcept;
    static void Name(void* data, wl_output*, const char* name) noexcept;
    static void Description(void*, wl_output*, const char*) noexcept {}
    static void LogicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) noexcept;
    static void LogicalSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) noexcept;
    static void XdgDone(void* data, zxdg_output_v1*) noexcept;
    static void XdgName(void* data, zxdg_output_v1*, const char* name) noexcept;
    static void XdgDescription(void*, zxdg_output_v1*, const char*) noexcept {}

    Owned<zxdg_output_manager_v1> manager_;
    std::vector<std::unique_ptr<Bound>> bound_;
    Follower follow_ = nullptr;
    void* followData_ = nullptr;
};

}  // namespace wayland

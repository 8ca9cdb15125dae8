/*
 * Keeps a record of each wl_output the compositor announces and turns the finished ones into a
 * list of names, logical rectangles and scales. Global makes a Bound per output, and Describe adds
 * its xdg_output once the manager is known; the two may be announced in either order. The event
 * handlers write straight into the Bound, and a done event or the removal of a finished output
 * calls the follower, which can then read List.
 */
#include "wayland/Outputs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace wayland {

namespace {

constexpr uint32_t kOutputVersion = 4;     // its name
constexpr uint32_t kXdgOutputVersion = 3;  // its name, and wl_output's done for all
// Fractional scales come in 120ths (wp_fractional_scale_v1's unit): a mode over a logical size
// rounds to the scale the compositor was given.
constexpr double kScaleUnit = 120;

}  // namespace

// Listeners hold this record's address, so it lives on the heap, where growth of bound_ does not
// move it. `xdg` is declared after `output` and so is destroyed before it.
struct Outputs::Bound {
    Outputs* owner = nullptr;
    uint32_t global = 0;
    Owned<wl_output> output;
    Owned<zxdg_output_v1> xdg;
    std::string name, xdgName;
    int32_t transform = 0, modeWidth = 0, modeHeight = 0, factor = 1;
    int32_t x = 0, y = 0, width = 0, height = 0;  // xdg_output's logical place and size
    bool logical = false;
    bool done = false;
};

// Defined here because destroying bound_ needs Bound complete, and the header only declares it.
Outputs::Outputs() = default;
Outputs::~Outputs() = default;

bool Outputs::Global(wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    if (!std::strcmp(interface, zxdg_output_manager_v1_interface.name)) {
        if (manager_) return true;
        manager_.reset(static_cast<zxdg_output_manager_v1*>(wl_registry_bind(
            registry, name, &zxdg_output_manager_v1_interface, std::min(version, kXdgOutputVersion))));
        // Outputs announced before the manager get their xdg_output now; later ones get it as they
        // are bound.
        for (auto& bound : bound_) Describe(*bound);
        return true;
    }
    // False lets Connection::Global go on and try the interface as a seat.
    if (std::strcmp(interface, wl_output_interface.name)) return false;
    auto bound = std::make_unique<Bound>();
    bound->owner = this;
    bound->global = name;
    bound->output.reset(static_cast<wl_output*>(
        wl_registry_bind(registry, name, &wl_output_interface, std::min(version, kOutputVersion))));
    if (!bound->output) return true;
    // Each slot is filled, if only with an empty handler, because libwayland aborts on an event
    // whose slot is null.
    static constexpr wl_output_listener kOutput{&Outputs::Geometry, &Outputs::Mode, &Outputs::Done,
                                                &Outputs::Scale,    &Outputs::Name, &Outputs::Description};
    wl_output_add_listener(bound->output.get(), &kOutput, bound.get());
    if (manager_) Describe(*bound);
    bound_.push_back(std::move(bound));
    return true;
}

void Outputs::Describe(Bound& bound) {
    if (bound.xdg) return;
    bound.xdg.reset(zxdg_output_manager_v1_get_xdg_output(manager_.get(), bound.output.get()));
    static constexpr zxdg_output_v1_listener kXdg{&Outputs::LogicalPosition, &Outputs::LogicalSize,
                                                  &Outputs::XdgDone, &Outputs::XdgName,
                                                  &Outputs::XdgDescription};
    zxdg_output_v1_add_listener(bound.xdg.get(), &kXdg, &bound);
}

bool Outputs::GlobalRemove(uint32_t name) {
    const auto gone =
        std::find_if(bound_.begin(), bound_.end(), [name](const auto& b) { return b->global == name; });
    if (gone == bound_.end()) return false;
    // An output that was never done has not been in List(), so its going changes nothing for the
    // follower.
    const bool counted = (*gone)->done;
    // Destroys the proxy before the follower hears of it, so a wl_output pointer kept from an
    // earlier List() must not be used by then.
    bound_.erase(gone);
    if (counted) Changed();
    return true;
}

std::vector<Outputs::Output> Outputs::List() const {
    std::vector<Output> list;
    int nextLeft = 0;  // without logical places: side by side from the left
    for (const auto& b : bound_) {
        if (!b->done) continue;
        Output o;
        o.name = !b->name.empty() ? b->name : b->xdgName;
        o.output = b->output.get();
        const bool turned = b->transform % 2 == 1;  // 90 or 270 degrees, flipped or not
        // A mode is given unturned: 1920 by 1080 at 90 degrees counts as 1080 wide.
        const int modeWidth = turned ? b->modeHeight : b->modeWidth;
        const int modeHeight = turned ? b->modeWidth : b->modeHeight;
        if (b->logical && b->width > 0 && b->height > 0) {
            o.x = b->x;
            o.y = b->y;
            o.width = b->width;
            o.height = b->height;
            // Rounding to 120ths undoes the rounding of the logical size: 2560 device pixels at
            // scale 1.5 are 1707 logical ones, 120 * 2560 / 1707 is about 179.96, which rounds to
            // 180, and 180 / 120 gives 1.5 back.
            o.scale = modeWidth > 0 ? std::round(kScaleUnit * modeWidth / b->width) / kScaleUnit : b->factor;
        } else {
            const int factor = std::max(1, b->factor);
            o.x = nextLeft;
            o.width = modeWidth / factor;
            o.height = modeHeight / factor;
            o.scale = factor;
        }
        if (o.scale <= 0) o.scale = 1;
        // Without logical places, two 3840-wide outputs at factor 2 land at 0 and 1920. The
        // maximum keeps the next one to the right of all listed so far.
        nextLeft = std::max(nextLeft, o.x + o.width);
        list.push_back(std::move(o));
    }
    return list;
}

// -- the compositor's events -----------------------------------------------------------------------

void Outputs::Geometry(void* data, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                       const char*, int32_t transform) noexcept {
    static_cast<Bound*>(data)->transform = transform;
}

void Outputs::Mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) noexcept {
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    auto* b = static_cast<Bound*>(data);
    b->modeWidth = width;
    b->modeHeight = height;
}

void Outputs::Done(void* data, wl_output*) noexcept {
    auto* b = static_cast<Bound*>(data);
    // Stays set from the first done on, so a later change does not take the output out of List().
    b->done = true;
    b->owner->Changed();
}

void Outputs::Scale(void* data, wl_output*, int32_t factor) noexcept {
    static_cast<Bound*>(data)->factor = factor;
}

void Outputs::Name(void* data, wl_output*, const char* name) noexcept {
    static_cast<Bound*>(data)->name = name;
}

void Outputs::LogicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) noexcept {
    auto* b = static_cast<Bound*>(data);
    b->x = x;
    b->y = y;
    // Either logical event sets this, so List() checks the size too: a position alone leaves width
    // and height at 0, and the mode is used instead.
    b->logical = true;
}

void Outputs::LogicalSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) noexcept {
    auto* b = static_cast<Bound*>(data);
    b->width = width;
    b->height = height;
    b->logical = true;
}

void Outputs::XdgDone(void* data, zxdg_output_v1* xdg) noexcept {
    // From version 3 wl_output's done stands for both, and this one is not sent.
    if (zxdg_output_v1_get_version(xdg) >= 3) return;
    auto* b = static_cast<Bound*>(data);
    if (!b->done) return;  // wl_output's done is still to come, and tells then
    b->owner->Changed();
}

void Outputs::XdgName(void* data, zxdg_output_v1*, const char* name) noexcept {
    static_cast<Bound*>(data)->xdgName = name;
}

}  // namespace wayland

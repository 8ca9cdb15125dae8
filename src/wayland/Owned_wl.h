#pragma once
// One owner for each Wayland proxy, with the request that ends it (its destructor request, or the
// release of the seat's objects where the compositor has it).
#include "core/Owned.h"
#include "wayland/LayerShell.h"

namespace wayland {

// The generated destructors are static inline functions, which a template argument cannot name
// from a header: one overload each, defined once.
struct DestroyProxy {
    void operator()(wl_display* display) const noexcept;
    void operator()(wl_registry* registry) const noexcept;
    void operator()(wl_compositor* compositor) const noexcept;
    void operator()(wl_shm* shm) const noexcept;
    void operator()(wl_shm_pool* pool) const noexcept;
    void operator()(wl_buffer* buffer) const noexcept;
    void operator()(wl_surface* surface) const noexcept;
    void operator()(wl_region* region) const noexcept;
    void operator()(wl_callback* callback) const noexcept;
    void operator()(wl_seat* seat) const noexcept;
    void operator()(wl_pointer* pointer) const noexcept;
    void operator()(zwlr_layer_shell_v1* shell) const noexcept;
    void operator()(zwlr_layer_surface_v1* surface) const noexcept;
    void operator()(wl_output* output) const noexcept;
    void operator()(zxdg_output_manager_v1* manager) const noexcept;
    void operator()(zxdg_output_v1* output) const noexcept;
    void operator()(wp_viewporter* viewporter) const noexcept;
    void operator()(wp_viewport* viewport) const noexcept;
    void operator()(wp_fractional_scale_manager_v1* manager) const noexcept;
    void operator()(wp_fractional_scale_v1* scale) const noexcept;
};

// A proxy (or the display), destroyed once, never copied.
template <typename T>
using Owned = core::owned::Owned<T*, DestroyProxy>;

}  // namespace wayland

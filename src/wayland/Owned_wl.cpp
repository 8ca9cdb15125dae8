#include "wayland/Owned_wl.h"

namespace wayland {

void DestroyProxy::operator()(wl_display* display) const noexcept { wl_display_disconnect(display); }
void DestroyProxy::operator()(wl_registry* registry) const noexcept { wl_registry_destroy(registry); }
void DestroyProxy::operator()(wl_compositor* compositor) const noexcept { wl_compositor_destroy(compositor); }
void DestroyProxy::operator()(wl_shm* shm) const noexcept { wl_shm_destroy(shm); }
void DestroyProxy::operator()(wl_shm_pool* pool) const noexcept { wl_shm_pool_destroy(pool); }
void DestroyProxy::operator()(wl_buffer* buffer) const noexcept { wl_buffer_destroy(buffer); }
void DestroyProxy::operator()(wl_surface* surface) const noexcept { wl_surface_destroy(surface); }
void DestroyProxy::operator()(wl_region* region) const noexcept { wl_region_destroy(region); }
void DestroyProxy::operator()(wl_callback* callback) const noexcept { wl_callback_destroy(callback); }

// wl_seat and wl_pointer have a release request only from versions 5 and 3; before, the proxy alone goes.
void DestroyProxy::operator()(wl_seat* seat) const noexcept {
    if (wl_seat_get_version(seat) >= WL_SEAT_RELEASE_SINCE_VERSION)
        wl_seat_release(seat);
    else
        wl_seat_destroy(seat);
}
void DestroyProxy::operator()(wl_pointer* pointer) const noexcept {
    if (wl_pointer_get_version(pointer) >= WL_POINTER_RELEASE_SINCE_VERSION)
        wl_pointer_release(pointer);
    else
        wl_pointer_destroy(pointer);
}

void DestroyProxy::operator()(zwlr_layer_shell_v1* shell) const noexcept {
    zwlr_layer_shell_v1_destroy(shell);
}
void DestroyProxy::operator()(zwlr_layer_surface_v1* surface) const noexcept {
    zwlr_layer_surface_v1_destroy(surface);
}

// wl_output has its release request from version 3.
void DestroyProxy::operator()(wl_output* output) const noexcept {
    if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(output);
    else
        wl_output_destroy(output);
}
void DestroyProxy::operator()(zxdg_output_manager_v1* manager) const noexcept {
    zxdg_output_manager_v1_destroy(manager);
}
void DestroyProxy::operator()(zxdg_output_v1* output) const noexcept { zxdg_output_v1_destroy(output); }
void DestroyProxy::operator()(wp_viewporter* viewporter) const noexcept { wp_viewporter_destroy(viewporter); }
void DestroyProxy::operator()(wp_viewport* viewport) const noexcept { wp_viewport_destroy(viewport); }
void DestroyProxy::operator()(wp_fractional_scale_manager_v1* manager) const noexcept {
    wp_fractional_scale_manager_v1_destroy(manager);
}
void DestroyProxy::operator()(wp_fractional_scale_v1* scale) const noexcept {
    wp_fractional_scale_v1_destroy(scale);
}

}  // namespace wayland

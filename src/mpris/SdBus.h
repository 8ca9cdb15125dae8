#pragma once
// The part of sd-bus the remote and the notifier use, loaded from libsystemd when first used rather
// than when the bar starts: libsystemd and the libraries it pulls in cost a bar that is never
// pressed a sixth of its start-up time and a quarter of its private memory.
#include <systemd/sd-bus.h>

#include "core/Owned.h"

namespace mpris {

#define BRIVEL_SD_BUS_FUNCTIONS(F)     \
    F(sd_bus_open_user)                \
    F(sd_bus_close_unref)              \
    F(sd_bus_set_exit_on_disconnect)   \
    F(sd_bus_add_match_async)          \
    F(sd_bus_call_async)               \
    F(sd_bus_get_fd)                   \
    F(sd_bus_get_events)               \
    F(sd_bus_get_timeout)              \
    F(sd_bus_process)                  \
    F(sd_bus_is_open)                  \
    F(sd_bus_message_new_method_call)  \
    F(sd_bus_message_unref)            \
    F(sd_bus_message_set_auto_start)   \
    F(sd_bus_message_append_basic)     \
    F(sd_bus_message_append)           \
    F(sd_bus_message_get_cookie)       \
    F(sd_bus_message_get_reply_cookie) \
    F(sd_bus_message_get_sender)       \
    F(sd_bus_message_is_method_error)  \
    F(sd_bus_message_enter_container)  \
    F(sd_bus_message_exit_container)   \
    F(sd_bus_message_read_basic)       \
    F(sd_bus_message_read)             \
    F(sd_bus_message_skip)

struct SdBus {
#define BRIVEL_SD_BUS_POINTER(name) decltype(&::name) name;
    BRIVEL_SD_BUS_FUNCTIONS(BRIVEL_SD_BUS_POINTER)
#undef BRIVEL_SD_BUS_POINTER
};

// The library's soname: loaded by that name, as the linker would have.
inline constexpr const char* kSdBusLibrary = "libsystemd.so.0";

// Loads the library on the first call and keeps it for the process's life; nullptr when it cannot be
// loaded or lacks a function (said once on stderr: the buttons then do nothing, and no report goes
// to the desktop).
const SdBus* LoadSdBus() noexcept;

// The owners of what sd-bus hands out, for code that has loaded it.
struct MessageUnref {
    void operator()(sd_bus_message* m) const noexcept { LoadSdBus()->sd_bus_message_unref(m); }
};
using Message = core::owned::Owned<sd_bus_message*, MessageUnref>;

// No flush on the way out: the bus may be stuck, and quitting must not wait for it.
struct BusClose {
    void operator()(sd_bus* bus) const noexcept { LoadSdBus()->sd_bus_close_unref(bus); }
};
using Bus = core::owned::Owned<sd_bus*, BusClose>;

}  // namespace mpris

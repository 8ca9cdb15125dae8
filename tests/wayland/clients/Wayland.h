// What the tests' own Wayland clients share: one owner per proxy, and the display they connect to.
#pragma once

#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>

#include "core/Owned.h"

namespace testwl {

template <typename T, void (*Destroy)(T*)>
struct Deleter {
    void operator()(T* proxy) const noexcept { Destroy(proxy); }
};

// A proxy and its destructor request: destroyed once, never copied.
template <typename T, void (*Destroy)(T*)>
using Owned = core::owned::Owned<T*, Deleter<T, Destroy>>;

using Display = Owned<wl_display, wl_display_disconnect>;
using Registry = Owned<wl_registry, wl_registry_destroy>;

// The clients are test tools: any failure ends them at once with a line on stderr, which the
// harness shows.
[[noreturn]] inline void Die(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(2);
}

inline Display Connect() {
    Display display{wl_display_connect(nullptr)};
    if (!display) Die("cannot connect to the Wayland display");
    return display;
}

inline void Roundtrip(wl_display* display) {
    if (wl_display_roundtrip(display) < 0) Die("the Wayland connection broke");
}

}  // namespace testwl

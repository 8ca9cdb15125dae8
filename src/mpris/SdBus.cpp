#include "mpris/SdBus.h"

#include <dlfcn.h>

#include <cstdio>

namespace mpris {

namespace {

// What a bar without sd-bus goes without.
constexpr const char* kWithout = "the buttons do nothing, nor are reports sent to the desktop";

const SdBus* Load() noexcept {
    void* library = dlopen(kSdBusLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "brivel: cannot load %s (%s); %s.\n", kSdBusLibrary, dlerror(), kWithout);
        return nullptr;
    }
    static SdBus functions;
    bool complete = true;
#define BRIVEL_SD_BUS_LOOKUP(name)                                                           \
    functions.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));             \
    if (!functions.name) {                                                                   \
        std::fprintf(stderr, "brivel: %s has no %s; %s.\n", kSdBusLibrary, #name, kWithout); \
        complete = false;                                                                    \
    }
    BRIVEL_SD_BUS_FUNCTIONS(BRIVEL_SD_BUS_LOOKUP)
#undef BRIVEL_SD_BUS_LOOKUP
    if (complete) return &functions;
    dlclose(library);
    return nullptr;
}

}  // namespace

const SdBus* LoadSdBus() noexcept {
    static const SdBus* const loaded = Load();  // once, whatever came of it
    return loaded;
}

}  // namespace mpris

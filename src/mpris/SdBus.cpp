#include "mpris/SdBus.h"

#include <dlfcn.h>

#include <cstdio>

namespace mpris {

namespace {

const SdBus* Load() noexcept {
    void* library = dlopen(kSdBusLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "brivel: cannot load %s (%s); the buttons do nothing.\n", kSdBusLibrary,
                     dlerror());
        return nullptr;
    }
    static SdBus functions;
    bool complete = true;
#define BRIVEL_SD_BUS_LOOKUP(name)                                                                     \
    functions.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));                       \
    if (!functions.name) {                                                                             \
        std::fprintf(stderr, "brivel: %s has no %s; the buttons do nothing.\n", kSdBusLibrary, #name); \
        complete = false;                                                                              \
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

// One owner for each handle the bench's Wayland clients hold, all the bar's own (src/core/Owned.h):
// a proxy (its release is the protocol's destructor request), a file descriptor, a mapping.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "core/Owned.h"

namespace bench {

// Each program here is one file, so a protocol's static inline destructor can be named directly.
template <auto Destroy>
struct Release {
    template <typename T>
    void operator()(T* p) const noexcept {
        Destroy(p);
    }
};
template <typename T, auto Destroy>
using Owned = core::owned::Owned<T*, Release<Destroy>>;

struct CloseFd {
    void operator()(int fd) const noexcept { close(fd); }
};
using Fd = core::owned::Owned<int, CloseFd, -1>;

struct Unmap {
    std::size_t size;
    void operator()(void* at) const noexcept { munmap(at, size); }
};
// An mmap result and its size; MAP_FAILED holds nothing.
class Mapping : public core::owned::Owned<void*, Unmap> {
public:
    Mapping(void* at, std::size_t size) noexcept : Owned(Unmap{size}, at == MAP_FAILED ? nullptr : at) {}
    [[nodiscard]] bool ok() const noexcept { return get() != nullptr; }
    [[nodiscard]] std::uint32_t* pixels() const noexcept { return static_cast<std::uint32_t*>(get()); }
};

}  // namespace bench

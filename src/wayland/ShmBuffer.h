#pragma once
// A picture the compositor reads: ARGB8888 pixels (premultiplied, as wl_shm takes them) in shared
// memory of its own (memfd), and the wl_buffer over them. The descriptor and the pool are needed
// only to make the buffer; the mapping and the buffer are kept, each with its one owner.
//
// The compositor holds the buffer from the commit that shows it until it sends release: until then
// nobody writes into it (Busy()).
#include <cstddef>
#include <cstdint>

#include "core/Owned.h"
#include "wayland/Owned_wl.h"

namespace wayland {

// A shared mapping, unmapped when it goes: Mapping(address, size).
struct Unmap {
    std::size_t size = 0;
    Unmap(std::size_t bytes = 0) noexcept : size(bytes) {}  // NOLINT: implicit, for (address, size)
    void operator()(void* address) const noexcept;
};
using Mapping = core::owned::Owned<void*, Unmap>;

class ShmBuffer {
public:
    // Fatal when the memory or the buffer cannot be had.
    ShmBuffer(wl_shm* shm, int width, int height);
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    [[nodiscard]] int Width() const noexcept { return width_; }
    [[nodiscard]] int Height() const noexcept { return height_; }
    [[nodiscard]] std::uint32_t* Pixels() const noexcept {
        return static_cast<std::uint32_t*>(mapping_.get());
    }
    [[nodiscard]] wl_buffer* Buffer() const noexcept { return buffer_.get(); }

    // Attached and committed: the compositor has it until it says otherwise.
    void Attached() noexcept { busy_ = true; }
    [[nodiscard]] bool Busy() const noexcept { return busy_; }

private:
    static void Released(void* data, wl_buffer*) noexcept { static_cast<ShmBuffer*>(data)->busy_ = false; }

    int width_, height_;
    Mapping mapping_;
    Owned<wl_buffer> buffer_;  // after the mapping: the buffer goes before its memory
    bool busy_ = false;
};

}  // namespace wayland

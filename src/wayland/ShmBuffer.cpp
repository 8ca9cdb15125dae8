#include "wayland/ShmBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "posix/Fatal.h"
#include "posix/OwnedFd.h"

namespace wayland {

namespace {

[[noreturn]] void Fail(const char* what) {
    throw posix::Fatal(std::string("Cannot make the bar's picture: ") + what + ": " + std::strerror(errno) +
                       ".");
}

}  // namespace

void Unmap::operator()(void* address) const noexcept { munmap(address, size); }

ShmBuffer::ShmBuffer(wl_shm* shm, int width, int height) : width_(width), height_(height) {
    const int stride = width * 4;
    const std::size_t size = static_cast<std::size_t>(stride) * height;
    if (width <= 0 || height <= 0 || size > INT32_MAX) {
        errno = EINVAL;
        Fail("its size");
    }
    const posix::OwnedFd fd(memfd_create("brivel", MFD_CLOEXEC));
    if (fd.get() < 0) Fail("memfd_create");
    if (ftruncate(fd.get(), static_cast<off_t>(size)) < 0) Fail("ftruncate");
    void* address = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
    if (address == MAP_FAILED) Fail("mmap");
    mapping_ = Mapping(address, size);
    // The buffer keeps what it needs of the pool on the compositor's side: the pool and the
    // descriptor go at once.
    const Owned<wl_shm_pool> pool(wl_shm_create_pool(shm, fd.get(), static_cast<int32_t>(size)));
    buffer_.reset(wl_shm_pool_create_buffer(pool.get(), 0, width, height, stride, WL_SHM_FORMAT_ARGB8888));
    static constexpr wl_buffer_listener kListener{&ShmBuffer::Released};
    wl_buffer_add_listener(buffer_.get(), &kListener, this);
}

}  // namespace wayland

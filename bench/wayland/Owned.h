// One owner for each handle the bench's Wayland clients hold: a proxy (its deleter is the protocol's
// destructor request), a file descriptor, a mapping.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace bench {

template <auto Destroy>
struct Release {
    template <typename T>
    void operator()(T* p) const noexcept {
        Destroy(p);
    }
};
template <typename T, auto Destroy>
using Owned = std::unique_ptr<T, Release<Destroy>>;

class Fd {
public:
    explicit Fd(int fd) noexcept : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) close(fd_);
    }
    [[nodiscard]] int get() const noexcept { return fd_; }

private:
    int fd_;
};

class Mapping {
public:
    Mapping(void* at, std::size_t size) noexcept : at_(at), size_(size) {}
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    ~Mapping() {
        if (at_ != MAP_FAILED) munmap(at_, size_);
    }
    [[nodiscard]] bool ok() const noexcept { return at_ != MAP_FAILED; }
    [[nodiscard]] std::uint32_t* pixels() const noexcept { return static_cast<std::uint32_t*>(at_); }

private:
    void* at_;
    std::size_t size_;
};

}  // namespace bench

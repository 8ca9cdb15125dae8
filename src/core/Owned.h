#pragma once
// One owner for a handle of any kind, with the release that ends it: every platform's owners are
// this with a release of their own, one line each (x11/Owned_x11.h, forms/Owned_win.h ...).
//
//     struct CloseFd { void operator()(int fd) const noexcept { close(fd); } };
//     using OwnedFd = owned::Owned<int, CloseFd, -1>;  // -1: no descriptor
//
// The release is a function object called once with the handle, never with kNone. It may hold what
// the release needs besides (the X display a pixmap belongs to): it is then given with the handle,
// in either order, and moves with it. One that holds nothing costs nothing: the owner is then the
// size of the handle, and its calls inline to what a hand-written owner would do.
#include <type_traits>
#include <utility>

namespace core::owned {

template <typename Handle, typename Release, Handle kNone = Handle{}>
class Owned {
public:
    Owned() noexcept = default;
    explicit Owned(Handle handle) noexcept : held_(Release(), handle) {}
    Owned(Handle handle, Release release) noexcept : held_(std::move(release), handle) {}
    Owned(Release release, Handle handle) noexcept : held_(std::move(release), handle) {}
    ~Owned() { reset(); }

    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Owned(Owned&& other) noexcept : held_(std::move(other.Releaser()), other.release()) {}
    Owned& operator=(Owned&& other) noexcept {
        if (this != &other) {
            reset(other.release());
            Releaser() = std::move(other.Releaser());
        }
        return *this;
    }

    [[nodiscard]] Handle get() const noexcept { return held_.handle; }
    // For handles that are pointers to what they own.
    template <typename H = Handle, typename = std::enable_if_t<std::is_pointer_v<H>>>
    H operator->() const noexcept {
        return held_.handle;
    }
    explicit operator bool() const noexcept { return held_.handle != kNone; }

    // Releases the handle held (if any) and holds `handle` in its place.
    void reset(Handle handle = kNone) noexcept {
        const Handle old = std::exchange(held_.handle, handle);
        if (old != kNone) Releaser()(old);
    }
    // Lets go of the handle without releasing it: the caller's now.
    [[nodiscard]] Handle release() noexcept { return std::exchange(held_.handle, kNone); }

private:
    Release& Releaser() noexcept { return held_; }

    // The release as a base, so that one holding nothing takes no room.
    struct Held : Release {
        Held() noexcept : Release() {}  // a release holding a context holds none yet
        Held(Release&& release, Handle h) noexcept : Release(std::move(release)), handle(h) {}
        Handle handle = kNone;
    };
    Held held_;
};

}  // namespace core::owned

#pragma once
// Owners for Win32 handles and GDI objects: one owner each, copying deleted, the matching release.
#include <windows.h>

#include <utility>

namespace forms {

template <typename T, typename Traits>
class Owned {
public:
    Owned() noexcept = default;
    explicit Owned(T handle) noexcept : handle_(handle) {}
    ~Owned() { reset(); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Owned(Owned&& other) noexcept : handle_(std::exchange(other.handle_, T{})) {}
    Owned& operator=(Owned&& other) noexcept {
        if (this != &other) reset(std::exchange(other.handle_, T{}));
        return *this;
    }

    [[nodiscard]] T get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != T{}; }
    void reset(T handle = T{}) noexcept {
        if (handle_ != T{}) Traits::Release(handle_);
        handle_ = handle;
    }

private:
    T handle_{};
};

struct GdiObjectRelease {
    static void Release(HGDIOBJ object) noexcept { DeleteObject(object); }
};
struct MemoryDcRelease {
    static void Release(HDC dc) noexcept { DeleteDC(dc); }
};
struct KernelHandleRelease {
    static void Release(HANDLE handle) noexcept { CloseHandle(handle); }
};

struct ComRelease {
    template <typename Interface>
    static void Release(Interface* object) noexcept {
        object->Release();
    }
};

using OwnedBitmap = Owned<HBITMAP, GdiObjectRelease>;
using OwnedBrush = Owned<HBRUSH, GdiObjectRelease>;
using OwnedMemoryDc = Owned<HDC, MemoryDcRelease>;  // from CreateCompatibleDC only
using OwnedHandle = Owned<HANDLE, KernelHandleRelease>;
template <typename Interface>
using OwnedCom = Owned<Interface*, ComRelease>;  // one reference to a COM object

// GetDC's counterpart is ReleaseDC, not DeleteDC: a type of its own.
class WindowDc {
public:
    explicit WindowDc(HWND window) noexcept : window_(window), dc_(GetDC(window)) {}
    ~WindowDc() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    [[nodiscard]] HDC get() const noexcept { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// SelectObject undone when the scope ends, so no DC is deleted with our object still in it.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) noexcept : dc_(dc), previous_(SelectObject(dc, object)) {}
    ~SelectedObject() { SelectObject(dc_, previous_); }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

class PaintScope {
public:
    explicit PaintScope(HWND window) noexcept : window_(window) { BeginPaint(window_, &paint_); }
    ~PaintScope() { EndPaint(window_, &paint_); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    [[nodiscard]] HDC dc() const noexcept { return paint_.hdc; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
};

}  // namespace forms

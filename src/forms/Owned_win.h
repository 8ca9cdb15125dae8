#pragma once
// Owners for Win32 handles and GDI objects (core/Owned.h), each with its matching release; and the
// scopes that undo a selection or end a paint.
#include <windows.h>

#include "core/Owned.h"

namespace forms {

struct DeleteGdiObject {
    void operator()(HGDIOBJ object) const noexcept { DeleteObject(object); }
};
struct DeleteMemoryDc {
    void operator()(HDC dc) const noexcept { DeleteDC(dc); }
};
struct CloseKernelHandle {
    void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};
struct FreeModule {
    void operator()(HMODULE module) const noexcept { FreeLibrary(module); }
};
struct ComRelease {
    template <typename Interface>
    void operator()(Interface* object) const noexcept {
        object->Release();
    }
};

using OwnedBitmap = core::owned::Owned<HBITMAP, DeleteGdiObject>;
using OwnedBrush = core::owned::Owned<HBRUSH, DeleteGdiObject>;
using OwnedMemoryDc = core::owned::Owned<HDC, DeleteMemoryDc>;  // from CreateCompatibleDC only
using OwnedHandle = core::owned::Owned<HANDLE, CloseKernelHandle>;
using OwnedModule = core::owned::Owned<HMODULE, FreeModule>;  // from LoadLibrary
template <typename Interface>
using OwnedCom = core::owned::Owned<Interface*, ComRelease>;  // one reference to a COM object

// GetDC's counterpart is ReleaseDC, not DeleteDC, and it needs the window: a type of its own.
struct ReleaseWindowDc {
    HWND window;
    void operator()(HDC dc) const noexcept { ReleaseDC(window, dc); }
};
class WindowDc : public core::owned::Owned<HDC, ReleaseWindowDc> {
public:
    explicit WindowDc(HWND window) noexcept : Owned(ReleaseWindowDc{window}, GetDC(window)) {}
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

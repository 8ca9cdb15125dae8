#pragma once
// Our small forms layer: the services the bar's modules expect from a forms runtime. Geometry is
// kept in twips, single precision, as the modules see it; pixels exist only inside this layer.
#include <windows.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "core/Compose.h"
#include "core/Numbers.h"
#include "core/PictureFile.h"
#include "forms/Owned_win.h"

namespace forms {

namespace App {
// The program's name, also the caption of every message box it shows.
constexpr const char* kTitle = "brivel";
// Folder of the executable, without a trailing backslash unless it is a drive root ("C:\").
[[nodiscard]] std::string Path();
// False keeps every window made from then on out of the task list and the taskbar.
void TaskVisible(bool visible) noexcept;
[[nodiscard]] bool TaskVisible() noexcept;
}  // namespace App

namespace Screen {
[[nodiscard]] double TwipsPerPixelX() noexcept;
[[nodiscard]] double TwipsPerPixelY() noexcept;
}  // namespace Screen

// A modal message box that belongs to no window; returns the button pressed.
int MsgBox(const std::string& prompt, UINT style, const std::string& title = App::kTitle);

// String to number with the user's locale and OLE Automation's rules ("1.5", " 12 ", "1e3", "&H10").
using core::numbers::Conversion;
using core::numbers::Number;
[[nodiscard]] Number CDbl(const std::string& text) noexcept;

// The value of key in section of the INI file `file`, cut to 254 characters; "1" when the file,
// section or key is missing.
[[nodiscard]] std::string ReadProfileString(const std::string& file, const std::string& section,
                                            const std::string& key);

// Runs the window messages until the program ends; a fatal error raised in an event is
// rethrown here, so it is reported like one raised during start-up. Between messages it also waits
// on the kernel objects of the LoopWaits there are.
int RunMessageLoop();

// A kernel object the message loop waits on beside the window messages, and what it does once the
// object is signalled: between messages, never inside one. It waits from its making until Stop or
// its end. A handler may make and end other waits, never end its own (Stop it instead); it must
// leave its object unsignalled, or stop, so that the loop does not come straight back to it.
class LoopWait {
public:
    LoopWait(HANDLE object, std::function<void()> signalled);
    ~LoopWait();
    LoopWait(const LoopWait&) = delete;
    LoopWait& operator=(const LoopWait&) = delete;
    // The loop no longer waits on the object.
    void Stop() noexcept;

    // For the loop.
    [[nodiscard]] HANDLE Object() const noexcept { return object_; }
    void Signalled() { signalled_(); }

private:
    HANDLE object_;
    std::function<void()> signalled_;
    bool waiting_ = true;
};

// At most `mostBytes` of the file at `path`, or why not: the core::picture::Reader of every Windows
// program of ours, so the bar and the skin tool read a picture's file alike.
[[nodiscard]] core::picture::FileBytes ReadFile(const std::string& path, std::uint64_t mostBytes);

// The core's pixels of a bitmap file, or of the PNG beside it when there is none (core::picture::Load,
// with DecodePng); RuntimeError with the core's report
// ("File not found: <path>", "Invalid picture: <path>: …").
[[nodiscard]] core::composer::Pixels LoadPixels(const std::string& path);

// A bitmap read from a file: the core's pixels (core::picture::Load), in a 32-bit DIB section of their
// own, so every shell draws the same pixels from the same file.
class Picture {
public:
    Picture() = default;
    // RuntimeError with the core's report ("File not found: <path>", "Invalid picture: <path>: …").
    static Picture Load(const std::string& path);
    // The same from pixels already loaded from `path` (named in a report).
    static Picture FromPixels(const core::composer::Pixels& pixels, const std::string& path);
    [[nodiscard]] HBITMAP Handle() const noexcept { return bitmap_.get(); }
    [[nodiscard]] int WidthPx() const noexcept { return width_; }
    [[nodiscard]] int HeightPx() const noexcept { return height_; }
    void Draw(HDC target, int x = 0, int y = 0) const noexcept;  // unscaled

private:
    OwnedBitmap bitmap_;
    int width_ = 0;
    int height_ = 0;
};

// A window bound to its C++ object from WM_NCCREATE on.
class Window {
public:
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    virtual ~Window();
    [[nodiscard]] HWND hWnd() const noexcept { return hwnd_; }

protected:
    Window() = default;
    void Create(const char* className, UINT classStyle, DWORD exStyle, DWORD style, const char* caption,
                HWND parent);
    void Destroy() noexcept;
    // Handlers may throw a fatal error; it is carried out to the message loop.
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam) noexcept;

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
    HWND hwnd_ = nullptr;
};

// A position and size in twips, single precision, as controls carry them.
class TwipsRect {
public:
    [[nodiscard]] float Left() const noexcept { return left_; }
    [[nodiscard]] float Top() const noexcept { return top_; }
    [[nodiscard]] float Width() const noexcept { return width_; }
    [[nodiscard]] float Height() const noexcept { return height_; }
    // The one place where twips become pixels.
    [[nodiscard]] RECT Pixels() const noexcept;

protected:
    float left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

// A window with a position and size in twips.
class Control : public Window, public TwipsRect {
public:
    using TwipsRect::Height;
    using TwipsRect::Left;
    using TwipsRect::Top;
    using TwipsRect::Width;
    void Left(float value) noexcept;
    void Top(float value) noexcept;
    void Width(float value) noexcept;
    void Height(float value) noexcept;
    // All four at once: one move of the window.
    void Bounds(float left, float top, float width, float height) noexcept;
    void Visible(bool visible) noexcept;

protected:
    void Place() noexcept;
    // Where the window goes, in its parent's pixels: its twips in pixels, unless a window placed by
    // other rules (a monitor's origin and scale) says otherwise.
    [[nodiscard]] virtual RECT Placement() const noexcept { return Pixels(); }

private:
    RECT placed_{};  // as last given to the window
};

class Image;

// A window that shows windowless images and hands them the mouse: as a forms runtime's image
// control, an image costs no window of its own.
class Container : public Control {
public:
    void Add(Image& image) { images_.push_back(&image); }
    void Redraw() noexcept;
    // One of its images has been pressed and not yet released.
    [[nodiscard]] bool Pressing() const noexcept { return pressed_ != nullptr; }

protected:
    // The images in the order they were added, the last on top.
    void PaintImages(HDC dc) const noexcept;
    [[nodiscard]] bool ImagesCover(const RECT& area) const noexcept;
    // The image a press at `at` (this window's pixels) goes to: the topmost visible one of ours
    // there. A container that draws the images of others (a per-pixel alpha form draws its
    // children's) says which of those it is.
    [[nodiscard]] virtual Image* ImageAt(POINT at) noexcept;
    // Whether a second press at lParam's point that the system calls a double-click is a press of
    // an image instead: it is on one, or the press before it was.
    [[nodiscard]] bool PressOfImage(LPARAM lParam) noexcept;
    // Mouse presses and releases on images; everything else goes to the default handling.
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::vector<Image*> images_;
    Image* pressed_ = nullptr;  // takes every release until all buttons are up
    bool lastPressOnImage_ = false;
};

// Borderless top-level window with a background picture drawn at its top-left corner.
class Form : public Container {
public:
    void Picture(forms::Picture picture) noexcept;
    // Its picture, which it no longer shows.
    [[nodiscard]] forms::Picture TakePicture() noexcept;
    void Show() noexcept;
    // Destroys the window and ends the message loop.
    void Unload() noexcept;

    // Per-pixel alpha instead of the background picture and the colour key: the window shows
    // width x height premultiplied pixels (0xAARRGGBB, top row first) that the caller writes into
    // AlphaPixels and hands over with UpdateAlpha; alpha 0 is see-through and click-through. Child
    // windows are not drawn on such a window. RuntimeError when the system has no bitmap for it.
    void AlphaPicture(int width, int height);
    [[nodiscard]] bool Alpha() const noexcept { return alphaBits_ != nullptr; }
    [[nodiscard]] std::uint32_t* AlphaPixels() noexcept { return alphaBits_; }
    void UpdateAlpha() noexcept;
    // Shows the per-pixel alpha picture `other` has made, which it no longer has.
    void TakeAlphaPicture(Form& other) noexcept;
    // Back from per-pixel alpha to a plain layered window, which a colour key can be given again.
    void DropAlphaPicture() noexcept;

protected:
    explicit Form(const char* caption);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    forms::Picture picture_;
    bool unloading_ = false;
    OwnedBitmap alphaBitmap_;
    std::uint32_t* alphaBits_ = nullptr;  // inside alphaBitmap_
    SIZE alphaSize_{};
};

// Borderless container that clips what it holds.
class PictureBox : public Container {
public:
    explicit PictureBox(Window& parent);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// Mouse buttons and shift keys as a forms runtime numbers them.
enum MouseButton : int { kLeftButton = 1, kRightButton = 2, kMiddleButton = 4 };
enum ShiftKey : int { kShiftKey = 1, kCtrlKey = 2 };

class MouseEvents {
public:
    virtual void Image_MouseDown(Image& image, int button, int shift, float x, float y) = 0;
    virtual void Image_MouseUp(Image& image, int button, int shift, float x, float y) = 0;
    // The mouse was taken away while `image` was pressed: no release will come.
    virtual void Image_CaptureLost(Image& image) = 0;

protected:
    ~MouseEvents() = default;
};

// Shows a picture inside its container and takes the picture's size. The release of a press
// always comes back to the image that took the press, wherever the pointer is by then.
class Image : public TwipsRect {
public:
    Image(Container& container, bool visible, MouseEvents* events = nullptr);
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    using TwipsRect::Left;
    using TwipsRect::Top;
    void Left(float value) noexcept;
    void Top(float value) noexcept;
    void Picture(forms::Picture picture) noexcept;
    // Its picture, which it no longer shows.
    [[nodiscard]] forms::Picture TakePicture() noexcept;
    [[nodiscard]] bool Visible() const noexcept { return visible_; }

    // For the container: drawing the image where it is.
    void Draw(HDC dc) const noexcept;
    [[nodiscard]] const Container& Owner() const noexcept { return container_; }
    [[nodiscard]] MouseEvents* Events() const noexcept { return events_; }

private:
    Container& container_;
    forms::Picture picture_;
    MouseEvents* events_;
    bool visible_;
};

// A window timer. Enabling a running timer leaves its schedule alone.
class Timer {
public:
    Timer(const Window& owner, UINT_PTR id, UINT intervalMs) noexcept
        : owner_(owner), id_(id), interval_(intervalMs) {}
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    [[nodiscard]] bool Enabled() const noexcept { return enabled_; }
    void Enabled(bool enabled) noexcept;
    [[nodiscard]] UINT_PTR Id() const noexcept { return id_; }
    // The interval of the next enabling.
    void Interval(UINT intervalMs) noexcept { interval_ = intervalMs; }

private:
    const Window& owner_;
    UINT_PTR id_;
    UINT interval_;
    bool enabled_ = false;
};

}  // namespace forms

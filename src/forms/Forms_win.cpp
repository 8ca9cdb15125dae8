#include "forms/Forms_win.h"

#include <oleauto.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/Compose.h"
#include "core/PictureFile.h"
#include "core/Twips.h"
#include "forms/PngDecode_win.h"
#include "forms/ReadOpened_win.h"
#include "forms/RuntimeError.h"

namespace forms {

namespace {

bool g_taskVisible = true;
std::exception_ptr g_pendingError;

// The waits of the message loop, and their objects in the same order, as the wait takes them.
std::vector<LoopWait*> g_waits;
std::vector<HANDLE> g_waitObjects;

void CollectWaitObjects() noexcept {
    g_waitObjects.clear();
    for (const LoopWait* wait : g_waits) g_waitObjects.push_back(wait->Object());
}

// The window that received the last message and its object: timer ticks all go to one window,
// so the lookup in the window's data is done once, not on every tick.
HWND g_lastWindow = nullptr;
Window* g_lastObject = nullptr;

struct Dpi {
    int x;
    int y;
};

Dpi ScreenDpi() noexcept {
    static const Dpi dpi = [] {
        WindowDc screen(nullptr);
        return Dpi{GetDeviceCaps(screen.get(), LOGPIXELSX), GetDeviceCaps(screen.get(), LOGPIXELSY)};
    }();
    return dpi;
}

void RegisterOnce(const char* className, UINT classStyle, WNDPROC procedure) {
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof existing;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    if (GetClassInfoExA(instance, className, &existing)) return;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = classStyle;
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hIcon = static_cast<HICON>(
        LoadImageA(instance, MAKEINTRESOURCEA(1), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    wc.hIconSm = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(1), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                               LR_SHARED));
    wc.lpszClassName = className;
    if (!RegisterClassExA(&wc)) throw RuntimeError(std::string("Cannot register window class ") + className);
}

// The shift keys that come with the mouse message: asking the system for Alt as well would cost a
// call on every press and release, for a state no handler of ours reads.
int ShiftState(WPARAM keys) noexcept {
    int shift = 0;
    if (keys & MK_SHIFT) shift |= kShiftKey;
    if (keys & MK_CONTROL) shift |= kCtrlKey;
    return shift;
}

}  // namespace

// ---- App, Screen, message box, numbers -------------------------------------------------------

std::string App::Path() {
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) throw RuntimeError("Cannot find the program's folder.");
        if (length < buffer.size()) {
            std::string path(buffer.data(), length);
            path.erase(path.find_last_of('\\') + 1);
            // A root keeps its backslash ("C:\"); any other folder loses it.
            if (path.size() > 1 && path.back() == '\\' && path[path.size() - 2] != ':') path.pop_back();
            return path;
        }
        buffer.resize(buffer.size() * 2);
    }
}

void App::TaskVisible(bool visible) noexcept { g_taskVisible = visible; }
bool App::TaskVisible() noexcept { return g_taskVisible; }

double Screen::TwipsPerPixelX() noexcept { return core::twips::PerPixel(ScreenDpi().x); }
double Screen::TwipsPerPixelY() noexcept { return core::twips::PerPixel(ScreenDpi().y); }

int MsgBox(const std::string& prompt, UINT style, const std::string& title) {
    return MessageBoxA(nullptr, prompt.c_str(), title.c_str(), style);
}

Number CDbl(const std::string& text) noexcept {
    // A vector, not a std::wstring: nothing else needs the wide string code in the program.
    std::vector<wchar_t> wide(text.size() + 1, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        static_cast<int>(wide.size()) - 1);
    double value = 0;
    const HRESULT result = VarR8FromStr(wide.data(), LOCALE_USER_DEFAULT, 0, &value);
    if (result == S_OK) return {Conversion::Ok, value};
    if (result == DISP_E_OVERFLOW) return {Conversion::Overflow, 0};
    return {Conversion::TypeMismatch, 0};
}

std::string ReadProfileString(const std::string& file, const std::string& section, const std::string& key) {
    constexpr DWORD kSize = 255;  // values come back cut to 254 characters
    std::string buffer(kSize, ' ');
    const DWORD length =
        GetPrivateProfileStringA(section.c_str(), key.c_str(), "1", buffer.data(), kSize, file.c_str());
    buffer.resize(length);
    return buffer;
}

namespace {

// Dispatches the messages that are there without waiting; false once the program is to end.
bool DispatchWaiting(MSG& message) {
    while (!g_pendingError && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) return false;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return true;
}

}  // namespace

int RunMessageLoop() {
    MSG message{};
    for (;;) {
        if (g_pendingError) std::rethrow_exception(std::exchange(g_pendingError, nullptr));
        if (!g_waits.empty()) {
            // One wait, then one GetMessage per message: under Wine that costs what GetMessage alone
            // does (a peek, a wait, a peek), while emptying the queue with PeekMessage would cost one
            // server call more on every poll tick (its last, empty peek leaves the queue's wake mask
            // for the wait to set again). After a sent message alone, GetMessage waits for the next
            // posted one before the objects are looked at again: in the bar, the poll's next tick.
            const DWORD count = static_cast<DWORD>(g_waitObjects.size());
            const DWORD woke = MsgWaitForMultipleObjectsEx(count, g_waitObjects.data(), INFINITE, QS_ALLINPUT,
                                                           MWMO_INPUTAVAILABLE);
            if (woke - WAIT_OBJECT_0 < count) {
                g_waits[woke - WAIT_OBJECT_0]->Signalled();
                // The messages that came meanwhile go first, so that objects signalled again and
                // again (a folder written to all the time) never keep the windows waiting.
                if (!DispatchWaiting(message)) break;
                continue;
            }
        }
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0 || got == -1) break;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    if (g_pendingError) std::rethrow_exception(std::exchange(g_pendingError, nullptr));
    return static_cast<int>(message.wParam);
}

LoopWait::LoopWait(HANDLE object, std::function<void()> signalled)
    : object_(object), signalled_(std::move(signalled)) {
    g_waitObjects.reserve(g_waits.size() + 1);  // what may fail, before anything changes
    g_waits.push_back(this);
    CollectWaitObjects();
}

LoopWait::~LoopWait() { Stop(); }

void LoopWait::Stop() noexcept {
    if (!std::exchange(waiting_, false)) return;
    g_waits.erase(std::find(g_waits.begin(), g_waits.end(), this));
    CollectWaitObjects();  // fewer than before: no allocation
}

// ---- Picture ---------------------------------------------------------------------------------

core::picture::FileBytes ReadFile(const std::string& path, std::uint64_t mostBytes) {
    using Outcome = core::picture::FileBytes::Outcome;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return {Outcome::NotFound, {}};
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return {Outcome::Folder, {}};
    return ReadOpened(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr),
                      mostBytes);
}

core::composer::Pixels LoadPixels(const std::string& path) {
    core::picture::Loaded loaded = core::picture::Load(path, &forms::ReadFile, &forms::DecodePng);
    if (!loaded.pixels) throw RuntimeError(loaded.report);
    return std::move(*loaded.pixels);
}

Picture Picture::Load(const std::string& path) { return FromPixels(LoadPixels(path), path); }

Picture Picture::FromPixels(const core::composer::Pixels& pixels, const std::string& path) {
    // 32 bits a pixel, top row first: the core's pixels as they are, one DWORD each. Nothing else
    // keeps them once this returns: the DIB section holds the one copy.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = pixels.width;
    info.bmiHeader.biHeight = -pixels.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    Picture picture;
    picture.bitmap_.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!picture.bitmap_ || !bits)
        throw RuntimeError("Invalid picture: " + path + ": the system cannot make a bitmap of it");
    // Blue, green, red, and a fourth byte of 0: BI_RGB leaves that byte unused and GDI's own
    // conversions write 0 there. The bar never blends, and the colour key compares red, green and
    // blue, so a blit puts on screen exactly the colour the file holds, magenta included.
    auto* out = static_cast<std::uint32_t*>(bits);
    for (const core::composer::Rgb c : pixels.rgb)
        *out++ = static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
    picture.width_ = pixels.width;
    picture.height_ = pixels.height;
    return picture;
}

void Picture::Draw(HDC target, int x, int y) const noexcept {
    if (!bitmap_) return;
    OwnedMemoryDc source(CreateCompatibleDC(target));
    SelectedObject selected(source.get(), bitmap_.get());
    BitBlt(target, x, y, width_, height_, source.get(), 0, 0, SRCCOPY);
}

// ---- Window ----------------------------------------------------------------------------------

Window::~Window() { Destroy(); }

void Window::Create(const char* className, UINT classStyle, DWORD exStyle, DWORD style, const char* caption,
                    HWND parent) {
    RegisterOnce(className, classStyle, &Window::Procedure);
    CreateWindowExA(exStyle, className, caption, style, 0, 0, 0, 0, parent, nullptr,
                    GetModuleHandleA(nullptr), this);
    if (!hwnd_) throw RuntimeError(std::string("Cannot create a window of class ") + className);
}

void Window::Destroy() noexcept {
    if (hwnd_) DestroyWindow(hwnd_);
}

LRESULT Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return Default(message, wParam, lParam);
}

LRESULT Window::Default(UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    return DefWindowProcA(hwnd_, message, wParam, lParam);
}

LRESULT CALLBACK Window::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    Window* self = nullptr;
    if (hwnd == g_lastWindow) {
        self = g_lastObject;
    } else if (message == WM_NCCREATE) {
        self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    }
    if (!self) return DefWindowProcA(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
        if (hwnd == g_lastWindow) g_lastWindow = nullptr;
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    g_lastWindow = hwnd;
    g_lastObject = self;
    try {
        return self->HandleMessage(message, wParam, lParam);
    } catch (...) {
        // Carried to the message loop and reported there; the first error is the one that counts.
        if (!g_pendingError) g_pendingError = std::current_exception();
        return 0;
    }
}

// ---- Control ---------------------------------------------------------------------------------

void Control::Left(float value) noexcept {
    left_ = value;
    Place();
}
void Control::Top(float value) noexcept {
    top_ = value;
    Place();
}
void Control::Width(float value) noexcept {
    width_ = value;
    Place();
}
void Control::Height(float value) noexcept {
    height_ = value;
    Place();
}
void Control::Bounds(float left, float top, float width, float height) noexcept {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Place();
}
void Control::Visible(bool visible) noexcept { ShowWindow(hWnd(), visible ? SW_SHOWNA : SW_HIDE); }

RECT TwipsRect::Pixels() const noexcept {
    const double tx = Screen::TwipsPerPixelX();
    const double ty = Screen::TwipsPerPixelY();
    const int left = core::twips::ToPixels(left_, tx);
    const int top = core::twips::ToPixels(top_, ty);
    return {left, top, left + core::twips::ToPixels(width_, tx), top + core::twips::ToPixels(height_, ty)};
}

void Control::Place() noexcept {
    const RECT wanted = Placement();
    // A change that does not move the window by a whole pixel costs no call at all.
    if (wanted.left == placed_.left && wanted.top == placed_.top && wanted.right == placed_.right &&
        wanted.bottom == placed_.bottom)
        return;
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    const bool sameSize = wanted.right - wanted.left == placed_.right - placed_.left &&
                          wanted.bottom - wanted.top == placed_.bottom - placed_.top;
    if (sameSize) flags |= SWP_NOSIZE;
    placed_ = wanted;
    SetWindowPos(hWnd(), nullptr, wanted.left, wanted.top, wanted.right - wanted.left,
                 wanted.bottom - wanted.top, flags);
}

// ---- Container -------------------------------------------------------------------------------

void Container::Redraw() noexcept { InvalidateRect(hWnd(), nullptr, FALSE); }

void Container::PaintImages(HDC dc) const noexcept {
    for (const Image* image : images_)
        if (image->Visible()) image->Draw(dc);
}

bool Container::ImagesCover(const RECT& area) const noexcept {
    for (const Image* image : images_) {
        const RECT r = image->Pixels();
        if (image->Visible() && r.left <= area.left && r.top <= area.top && r.right >= area.right &&
            r.bottom >= area.bottom)
            return true;
    }
    return false;
}

Image* Container::ImageAt(POINT at) noexcept {
    for (auto i = images_.rbegin(); i != images_.rend(); ++i) {
        const RECT r = (*i)->Pixels();
        if ((*i)->Visible() && PtInRect(&r, at)) return *i;
    }
    return nullptr;
}

namespace {
POINT PointOf(LPARAM lParam) noexcept {
    return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}
}  // namespace

bool Container::PressOfImage(LPARAM lParam) noexcept {
    return pressed_ || lastPressOnImage_ || ImageAt(PointOf(lParam));
}

LRESULT Container::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    constexpr WPARAM kAnyButton = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON;
    int button = 0;
    bool down = false;
    switch (message) {
        // A window of a class with double-clicks gets a quick second press as one; on an image
        // it is a press like any other, as on a container without them.
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            button = kLeftButton, down = true;
            break;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
            button = kRightButton, down = true;
            break;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK:
            button = kMiddleButton, down = true;
            break;
        case WM_LBUTTONUP:
            button = kLeftButton;
            break;
        case WM_RBUTTONUP:
            button = kRightButton;
            break;
        case WM_MBUTTONUP:
            button = kMiddleButton;
            break;
        case WM_CAPTURECHANGED:
            // Someone else has the mouse now: no release will come. (The last release lets it go
            // with nothing pressed.)
            if (Image* lost = std::exchange(pressed_, nullptr))
                if (MouseEvents* events = lost->Events()) events->Image_CaptureLost(*lost);
            return Default(message, wParam, lParam);
        default:
            return Default(message, wParam, lParam);
    }
    const POINT at = PointOf(lParam);
    Image* image = pressed_;
    if (down && !image) {
        image = ImageAt(at);
        lastPressOnImage_ = image != nullptr;
        if (!image) return Default(message, wParam, lParam);
        pressed_ = image;
        SetCapture(hWnd());
    }
    if (!image) return Default(message, wParam, lParam);
    const bool lastRelease = !down && (wParam & kAnyButton) == 0;
    if (lastRelease) pressed_ = nullptr;
    if (MouseEvents* events = image->Events()) {
        RECT r = image->Pixels();
        // An image of a child container, pressed through this window: from the child's corner.
        if (&image->Owner() != this) {
            const RECT owner = image->Owner().Pixels();
            OffsetRect(&r, owner.left, owner.top);
        }
        const float x = static_cast<float>((at.x - r.left) * Screen::TwipsPerPixelX());
        const float y = static_cast<float>((at.y - r.top) * Screen::TwipsPerPixelY());
        if (down)
            events->Image_MouseDown(*image, button, ShiftState(wParam), x, y);
        else
            events->Image_MouseUp(*image, button, ShiftState(wParam), x, y);
    }
    // After the event, so that nothing stands between a release and what it does.
    if (lastRelease) ReleaseCapture();
    return 0;
}

// ---- Form ----------------------------------------------------------------------------------------

Form::Form(const char* caption) {
    // Never activated: a click on it leaves the keyboard with the window the user is typing in.
    const DWORD exStyle = WS_EX_NOACTIVATE | (App::TaskVisible() ? 0 : WS_EX_TOOLWINDOW);
    Create("brivelForm", CS_DBLCLKS, exStyle, WS_POPUP | WS_CLIPCHILDREN, caption, nullptr);
}

void Form::Picture(forms::Picture picture) noexcept {
    picture_ = std::move(picture);
    Redraw();
}

forms::Picture Form::TakePicture() noexcept {
    forms::Picture taken = std::move(picture_);
    Redraw();
    return taken;
}

namespace {
// A window that was given a colour key takes no per-pixel alpha until it is layered afresh, nor
// one given per-pixel alpha a colour key.
void LayerAfresh(HWND window) noexcept {
    const LONG exStyle = GetWindowLongA(window, GWL_EXSTYLE);
    SetWindowLongA(window, GWL_EXSTYLE, exStyle & ~WS_EX_LAYERED);
    SetWindowLongA(window, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
}
}  // namespace

void Form::AlphaPicture(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    alphaBitmap_.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!alphaBitmap_ || !bits) throw RuntimeError("The system cannot make a bitmap of the bar.");
    alphaBits_ = static_cast<std::uint32_t*>(bits);
    alphaSize_ = {width, height};
    LayerAfresh(hWnd());
}

void Form::TakeAlphaPicture(Form& other) noexcept {
    const bool keyed = !Alpha();
    alphaBitmap_ = std::move(other.alphaBitmap_);
    alphaBits_ = std::exchange(other.alphaBits_, nullptr);
    alphaSize_ = other.alphaSize_;
    if (keyed) LayerAfresh(hWnd());
    UpdateAlpha();
}

void Form::DropAlphaPicture() noexcept {
    if (!Alpha()) return;
    alphaBitmap_.reset();
    alphaBits_ = nullptr;
    LayerAfresh(hWnd());
}

void Form::UpdateAlpha() noexcept {
    if (!alphaBits_) return;
    WindowDc screen(nullptr);
    OwnedMemoryDc source(CreateCompatibleDC(screen.get()));
    SelectedObject selected(source.get(), alphaBitmap_.get());
    POINT from{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // No position: the window stays where its slides put it.
    UpdateLayeredWindow(hWnd(), screen.get(), nullptr, &alphaSize_, source.get(), &from, 0, &blend,
                        ULW_ALPHA);
}

void Form::Show() noexcept {
    ShowWindow(hWnd(), SW_SHOWNA);
    UpdateWindow(hWnd());
}

void Form::Unload() noexcept {
    unloading_ = true;
    Destroy();
}

LRESULT Form::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PaintScope paint(hWnd());
            picture_.Draw(paint.dc());
            PaintImages(paint.dc());
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;  // the picture covers the whole window
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;  // the press itself still comes, to this window or its child's
        case WM_CLOSE:             // the system's close gesture unloads the form like ours does
            Unload();
            return 0;
        case WM_DESTROY:
            if (unloading_) PostQuitMessage(0);
            return 0;
        default:
            return Container::HandleMessage(message, wParam, lParam);
    }
}

// ---- PictureBox ----------------------------------------------------------------------------------

PictureBox::PictureBox(Window& parent) {
    Create("brivelPictureBox", 0, WS_EX_NOPARENTNOTIFY, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, "",
           parent.hWnd());
}

LRESULT PictureBox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PaintScope paint(hWnd());
            RECT area{};
            GetClientRect(hWnd(), &area);
            if (!ImagesCover(area)) FillRect(paint.dc(), &area, GetSysColorBrush(COLOR_BTNFACE));
            PaintImages(paint.dc());
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;  // painted with the images, in one go
        default:
            return Container::HandleMessage(message, wParam, lParam);
    }
}

// ---- Image ---------------------------------------------------------------------------------------

Image::Image(Container& container, bool visible, MouseEvents* events)
    : container_(container), events_(events), visible_(visible) {
    container_.Add(*this);
}

void Image::Left(float value) noexcept {
    left_ = value;
    container_.Redraw();
}

void Image::Top(float value) noexcept {
    top_ = value;
    container_.Redraw();
}

void Image::Picture(forms::Picture picture) noexcept {
    picture_ = std::move(picture);
    width_ = static_cast<float>(picture_.WidthPx() * Screen::TwipsPerPixelX());
    height_ = static_cast<float>(picture_.HeightPx() * Screen::TwipsPerPixelY());
    container_.Redraw();
}

forms::Picture Image::TakePicture() noexcept {
    forms::Picture taken = std::move(picture_);
    container_.Redraw();
    return taken;
}

void Image::Draw(HDC dc) const noexcept {
    const RECT r = Pixels();
    picture_.Draw(dc, r.left, r.top);
}

// ---- Timer -----------------------------------------------------------------------------------

void Timer::Enabled(bool enabled) noexcept {
    if (enabled == enabled_) return;  // a second SetTimer would restart the schedule
    enabled_ = enabled;
    if (!owner_.hWnd()) return;
    if (enabled)
        SetTimer(owner_.hWnd(), id_, interval_, nullptr);
    else
        KillTimer(owner_.hWnd(), id_);
}

}  // namespace forms

// The least a program doing the bar's job can cost, to measure brivel against. One source, three
// programs, each with only what its figure needs:
//   floor_window  a layered, colour-keyed, topmost popup painting the skin's background, and its
//                 message loop
//   floor_poll    the same plus a 2 ms timer that reads the pointer on every tick
//   floor_click   the same as floor_window, and a left-button release sends the player a command
//
//   floor_*.exe BITMAP [X Y [SCALE]]   BITMAP a Windows path; the window's top-left corner at X, Y;
//                                      SCALE a whole number: each pixel drawn as a SCALE × SCALE block
#include <windows.h>

#include <cstdlib>

namespace {

HBITMAP g_bitmap = nullptr;
int g_width = 0;
int g_height = 0;

#ifdef FLOOR_POLL
// Stored, so the read cannot be dropped as unused.
volatile LONG g_pointerX = 0;
#endif

LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            const HDC target = BeginPaint(hwnd, &paint);
            const HDC source = CreateCompatibleDC(target);
            const HGDIOBJ previous = SelectObject(source, g_bitmap);
            BitBlt(target, 0, 0, g_width, g_height, source, 0, 0, SRCCOPY);
            SelectObject(source, previous);
            DeleteDC(source);
            EndPaint(hwnd, &paint);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
#ifdef FLOOR_POLL
        case WM_TIMER: {
            POINT pointer;
            GetCursorPos(&pointer);
            g_pointerX = pointer.x;
            return 0;
        }
#endif
#ifdef FLOOR_CLICK
        case WM_LBUTTONUP: {
            // Looked up each time, as a restarted player has a new window.
            if (const HWND player = FindWindowA("Winamp v1.x", nullptr))
                SendMessageA(player, WM_COMMAND, 40044, 0);
            return 0;
        }
#endif
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    if (__argc < 2) return 2;
    const int x = __argc > 3 ? std::atoi(__argv[2]) : 0;
    const int y = __argc > 3 ? std::atoi(__argv[3]) : 0;
    g_bitmap = static_cast<HBITMAP>(LoadImageA(nullptr, __argv[1], IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    if (!g_bitmap) return 1;
    BITMAP info;
    GetObjectA(g_bitmap, sizeof info, &info);
    g_width = info.bmWidth;
    g_height = info.bmHeight;
    // Doubled (or more) once, as the bar composes its picture once: each paint is one copy.
    const int scale = __argc > 4 ? std::atoi(__argv[4]) : 1;
    if (scale > 1) {
        const HDC screen = GetDC(nullptr);
        const HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
        const HBITMAP scaled = CreateCompatibleBitmap(screen, g_width * scale, g_height * scale);
        ReleaseDC(nullptr, screen);
        if (!scaled) return 1;
        const HGDIOBJ oldFrom = SelectObject(from, g_bitmap), oldTo = SelectObject(to, scaled);
        SetStretchBltMode(to, COLORONCOLOR);  // whole blocks, no blending
        StretchBlt(to, 0, 0, g_width * scale, g_height * scale, from, 0, 0, g_width, g_height, SRCCOPY);
        SelectObject(from, oldFrom);
        SelectObject(to, oldTo);
        DeleteDC(from);
        DeleteDC(to);
        DeleteObject(g_bitmap);
        g_bitmap = scaled;
        g_width *= scale;
        g_height *= scale;
    }

    WNDCLASSA wc{};
    wc.lpfnWndProc = Procedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.lpszClassName = "brivelFloor";
    if (!RegisterClassA(&wc)) return 1;
    const HWND hwnd =
        CreateWindowExA(WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW, wc.lpszClassName, "floor", WS_POPUP,
                        x, y, g_width, g_height, nullptr, nullptr, instance, nullptr);
    if (!hwnd) return 1;
    SetLayeredWindowAttributes(hwnd, RGB(255, 0, 255), 255, LWA_COLORKEY);
#ifdef FLOOR_POLL
    SetTimer(hwnd, 1, 2, nullptr);
#endif
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    return 0;
}

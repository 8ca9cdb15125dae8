// The least a program doing the bar's job on X11 can cost, to measure the Linux bar against. One
// source, three programs, each with only what its figure needs:
//   floor_window  an override-redirect window showing the skin's background (the X server paints
//                 it from a pixmap), see-through where it is magenta, and its event loop
//   floor_poll    the same, reading the pointer with XQueryPointer every 10 ms
//   floor_click   the same as floor_window; a release of button 1 calls Previous on the player
//                 over the session bus (sd-bus, asynchronous, as the bar does)
//
//   floor_* BITMAP X Y [BUS_NAME]   BITMAP an uncompressed 24-bit BMP; its window's top-left at X, Y
//
// With FLOOR_SCALE=N in the environment (a whole number, 2 or more) the picture is shown N times
// its size, each pixel a block of N x N, as the bar draws a skin at scale N without @2x pictures.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <poll.h>
#ifdef FLOOR_POLL
#include <sys/timerfd.h>
#include <unistd.h>
#endif
#ifdef FLOOR_CLICK
#include <systemd/sd-bus.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "Bmp24.h"

namespace {

using bench::Picture;
using bench::ReadBmp24;

#ifdef FLOOR_CLICK
int Ignore(sd_bus_message*, void*, sd_bus_error*) { return 0; }
#endif

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    Picture picture;
    if (!ReadBmp24(argv[1], picture)) return 1;
    if (const char* scale = std::getenv("FLOOR_SCALE"); scale && std::atoi(scale) > 1) {
        const int n = std::atoi(scale);
        Picture big;
        big.width = picture.width * n;
        big.height = picture.height * n;
        big.pixels.resize(static_cast<std::size_t>(big.width) * big.height);
        for (int y = 0; y < big.height; ++y)
            for (int x = 0; x < big.width; ++x)
                big.pixels[static_cast<std::size_t>(y) * big.width + x] =
                    picture.pixels[static_cast<std::size_t>(y / n) * picture.width + x / n];
        picture = big;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    Visual* visual = DefaultVisual(display, screen);
    const int depth = DefaultDepth(display, screen);
    if (depth != 24) return 1;

    // The picture into a server-side pixmap once; the server repaints the window from it.
    const Pixmap background = XCreatePixmap(display, root, picture.width, picture.height, depth);
    {
        XImage* image =
            XCreateImage(display, visual, depth, ZPixmap, 0, nullptr, picture.width, picture.height, 32, 0);
        image->data =
            static_cast<char*>(std::malloc(static_cast<std::size_t>(image->bytes_per_line) * picture.height));
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                XPutPixel(image, x, y, picture.pixels[static_cast<std::size_t>(y) * picture.width + x]);
        const GC gc = XCreateGC(display, background, 0, nullptr);
        XPutImage(display, background, gc, image, 0, 0, 0, 0, picture.width, picture.height);
        XFreeGC(display, gc);
        XDestroyImage(image);
    }

    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixmap = background;
    attributes.event_mask = ButtonPressMask | ButtonReleaseMask;
    const Window window = XCreateWindow(display, root, std::atoi(argv[2]), std::atoi(argv[3]), picture.width,
                                        picture.height, 0, depth, InputOutput, visual,
                                        CWOverrideRedirect | CWBackPixmap | CWEventMask, &attributes);
    XStoreName(display, window, "floor");

    // Magenta is see-through: a one-bit mask, rows padded to bytes, least significant bit first.
    {
        const int stride = (picture.width + 7) / 8;
        std::vector<char> bits(static_cast<std::size_t>(stride) * picture.height, 0);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                if (picture.pixels[static_cast<std::size_t>(y) * picture.width + x] != bench::kMagenta)
                    bits[static_cast<std::size_t>(y) * stride + x / 8] |= static_cast<char>(1 << (x % 8));
        const Pixmap mask =
            XCreateBitmapFromData(display, window, bits.data(), picture.width, picture.height);
        XShapeCombineMask(display, window, ShapeBounding, 0, 0, mask, ShapeSet);
        XFreePixmap(display, mask);
    }
    XMapRaised(display, window);
    XFlush(display);

#ifdef FLOOR_POLL
    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    const itimerspec every10ms{{0, 10'000'000}, {0, 10'000'000}};
    timerfd_settime(timer, 0, &every10ms, nullptr);
#endif
#ifdef FLOOR_CLICK
    const char* player = argc > 4 ? argv[4] : "org.mpris.MediaPlayer2.stand_in";
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) bus = nullptr;
#endif

    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
#ifdef FLOOR_CLICK
            if (event.type == ButtonRelease && event.xbutton.button == Button1 && bus) {
                sd_bus_call_method_async(bus, nullptr, player, "/org/mpris/MediaPlayer2",
                                         "org.mpris.MediaPlayer2.Player", "Previous", Ignore, nullptr, "");
                sd_bus_flush(bus);
            }
#endif
        }
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {-1, 0, 0}};
        int timeout = -1;
#ifdef FLOOR_POLL
        fds[1] = {timer, POLLIN, 0};
#endif
#ifdef FLOOR_CLICK
        if (bus) {
            fds[1] = {sd_bus_get_fd(bus), static_cast<short>(sd_bus_get_events(bus)), 0};
            // An absolute time on CLOCK_MONOTONIC, UINT64_MAX when no reply is awaited.
            std::uint64_t until;
            if (sd_bus_get_timeout(bus, &until) >= 0 && until != UINT64_MAX) {
                timespec now;
                clock_gettime(CLOCK_MONOTONIC, &now);
                const std::uint64_t nowUs = now.tv_sec * 1'000'000ULL + now.tv_nsec / 1000;
                timeout = until > nowUs ? static_cast<int>((until - nowUs + 999) / 1000) : 0;
            }
        }
#endif
        if (poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout) < 0) continue;
        if (fds[0].revents & (POLLERR | POLLHUP)) return 0;
#ifdef FLOOR_POLL
        if (fds[1].revents & POLLIN) {
            std::uint64_t expirations;
            if (read(timer, &expirations, sizeof expirations) > 0) {
                Window rootReturn, child;
                int rootX, rootY, x, y;
                unsigned int mask;
                XQueryPointer(display, root, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask);
            }
        }
#endif
#ifdef FLOOR_CLICK
        if (bus)
            while (sd_bus_process(bus, nullptr) > 0) {
            }
#endif
    }
}

// brivel-x11: the Linux bar on X11, which brivel starts where no layer-shell compositor shows it
// (and which runs as well by itself). A program of its own, so that the bar on Wayland neither
// loads nor maps the X libraries, nor this one the Wayland ones.
#include <X11/Xlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "core/Backend.h"
#include "linux/RunBar.h"
#include "mpris/Notify.h"
#include "posix/Fatal.h"
#include "posix/Files.h"
#include "posix/Startup.h"
#include "x11/Bar.h"
#include "x11/Owned_x11.h"
#include "x11/Report.h"
#include "x11/Screen.h"

namespace {

// A report with no window of the bar's own to show it in: stderr, and the desktop's notifications,
// which go over the session bus and so reach the user with or without an X server.
void ReportElsewhere(const std::string& text) noexcept {
    std::fprintf(stderr, "brivel: %s\n", text.c_str());
    mpris::notify::SendBeforeExit(programs::kStopped, text);
}

std::string DisplayName(Display* display) { return std::string("\"") + DisplayString(display) + "\""; }

// Xlib's own handlers print a line of their own and exit; these say what was lost in the bar's
// words first. Neither may return into Xlib (the connection is of no use by then), nor throw
// through it: they end the program here.
int OnConnectionLost(Display* display) {
    const int error = errno;
    // A server that closes the connection leaves no error of its own: a broken pipe is what it is.
    const char* why = std::strerror(error && error != EAGAIN ? error : EPIPE);
    ReportElsewhere("The connection to the X display " + DisplayName(display) + " is lost (" + why + ").");
    _exit(1);
}

int OnRequestRefused(Display* display, XErrorEvent* event) {
    char text[160] = "";
    XGetErrorText(display, event->error_code, text, sizeof text);
    ReportElsewhere("The X display " + DisplayName(display) + " refused one of the bar's requests: " + text +
                    ", request code " + std::to_string(event->request_code) + "." +
                    std::to_string(event->minor_code) + ".");
    _exit(1);
}

// What the Wayland bar said of the compositor it passed over before it started this one, taken
// from the environment so that nothing started from here inherits it.
std::string TakePassedOver() {
    const char* value = std::getenv(core::backend::kPassedOver);
    std::string text = value ? value : "";
    unsetenv(core::backend::kPassedOver);
    return text;
}

}  // namespace

int main() {
    const std::string passedOver = TakePassedOver();
    // No display is no reason not to say what is wrong with the skin: start-up runs at 96 dpi then.
    x11::OwnedDisplay x(XOpenDisplay(nullptr));
    if (x) {
        XSetIOErrorHandler(OnConnectionLost);
        XSetErrorHandler(OnRequestRefused);
    }
    try {
        posix::Setup setup = posix::Start(x11::ScreenTwips(x.get()), posix::ThisProgram(), posix::Exists);
        if (!x) throw posix::Fatal(core::backend::NoXDisplay(std::getenv("DISPLAY"), passedOver));
        Display* display = x.get();
        return programs::RunBar(
            std::move(setup), [display] { return x11::ScreenTwips(display); },
            [display](posix::Setup s, mpris::Remote& remote, posix::EventLoop& loop) {
                return x11::Bar(display, std::move(s), remote, loop);
            });
    } catch (const posix::Fatal& error) {
        // The bar is gone by now (it goes first, so that none is left showing under the report).
        if (!x) {
            ReportElsewhere(error.what());
            return 1;
        }
        std::fprintf(stderr, "brivel: %s\n", error.what());
        x11::ShowReport(x.get(), error.what());
        return 1;
    }
}

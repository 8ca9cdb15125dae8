// brivel-x11: the Linux bar on X11, which brivel starts where no layer-shell compositor shows it
// (and which runs as well by itself). A program of its own, so that the bar on Wayland neither
// loads nor maps the X libraries, nor this one the Wayland ones.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "linux/RunBar.h"
#include "posix/Fatal.h"
#include "posix/Files.h"
#include "posix/Startup.h"
#include "x11/Bar.h"
#include "x11/Owned_x11.h"
#include "x11/Report.h"
#include "x11/Screen.h"

int main() {
    // No display is no reason not to say what is wrong with the skin: start-up runs at 96 dpi then.
    linuxbar::OwnedDisplay x(XOpenDisplay(nullptr));
    try {
        linuxbar::Setup setup =
            linuxbar::Start(linuxbar::ScreenTwips(x.get()), linuxbar::ThisProgram(), posixfs::Exists);
        if (!x) {
            const char* display = std::getenv("DISPLAY");
            throw linuxbar::Fatal("Cannot open the X display \"" + std::string(display ? display : "") + "\".");
        }
        Display* display = x.get();
        return linuxbar::RunBar(
            std::move(setup), [display] { return linuxbar::ScreenTwips(display); },
            [display](linuxbar::Setup s, mpris::Remote& remote, linuxbar::EventLoop& loop) {
                return linuxbar::Bar(display, std::move(s), remote, loop);
            });
    } catch (const linuxbar::Fatal& error) {
        // The bar is gone by now (it goes first, so that none is left showing under the report).
        std::fprintf(stderr, "brivel: %s\n", error.what());
        if (x) linuxbar::ShowReport(x.get(), error.what());
        return 1;
    }
}

// The Linux bar's entry: which shell shows it (a layer-shell Wayland compositor's, else X11's), the
// start-up, loop, remote, notifier and reloader both shells share, and the one place where fatal
// errors are reported.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "core/Backend.h"
#include "mpris/Notify.h"
#include "mpris/Remote.h"
#include "posix/EventLoop.h"
#include "posix/Fatal.h"
#include "posix/Files.h"
#include "posix/Reloader.h"
#include "posix/Startup.h"
#include "wayland/Bar.h"
#include "wayland/Connection.h"
#include "x11/Bar.h"
#include "x11/Owned_x11.h"
#include "x11/Report.h"
#include "x11/Screen.h"

namespace {

// The summary of the notification that a changed skin or settings.ini could not be loaded.
constexpr const char* kKeptSkin = "brivel keeps the skin it shows";
// And of the report of a bar that cannot go on, where no window of its own can show it.
constexpr const char* kStopped = "brivel has stopped";

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The bar that `make(setup, remote, loop)` gives, run with what every shell shares until it ends;
// `screen` gives the screen's twips per pixel for each load again.
template <typename Make, typename Screen>
int RunBar(linuxbar::Setup setup, Screen screen, Make make) {
    linuxbar::EventLoop loop;
    mpris::Remote remote(setup.player, loop);
    notify::Notifier notifier(loop);
    const linuxbar::Sources sources = setup.sources;
    auto bar = make(std::move(setup), remote, loop);
    // The skin and settings followed as they are edited; a load that fails leaves the bar as it was.
    const linuxbar::Reloader reloader(loop, sources,
                                      {
                                          screen,
                                          [&](linuxbar::Setup next) {
                                              remote.SetPlayer(next.player);
                                              bar.Reload(std::move(next));
                                          },
                                          [&notifier](const std::string& report) {
                                              notifier.Send(kKeptSkin, report);
                                          },
                                      });
    return bar.Run();
}

}  // namespace

int main() {
    const std::string forced = Env("BRIVEL_BACKEND");
    linuxbar::OwnedDisplay x;
    // Where a fatal report shows besides stderr: the X display's report window once the X11 shell
    // is chosen (none without a display, as ever), else a desktop notification.
    bool onX = false;
    try {
        if (!backend::Known(forced)) throw linuxbar::Fatal(backend::Choose(forced, {}, "").report);
        backend::Wayland found = backend::Wayland::kNotAsked;
        std::unique_ptr<wlbar::Connection> wayland;
        if (backend::LooksAtWayland(forced)) wayland = wlbar::Connection::Open(found);
        const backend::Choice choice = backend::Choose(forced, found, Env("WAYLAND_DISPLAY"));

        if (choice.shell == backend::Shell::kX11) {
            onX = true;
            wayland.reset();
            // No display is no reason not to say what is wrong with the skin: start-up runs at 96
            // dpi then.
            x.reset(XOpenDisplay(nullptr));
            linuxbar::Setup setup =
                linuxbar::Start(linuxbar::ScreenTwips(x.get()), linuxbar::ThisProgram(), posixfs::Exists);
            if (!x) throw linuxbar::Fatal("Cannot open the X display \"" + Env("DISPLAY") + "\".");
            Display* display = x.get();
            return RunBar(
                std::move(setup), [display] { return linuxbar::ScreenTwips(display); },
                [display](linuxbar::Setup s, mpris::Remote& remote, linuxbar::EventLoop& loop) {
                    return linuxbar::Bar(display, std::move(s), remote, loop);
                });
        }
        // The skin first here too, then what keeps the Wayland bar from showing.
        linuxbar::Setup setup = linuxbar::Start(wlbar::ScreenTwips(), linuxbar::ThisProgram(), posixfs::Exists);
        if (!choice.shell) throw linuxbar::Fatal(choice.report);
        wlbar::Connection& connection = *wayland;
        return RunBar(std::move(setup), &wlbar::ScreenTwips,
                      [&connection](linuxbar::Setup s, mpris::Remote& remote, linuxbar::EventLoop& loop) {
                          return wlbar::Bar(connection, std::move(s), remote, loop);
                      });
    } catch (const linuxbar::Fatal& error) {
        // The bar is gone by now (it goes first, so that none is left showing under the report).
        std::fprintf(stderr, "brivel: %s\n", error.what());
        if (x)
            linuxbar::ShowReport(x.get(), error.what());
        else if (!onX)
            notify::SendBeforeExit(kStopped, error.what());
        return 1;
    }
}

// The Linux bar's entry: start-up, the bar, and the one place where fatal errors are reported.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "x11/Bar.h"
#include "posix/EventLoop.h"
#include "posix/Fatal.h"
#include "x11/Report.h"
#include "x11/Screen.h"
#include "posix/Files.h"
#include "posix/Reloader.h"
#include "posix/Startup.h"
#include "mpris/Notify.h"
#include "mpris/Remote.h"

namespace {

// The summary of the notification that a changed skin or settings.ini could not be loaded.
constexpr const char* kKeptSkin = "brivel keeps the skin it shows";

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

int main() {
    // No display is no reason not to say what is wrong with the skin: start-up runs at 96 dpi then.
    linuxbar::OwnedDisplay display(XOpenDisplay(nullptr));
    try {
        linuxbar::Setup setup = linuxbar::Start(linuxbar::ScreenTwips(display.get()), linuxbar::ThisProgram(),
                                                 posixfs::Exists);
        if (!display) throw linuxbar::Fatal("Cannot open the X display \"" + Env("DISPLAY") + "\".");
        linuxbar::EventLoop loop;
        mpris::Remote remote(setup.player, loop);
        notify::Notifier notifier(loop);
        const linuxbar::Sources sources = setup.sources;
        linuxbar::Bar bar(display.get(), std::move(setup), remote, loop);
        // The skin and settings followed as they are edited; a load that fails leaves the bar as it was.
        const linuxbar::Reloader reloader(
            loop, sources,
            {
                [&display] { return linuxbar::ScreenTwips(display.get()); },
                [&](linuxbar::Setup next) {
                    remote.SetPlayer(next.player);
                    bar.Reload(std::move(next));
                },
                [&notifier](const std::string& report) { notifier.Send(kKeptSkin, report); },
            });
        return bar.Run();
    } catch (const linuxbar::Fatal& error) {
        // The bar is gone by now (it goes first, so that none is left showing under the report).
        std::fprintf(stderr, "brivel: %s\n", error.what());
        if (display) linuxbar::ShowReport(display.get(), error.what());
        return 1;
    }
}

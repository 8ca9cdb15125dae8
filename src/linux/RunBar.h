#pragma once
// What both Linux programs (brivel on a layer-shell compositor, brivel-x11 on X11) run around their
// bar: the loop, the player remote, the notifier and the loading again of an edited skin.
#include <string>
#include <utility>

#include "mpris/Notify.h"
#include "mpris/Remote.h"
#include "posix/EventLoop.h"
#include "posix/Reloader.h"
#include "posix/Startup.h"

namespace programs {

// The summary of the report of a bar that cannot go on, sent to the desktop where no window of the
// bar's own can show it.
inline constexpr const char* kStopped = "brivel has stopped";
// The summary of the notification that a changed skin or settings.ini could not be loaded.
inline constexpr const char* kKeptSkin = "brivel keeps the skin it shows";

// The bar that `make(setup, remote, loop)` gives, run with what every shell shares until it ends;
// `screen` gives the screen's twips per pixel for each load again.
template <typename Make, typename Screen>
int RunBar(posix::Setup setup, Screen screen, Make make) {
    posix::EventLoop loop;
    mpris::Remote remote(setup.player, loop);
    mpris::notify::Notifier notifier(loop);
    const posix::Sources sources = setup.sources;
    auto bar = make(std::move(setup), remote, loop);
    // The skin and settings followed as they are edited; a load that fails leaves the bar as it was.
    const posix::Reloader reloader(
        loop, sources,
        {
            screen,
            [&](posix::Setup next) {
                remote.SetPlayer(next.player);
                bar.Reload(std::move(next));
            },
            [&notifier](const std::string& report) { notifier.Send(kKeptSkin, report); },
        });
    return bar.Run();
}

}  // namespace programs

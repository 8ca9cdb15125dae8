#pragma once
// A running bar follows its skin and settings as they are edited: when the files it was loaded from
// change (ChangeWatch), it loads them again by the very start-up it began with, into a new Setup
// that the shell then takes whole. A load that fails changes nothing on screen: its report goes to
// stderr as at start ("brivel: <report>"), then to the shell (a desktop notification), and the
// watch listens to the folders of both the skin shown and the load that failed, so that undoing the
// edit or finishing it loads.
#include <functional>
#include <string>

#include "core/Startup.h"
#include "posix/ChangeWatch.h"
#include "posix/EventLoop.h"
#include "posix/Startup.h"

namespace posix {

class Reloader {
public:
    struct Hooks {
        std::function<core::startup::Screen()> screen;   // the screen's twips per pixel, now
        std::function<void(Setup next)> apply;           // the shell takes the new setup
        std::function<void(const std::string&)> failed;  // a load failed with this report
    };

    // Watches the folders `shown` was loaded from. The loop must outlive the reloader.
    Reloader(EventLoop& loop, const Sources& shown, Hooks hooks);

private:
    void Load();

    Hooks hooks_;
    Sources shown_;
    ChangeWatch watch_;
};

}  // namespace posix

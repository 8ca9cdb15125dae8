// brivel-wayland, the Linux bar on a layer-shell Wayland compositor, which brivel starts wherever a
// Wayland display is named or Wayland forced. It looks at the compositor and shows the bar, or starts
// brivel-x11 beside it in its place (core/Backend.h says which); fatal errors are reported here
// once, on stderr and as a desktop notification.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/Backend.h"
#include "linux/RunBar.h"
#include "mpris/Notify.h"
#include "posix/Fatal.h"
#include "posix/Files.h"
#include "posix/Startup.h"
#include "wayland/Bar.h"
#include "wayland/Connection.h"

namespace {

// The X11 bar, a program beside this one.
constexpr const char* kX11Program = "brivel-x11";

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// This process becomes the X11 bar, with the same arguments and environment, told what of Wayland
// was passed over (core::backend::PassedOver's text, "" for nothing); returns only if it cannot.
[[noreturn]] void BecomeX11Bar(char** argv, const std::string& passedOver) {
    const std::string program = posix::ThisProgram().programFolder + "/" + kX11Program;
    if (passedOver.empty())
        unsetenv(core::backend::kPassedOver);
    else
        setenv(core::backend::kPassedOver, passedOver.c_str(), 1);
    execv(program.c_str(), argv);
    throw posix::Fatal("Cannot start the X11 bar " + program + ": " + std::strerror(errno) + ".");
}

}  // namespace

int main(int, char** argv) {
    const std::string forced = Env("BRIVEL_BACKEND");
    try {
        if (!core::backend::Known(forced)) throw posix::Fatal(core::backend::Choose(forced, {}, "").report);
        const std::string waylandDisplay = Env("WAYLAND_DISPLAY");
        core::backend::Wayland found = core::backend::Wayland::kNotAsked;
        std::string why;
        std::unique_ptr<wayland::Connection> wayland;
        if (core::backend::LooksAtWayland(forced)) wayland = wayland::Connection::Begin(found, why);
        if (!wayland) {
            const core::backend::Choice choice = core::backend::Choose(forced, found, waylandDisplay, why);
            if (choice.shell == core::backend::Shell::kX11)
                BecomeX11Bar(argv, core::backend::PassedOver(found, waylandDisplay, why));
            // The skin first, as on X11, then what keeps the Wayland bar from showing.
            (void)posix::Start(wayland::ScreenTwips(), posix::ThisProgram(), posix::Exists);
            throw posix::Fatal(choice.report);
        }
        // The skin is read while the compositor answers; what is wrong with it is said once the
        // shell is known, and by the X11 bar's own report should that be the one.
        std::optional<posix::Setup> setup;
        std::optional<posix::Fatal> broken;
        try {
            setup = posix::Start(wayland::ScreenTwips(), posix::ThisProgram(), posix::Exists);
        } catch (const posix::Fatal& error) {
            broken = error;
        }
        if (!wayland->Finish(found, why)) wayland.reset();
        const core::backend::Choice choice = core::backend::Choose(forced, found, waylandDisplay, why);
        if (choice.shell == core::backend::Shell::kX11) {
            wayland.reset();
            BecomeX11Bar(argv, core::backend::PassedOver(found, waylandDisplay, why));
        }
        if (broken) throw *broken;
        if (!choice.shell) throw posix::Fatal(choice.report);
        wayland::Connection& connection = *wayland;
        return programs::RunBar(std::move(*setup), &wayland::ScreenTwips,
                                [&connection](posix::Setup s, mpris::Remote& remote, posix::EventLoop& loop) {
                                    return wayland::Bar(connection, std::move(s), remote, loop);
                                });
    } catch (const posix::Fatal& error) {
        // The bar is gone by now (it goes first, so that none is left showing under the report).
        std::fprintf(stderr, "brivel: %s\n", error.what());
        mpris::notify::SendBeforeExit(programs::kStopped, error.what());
        return 1;
    }
}

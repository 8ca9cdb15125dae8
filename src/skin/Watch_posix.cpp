#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "posix/ChangeWatch.h"
#include "posix/EventLoop.h"
#include "posix/OwnedFd.h"
#include "skin/Watch.h"

namespace skin::watch {

namespace {

void Checked(const std::string& folder, const std::function<void(bool)>& check) {
    struct stat status {};
    check(stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode));
    std::fflush(stdout);  // a pipe's reader waits for each check's lines
}

}  // namespace

void Follow(const std::string& folder, const std::function<void(bool there)>& check) {
    // SIGINT and SIGTERM come through the loop, not into the middle of a check or a write.
    sigset_t interrupts;
    sigemptyset(&interrupts);
    sigaddset(&interrupts, SIGINT);
    sigaddset(&interrupts, SIGTERM);
    if (sigprocmask(SIG_BLOCK, &interrupts, nullptr) != 0)
        throw std::runtime_error(std::string("cannot hold SIGINT and SIGTERM: ") + std::strerror(errno));
    const posix::OwnedFd signals(signalfd(-1, &interrupts, SFD_NONBLOCK | SFD_CLOEXEC));
    if (signals.get() < 0)
        throw std::runtime_error(std::string("cannot wait for SIGINT and SIGTERM: ") + std::strerror(errno));

    posix::EventLoop loop;
    const posix::EventLoop::Watch interrupted(loop, signals.get(), POLLIN, [&loop](short) { loop.Quit(); });
    posix::ChangeWatch watch(loop, [&] { Checked(folder, check); });
    // Watched before the first check, so that a save while it runs is checked again.
    watch.Follow({{folder, false, true}});
    Checked(folder, check);
    loop.Run();
}

}  // namespace skin::watch

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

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

// inotify names the folder's parent by its path: a relative one is taken from the current folder.
std::string Absolute(const std::string& folder) {
    if (!folder.empty() && folder.front() == '/') return folder;
    std::string current(256, '\0');
    while (!getcwd(current.data(), current.size())) {
        if (errno != ERANGE) return folder;
        current.resize(current.size() * 2);
    }
    current.resize(current.find('\0'));
    return current + "/" + folder;
}

void Checked(const std::function<void()>& check) {
    check();
    std::fflush(stdout);  // a pipe's reader waits for each check's lines
}

}  // namespace

void Follow(const std::string& folder, const std::function<void()>& check) {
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
    posix::ChangeWatch watch(loop, [&check] { Checked(check); });
    // Watched before the first check, so that a save while it runs is checked again.
    watch.Follow({{Absolute(folder), false, true}});
    Checked(check);
    loop.Run();
}

}  // namespace skin::watch

#pragma once
// What the tests of the Linux bar's bus clients share: child processes, a private session bus of the
// test's own, and the event loop run until something holds.
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "posix/EventLoop.h"

namespace bustest {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using posix::EventLoop;

constexpr auto kDeadline = std::chrono::seconds(5);

// A child process whose stdout we read; ended with SIGTERM when it goes out of scope.
class Child {
public:
    explicit Child(std::vector<std::string> argv) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            std::vector<char*> args;
            for (std::string& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        close(fds[1]);
        out_ = fds[0];
    }
    ~Child() {
        End();
        if (out_ >= 0) close(out_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The first line it prints, waiting at most kDeadline; "" if it prints none.
    std::string FirstLine() {
        std::string line;
        const auto deadline = Clock::now() + kDeadline;
        while (line.find('\n') == std::string::npos && Clock::now() < deadline) {
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buffer[256];
            const ssize_t n = read(out_, buffer, sizeof buffer);
            if (n <= 0) break;
            line.append(buffer, static_cast<std::size_t>(n));
        }
        const auto end = line.find('\n');
        return end == std::string::npos ? std::string() : line.substr(0, end);
    }

    // Stopped, it keeps what it owns on the bus and answers nothing, as a program that has hung.
    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGSTOP);
        waitpid(pid_, nullptr, WUNTRACED);
    }
    void Continue() {
        if (pid_ > 0) kill(pid_, SIGCONT);
    }

    void End() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        kill(pid_, SIGCONT);  // a stopped process takes SIGTERM only once it runs
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

// A session bus of the test's own, in the environment for the code under test and the stand-ins
// it starts.
class PrivateBus {
public:
    PrivateBus() : daemon_({DBUS_DAEMON, "--session", "--nofork", "--print-address"}) {
        address_ = daemon_.FirstLine();
        if (!address_.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    }
    const std::string& Address() const { return address_; }
    void End() { daemon_.End(); }

private:
    Child daemon_;
    std::string address_;
};

// Runs the loop until the condition holds or kDeadline passes; whether it held. The condition is
// looked at before and then every few milliseconds, from timers of the loop's own that are stopped
// while it is looked at, so that it sees only what the code under test has registered.
inline bool RunUntil(EventLoop& loop, const std::function<bool()>& condition) {
    if (condition()) return true;
    const auto end = EventLoop::Clock::now() + kDeadline;
    bool held = false;
    EventLoop::Timer giveUp(loop, [&] { loop.Quit(); });
    EventLoop::Timer look;
    look = EventLoop::Timer(loop, [&] {
        look.Stop();
        giveUp.Stop();
        if (condition()) {
            held = true;
            loop.Quit();
            return;
        }
        look.Every(5ms);
        giveUp.At(end);
    });
    look.Every(5ms);
    giveUp.At(end);
    loop.Run();
    return held;
}

// Runs the loop for about a tenth of a second, whatever happens.
inline void RunAWhile(EventLoop& loop) {
    EventLoop::Timer end(loop, [&] { loop.Quit(); });
    end.At(EventLoop::Clock::now() + 100ms);
    loop.Run();
}

// Nothing the code under test has registered would wake the loop but its descriptor: no reply is awaited.
inline bool Idle(const EventLoop& loop) { return !loop.NextDeadline(); }

// The lines of a stand-in's log, as far as it has written them.
inline std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace bustest

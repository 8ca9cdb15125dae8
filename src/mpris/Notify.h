#pragma once
// Reports shown by the desktop: org.freedesktop.Notifications' Notify over the session bus, from the
// app "brivel", through sd-bus as the remote loads it. Never waits for anyone: a notification is one
// asynchronous call in its owner's event loop, sent on a connection made for it (sd-bus is loaded
// only then) and closed once the server has answered, so between reports the notifier waits on
// nothing and wakes nobody. A missing bus gives up at once; a bus or a server that does not answer
// within kTimeout is given up. Nothing is said about a notification that could not be shown: the
// report it carries is on stderr already.
//
// Each report takes the place of the one before it on the server, if that is still shown, so that a
// skin broken again and again leaves one notification, not a pile.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "posix/EventLoop.h"

namespace mpris::notify {

// The longest a notification may take, from the first connection to the server's answer.
constexpr std::chrono::milliseconds kTimeout{2000};

class Notifier {
public:
    // The loop must outlive the notifier. onSettled, if given, is called from the loop each time
    // the last notification on its way has been taken by the server or given up.
    explicit Notifier(posix::EventLoop& loop, std::function<void()> onSettled = {});
    ~Notifier();
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

    // Sends a notification with this summary and body, and returns at once.
    void Send(const std::string& summary, const std::string& body) noexcept;

    // Whether a notification is still on its way.
    [[nodiscard]] bool Sending() const noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// For a program about to end with a report: sends it and returns once the server has taken it,
// or after `within` at most.
void SendBeforeExit(const std::string& summary, const std::string& body,
                    std::chrono::milliseconds within = kTimeout) noexcept;

}  // namespace mpris::notify

#pragma once
// The one loop of a Linux shell: the descriptors it waits on and the timers it keeps, each registered
// with the code that handles it, so that a new kind of event is one registration, not a new slot.
//
// Idle is free: with no timer armed, nothing queued and no descriptor ready, a turn sleeps in poll()
// with no time-out, and the process is not woken until something happens.
//
// A turn: ask each descriptor whether input already read waits behind it (Xlib reads events into
// a queue of its own, which poll() cannot see); wait for the descriptors, not at all if something
// waits, else until the earliest armed timer; then call the handlers of the ready descriptors, in
// the order they were registered, and of the due timers, earliest first. A handler may register,
// change or drop any source, its own included: a source dropped or a timer stopped in the turn
// is not called any more, one added waits for the next turn.
#include <poll.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace posix {

// CLOCK_MONOTONIC, the clock poll() times out on and sd-bus gives its deadlines in.
struct MonotonicClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<MonotonicClock>;
    static constexpr bool is_steady = true;
    static time_point now() noexcept;
};

class EventLoop {
public:
    using Clock = MonotonicClock;
    using Time = Clock::time_point;
    class Watch;
    class Timer;

    EventLoop() = default;
    ~EventLoop();  // sources still registered are let go: dropping them later is harmless
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // Runs turns until a handler calls Quit(); the handlers still due in that turn are not called.
    // What a handler throws ends Run() with it. Fatal when waiting fails.
    void Run();
    void Quit() noexcept { quit_ = true; }
    // The process's working set is trimmed (posix/Slim.h) the next time a turn is to sleep with no
    // time-out, nothing waiting: at rest, just before the sleep, so that little runs after it and
    // brings its pages back.
    void TrimWhenIdle() noexcept { trimWhenIdle_ = true; }

    // Seen from outside: the descriptors a turn would wait on, and the earliest armed timer's time.
    [[nodiscard]] std::size_t Watched() const noexcept;
    [[nodiscard]] std::optional<Time> NextDeadline() const noexcept;

private:
    struct WatchSource;
    struct TimerSource;
    void Turn();
    void Drop(const WatchSource* source) noexcept;
    void Drop(const TimerSource* source) noexcept;

    std::vector<std::shared_ptr<WatchSource>> watches_;
    std::vector<std::shared_ptr<TimerSource>> timers_;
    std::uint64_t registered_ = 0;  // registrations so far: the order of timers due at once
    bool quit_ = false;
    bool trimWhenIdle_ = false;
    // One turn's working lists, kept so that a turn allocates nothing once the loop runs. The
    // lists of what is due hold their sources, so that a handler may drop its own.
    std::vector<pollfd> polled_;
    std::vector<std::shared_ptr<WatchSource>> waitedOn_;
    std::vector<std::shared_ptr<WatchSource>> ready_;
    std::vector<std::shared_ptr<TimerSource>> due_;
};

// A descriptor the loop waits on while this lives. onReady gets poll()'s revents (0 when it was
// called for input already queued). queued, if given, is asked before every wait whether input
// already read from the descriptor waits to be handled; it must leave the loop's sources alone.
class EventLoop::Watch {
public:
    using Handler = std::function<void(short revents)>;
    using Queued = std::function<bool()>;

    Watch() = default;
    Watch(EventLoop& loop, int fd, short events, Handler onReady, Queued queued = {});
    Watch(Watch&& other) noexcept = default;
    Watch& operator=(Watch&& other) noexcept;
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    ~Watch();

    // From the next wait on: what to wait on and for; fd -1 waits on nothing until set again.
    void Set(int fd, short events) noexcept;

private:
    void Unregister() noexcept;
    std::shared_ptr<WatchSource> source_;
};

// A handler the loop calls at a time, while this lives: once at a deadline, or at every interval
// while it runs. Stopped until armed.
class EventLoop::Timer {
public:
    using Handler = std::function<void()>;

    Timer() = default;
    Timer(EventLoop& loop, Handler onTime);
    Timer(Timer&& other) noexcept = default;
    Timer& operator=(Timer&& other) noexcept;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer();

    // Once, at the deadline (at once if it has passed); replaces what it was armed for.
    void At(Time deadline) noexcept;
    // Every interval (more than zero) from now on, until stopped. A handler called late is called once: the
    // missed intervals are skipped, and the next comes on the same schedule.
    void Every(Clock::duration interval) noexcept;
    void Stop() noexcept;
    [[nodiscard]] bool Armed() const noexcept;

private:
    void Unregister() noexcept;
    std::shared_ptr<TimerSource> source_;
};

}  // namespace posix

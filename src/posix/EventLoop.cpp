#include "posix/EventLoop.h"

#include <time.h>

#include <algorithm>
#include <cerrno>

#include "posix/Fatal.h"
#include "posix/Slim.h"

namespace posix {

MonotonicClock::time_point MonotonicClock::now() noexcept {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return time_point(std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
}

struct EventLoop::WatchSource {
    EventLoop* loop;  // nullptr once dropped, or once the loop has gone
    int fd;
    short events;
    Watch::Handler onReady;
    Watch::Queued queued;
    short revents = 0;   // this turn's
    bool waits = false;  // this turn's queued() answer
};

struct EventLoop::TimerSource {
    EventLoop* loop;
    std::uint64_t order;
    Timer::Handler onTime;
    bool armed = false;
    Time due{};
    Clock::duration interval{0};  // 0: once
};

namespace {

template <typename Source>
void Forget(std::vector<std::shared_ptr<Source>>& sources, const Source* source) noexcept {
    const auto it = std::find_if(sources.begin(), sources.end(),
                                 [&](const std::shared_ptr<Source>& s) { return s.get() == source; });
    if (it != sources.end()) sources.erase(it);
}

}  // namespace

EventLoop::~EventLoop() {
    for (const auto& w : watches_) w->loop = nullptr;
    for (const auto& t : timers_) t->loop = nullptr;
}

void EventLoop::Drop(const WatchSource* source) noexcept { Forget(watches_, source); }

void EventLoop::Drop(const TimerSource* source) noexcept { Forget(timers_, source); }

std::size_t EventLoop::Watched() const noexcept {
    return static_cast<std::size_t>(
        std::count_if(watches_.begin(), watches_.end(), [](const auto& w) { return w->fd >= 0; }));
}

std::optional<EventLoop::Time> EventLoop::NextDeadline() const noexcept {
    std::optional<Time> next;
    for (const auto& t : timers_)
        if (t->armed && (!next || t->due < *next)) next = t->due;
    return next;
}

void EventLoop::Run() {
    while (!quit_) Turn();
    quit_ = false;
}

void EventLoop::Turn() {
    // Input already read waits, so the wait must not sleep.
    bool waiting = false;
    for (const auto& w : watches_) {
        w->revents = 0;
        w->waits = w->queued && w->queued();
        waiting |= w->waits;
    }
    polled_.clear();
    waitedOn_.clear();
    for (const auto& w : watches_) {
        if (w->fd < 0 && !w->waits) continue;
        polled_.push_back({w->fd, w->events, 0});  // poll() skips a negative fd
        waitedOn_.push_back(w);
    }

    timespec timeout{};
    const timespec* wait = &timeout;  // zero: look, do not sleep
    if (!waiting) {
        const std::optional<Time> next = NextDeadline();
        if (!next) {
            wait = nullptr;  // nothing but a descriptor can end this wait
            if (trimWhenIdle_) {
                trimWhenIdle_ = false;
                posix::slim::TrimWorkingSet();
            }
        } else {
            const auto left = std::max(*next - Clock::now(), Clock::duration::zero());
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
            timeout.tv_sec = static_cast<time_t>(seconds.count());
            timeout.tv_nsec = static_cast<long>((left - seconds).count());
        }
    }
    if (ppoll(polled_.data(), polled_.size(), wait, nullptr) < 0) {
        waitedOn_.clear();
        if (errno == EINTR) return;  // a signal: the next turn looks again
        throw Fatal("The bar's wait for events failed.");
    }

    ready_.clear();
    for (std::size_t i = 0; i < polled_.size(); ++i) {
        WatchSource& w = *waitedOn_[i];
        w.revents = polled_[i].revents;
        if (w.revents || w.waits) ready_.push_back(waitedOn_[i]);
    }
    waitedOn_.clear();
    const Time now = Clock::now();
    due_.clear();
    for (const auto& t : timers_)
        if (t->armed && t->due <= now) due_.push_back(t);
    std::sort(due_.begin(), due_.end(), [](const auto& a, const auto& b) {
        return a->due != b->due ? a->due < b->due : a->order < b->order;
    });

    for (const auto& w : ready_) {
        if (!w->loop) continue;  // dropped by a handler before it
        w->onReady(w->revents);
        if (quit_) break;
    }
    ready_.clear();
    for (const auto& t : due_) {
        if (quit_) break;
        // Stopped or moved later by a handler before it.
        if (!t->loop || !t->armed || t->due > now) continue;
        if (t->interval > Clock::duration::zero()) {
            const auto missed = (now - t->due) / t->interval;
            t->due += t->interval * (missed + 1);
        } else {
            t->armed = false;  // before the call, so that the handler may arm it again
        }
        t->onTime();
    }
    due_.clear();
}

EventLoop::Watch::Watch(EventLoop& loop, int fd, short events, Handler onReady, Queued queued)
    : source_(std::make_shared<WatchSource>(
          WatchSource{&loop, fd, events, std::move(onReady), std::move(queued)})) {
    loop.watches_.push_back(source_);
}

EventLoop::Watch& EventLoop::Watch::operator=(Watch&& other) noexcept {
    if (this != &other) {
        Unregister();
        source_ = std::move(other.source_);
    }
    return *this;
}

EventLoop::Watch::~Watch() { Unregister(); }

void EventLoop::Watch::Unregister() noexcept {
    if (!source_ || !source_->loop) return;
    source_->loop->Drop(source_.get());
    source_->loop = nullptr;
}

void EventLoop::Watch::Set(int fd, short events) noexcept {
    if (!source_) return;
    source_->fd = fd;
    source_->events = events;
}

EventLoop::Timer::Timer(EventLoop& loop, Handler onTime)
    : source_(std::make_shared<TimerSource>(TimerSource{&loop, loop.registered_++, std::move(onTime)})) {
    loop.timers_.push_back(source_);
}

EventLoop::Timer& EventLoop::Timer::operator=(Timer&& other) noexcept {
    if (this != &other) {
        Unregister();
        source_ = std::move(other.source_);
    }
    return *this;
}

EventLoop::Timer::~Timer() { Unregister(); }

void EventLoop::Timer::Unregister() noexcept {
    if (!source_ || !source_->loop) return;
    source_->loop->Drop(source_.get());
    source_->loop = nullptr;
}

void EventLoop::Timer::At(Time deadline) noexcept {
    if (!source_) return;
    source_->armed = true;
    source_->due = deadline;
    source_->interval = Clock::duration::zero();
}

void EventLoop::Timer::Every(Clock::duration interval) noexcept {
    if (!source_) return;
    source_->armed = true;
    source_->due = Clock::now() + interval;
    source_->interval = interval;
}

void EventLoop::Timer::Stop() noexcept {
    if (source_) source_->armed = false;
}

bool EventLoop::Timer::Armed() const noexcept { return source_ && source_->armed; }

}  // namespace posix

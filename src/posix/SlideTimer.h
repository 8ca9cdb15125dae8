#pragma once
// The slide timer of a Linux shell. The Windows bar's 2 ms timers tick at the system's pace, every
// 10 ms or more; a slide steps as often here, and the timer runs only while a slide does, so that
// a still bar costs no wake-ups.
#include <chrono>

#include "posix/EventLoop.h"

namespace posix {

constexpr std::chrono::milliseconds kSlideTick{10};

// Runs the timer every kSlideTick while `sliding`, stops it otherwise; a running slide keeps its
// schedule.
inline void SlideWhile(EventLoop::Timer& timer, bool sliding) noexcept {
    if (sliding == timer.Armed()) return;
    if (sliding)
        timer.Every(kSlideTick);
    else
        timer.Stop();
}

}  // namespace posix

#pragma once
// A bus connection waited on in the event loop: its descriptor and its deadline, as sd-bus asks for
// them after each use. The remote and the notifier each keep one for their own connection.
#include <functional>

#include "mpris/SdBus.h"
#include "posix/EventLoop.h"

namespace mpris {

class BusWaits {
public:
    // `process` runs when the bus is ready or its deadline comes: it calls sd_bus_process.
    BusWaits(posix::EventLoop& loop, const std::function<void()>& process);

    // What to wait for next, as sd-bus says after everything done with `bus`; nothing without one.
    void Rearm(const SdBus* sd, sd_bus* bus) noexcept;

private:
    posix::EventLoop::Watch fd_;
    posix::EventLoop::Timer deadline_;
};

}  // namespace mpris

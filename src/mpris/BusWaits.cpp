#include "mpris/BusWaits.h"

#include <poll.h>

#include <chrono>
#include <cstdint>

namespace mpris {

BusWaits::BusWaits(posix::EventLoop& loop, const std::function<void()>& process)
    : fd_(loop, -1, 0, [process](short) { process(); }), deadline_(loop, process) {}

void BusWaits::Rearm(const SdBus* sd, sd_bus* bus) noexcept {
    if (!bus) {
        fd_.Set(-1, 0);
        deadline_.Stop();
        return;
    }
    const int events = sd->sd_bus_get_events(bus);
    fd_.Set(sd->sd_bus_get_fd(bus), events < 0 ? POLLIN : static_cast<short>(events));
    // A deadline on CLOCK_MONOTONIC in microseconds, 0 for at once, UINT64_MAX for none.
    std::uint64_t deadline = 0;
    if (sd->sd_bus_get_timeout(bus, &deadline) < 0 || deadline == UINT64_MAX)
        deadline_.Stop();
    else
        deadline_.At(posix::EventLoop::Time(std::chrono::microseconds(deadline)));
}

}  // namespace mpris

#include "mpris/Notify.h"


#include <cstdint>

#include "mpris/BusWaits.h"
#include "mpris/SdBus.h"

namespace mpris::notify {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kAppName = "brivel";
constexpr std::int32_t kServersChoice = -1;  // expire_timeout: as the server sees fit

}  // namespace

struct Notifier::Impl {
    std::function<void()> onSettled;
    const mpris::SdBus* sd = nullptr;
    mpris::Bus bus;
    int onTheirWay = 0;
    std::uint32_t shown = 0;  // the server's id of the last notification, which the next replaces
    mpris::BusWaits waits;
    posix::EventLoop::Timer giveUp;  // sd-bus's own time-outs do not bound a bus that never answers

    Impl(posix::EventLoop& loop, std::function<void()> settled)
        : onSettled(std::move(settled)),
          waits(loop, [this] { Process(); }),
          giveUp(loop, [this] { Settle(); }) {}

    void Send(const std::string& summary, const std::string& body) noexcept {
        if (!sd) sd = mpris::LoadSdBus();
        if (!sd) return;
        if (!bus) {
            sd_bus* raw = nullptr;
            if (sd->sd_bus_open_user(&raw) < 0) return;
            bus.reset(raw);
            sd->sd_bus_set_exit_on_disconnect(raw, 0);
        }
        sd_bus_message* raw = nullptr;
        if (sd->sd_bus_message_new_method_call(bus.get(), &raw, kService, kPath, kService, "Notify") < 0) {
            if (onTheirWay == 0) Settle();
            return;
        }
        const mpris::Message m(raw);
        // app name, replaces id, icon, summary, body, actions, hints, expire time-out. A server that
        // is not running may be started by the bus: that, too, is bounded by the time-out.
        const auto usec = static_cast<std::uint64_t>(std::chrono::microseconds(kTimeout).count());
        if (sd->sd_bus_message_append(raw, "susssasa{sv}i", kAppName, shown, "", summary.c_str(),
                                      body.c_str(), 0, 0, kServersChoice) < 0 ||
            sd->sd_bus_call_async(bus.get(), nullptr, raw, &Impl::OnAnswer, this, usec) < 0) {
            if (onTheirWay == 0) Settle();
            return;
        }
        ++onTheirWay;
        giveUp.At(posix::EventLoop::Clock::now() + kTimeout);
        Rearm();
    }

    static int OnAnswer(sd_bus_message* m, void* self, sd_bus_error*) noexcept {
        auto& impl = *static_cast<Impl*>(self);
        std::uint32_t id = 0;
        if (!impl.sd->sd_bus_message_is_method_error(m, nullptr) &&
            impl.sd->sd_bus_message_read_basic(m, 'u', &id) > 0)
            impl.shown = id;
        --impl.onTheirWay;
        return 0;  // whatever came: a negative value would end sd_bus_process() with it
    }

    void Process() noexcept {
        if (!bus) return;
        int r;
        do {
            r = sd->sd_bus_process(bus.get(), nullptr);
        } while (r > 0);
        // Outside sd_bus_process(), where the connection may go.
        if (onTheirWay <= 0 || !sd->sd_bus_is_open(bus.get()))
            Settle();
        else
            Rearm();
    }

    void Rearm() noexcept { waits.Rearm(sd, bus.get()); }

    // Done with the connection, whatever became of what was on its way.
    void Settle() noexcept {
        const bool was = bus || onTheirWay > 0;
        bus.reset();
        onTheirWay = 0;
        giveUp.Stop();
        Rearm();
        if (was && onSettled) onSettled();
    }
};

Notifier::Notifier(posix::EventLoop& loop, std::function<void()> onSettled)
    : impl_(std::make_unique<Impl>(loop, std::move(onSettled))) {}

Notifier::~Notifier() = default;

void Notifier::Send(const std::string& summary, const std::string& body) noexcept {
    impl_->Send(summary, body);
}

bool Notifier::Sending() const noexcept { return impl_->onTheirWay > 0; }

void SendBeforeExit(const std::string& summary, const std::string& body,
                    std::chrono::milliseconds within) noexcept try {
    posix::EventLoop loop;
    Notifier notifier(loop, [&loop] { loop.Quit(); });
    notifier.Send(summary, body);
    if (!notifier.Sending()) return;
    posix::EventLoop::Timer end(loop, [&loop] { loop.Quit(); });
    end.At(posix::EventLoop::Clock::now() + within);
    loop.Run();
} catch (...) {
    // The loop's wait failed: the report is on stderr already.
}

}  // namespace mpris::notify

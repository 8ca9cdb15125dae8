#include "mpris/Remote.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "core/PlayerChoice.h"
#include "mpris/BusWaits.h"
#include "mpris/SdBus.h"

namespace mpris {

namespace {

constexpr std::uint64_t kCallTimeoutUsec = 1'000'000;  // a player that takes longer has hung
// How long a command given during the first look at the bus waits for the players' statuses still
// to come, once the names are in. A healthy player answers within milliseconds; one that has not
// by then may have hung, and waiting for its time-out would hold the click back a second.
constexpr std::chrono::milliseconds kSurveyGrace{50};
// The most commands kept while the first look lasts: more than anyone clicks in its 50 ms.
constexpr std::size_t kMostDeferred = 16;
constexpr const char* kBusService = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";
constexpr const char* kPlayerPath = "/org/mpris/MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";

// Only the MPRIS names: the bus filters the rest out before it reaches us.
constexpr const char* kOwnerMatch =
    "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
    "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0namespace='org.mpris.MediaPlayer2'";
constexpr const char* kStatusMatch =
    "type='signal',path='/org/mpris/MediaPlayer2',interface='org.freedesktop.DBus.Properties',"
    "member='PropertiesChanged',arg0='org.mpris.MediaPlayer2.Player'";

// Each command's method, row i for command i: one missing or out of place does not build.
struct CommandMember {
    Command command;
    const char* member;
};
constexpr CommandMember kMembers[] = {
    {Command::Previous, "Previous"}, {Command::Pause, "Pause"}, {Command::Stop, "Stop"},
    {Command::Play, "Play"},         {Command::Next, "Next"},
};
static_assert(core::buttons::IsIndexedByCommand(kMembers), "every button's command needs its method here");

const char* MemberOf(Command command) noexcept { return kMembers[static_cast<std::size_t>(command)].member; }

bool StartsWith(std::string_view text, std::string_view prefix) noexcept {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

struct Remote::Impl {
    struct Player {
        std::string owner;  // the unique name PropertiesChanged comes from; "" until known
        core::players::PlaybackStatus status = core::players::PlaybackStatus::Unknown;
        std::uint64_t lastActive = 0;
        bool awaited = false;  // the first look asked for its status, which has not come yet
    };
    enum class Question { Owner, Status };
    struct Pending {
        Question question;
        std::string name;
        bool survey;  // part of the first look at the bus
    };

    std::string prefix;
    bool tried = false;         // Connect() has run: a bus that failed or went away stays gone
    const SdBus* sd = nullptr;  // set once tried, nullptr without libsystemd
    Bus bus;
    std::map<std::string, Player> players;     // by well-known name
    std::map<std::uint64_t, Pending> pending;  // our questions by cookie
    std::uint64_t clock = 0;                   // the last activity's sequence number
    bool surveying = false;                    // ListNames or its follow-up questions unanswered
    int surveyReplies = 0;                     // replies the survey still waits for
    bool surveyFailed = false;                 // ListNames went unanswered: look again on the next command
    std::vector<Command> deferred;             // given while surveying, in order
    bool broken = false;                       // a handler ran out of memory: drop the bus after processing
    // Till when a command given during the survey waits for its answers; set once ListNames is answered.
    std::optional<posix::EventLoop::Time> graceEnd;

    // Registered from the start, waiting on nothing until there is a bus.
    BusWaits waits;
    posix::EventLoop::Timer grace;  // armed while a deferred command waits for the survey

    Impl(std::string playerPrefix, posix::EventLoop& loop)
        : prefix(std::move(playerPrefix)), waits(loop, [this] { Process(); }), grace(loop, [this] {
              TryDeferred();
              Rearm();
          }) {}

    void Rearm() noexcept { waits.Rearm(sd, bus.get()); }

    void Connect() noexcept {
        if (tried) return;
        tried = true;
        sd = LoadSdBus();
        if (!sd) return;
        sd_bus* raw = nullptr;
        if (sd->sd_bus_open_user(&raw) < 0) return;
        bus.reset(raw);
        sd->sd_bus_set_exit_on_disconnect(raw, 0);
        // The matches go first: the bus handles our messages in order, so no name that appears
        // after ListNames is answered can be missed.
        if (sd->sd_bus_add_match_async(raw, nullptr, kOwnerMatch, &Impl::OnNameOwnerChanged,
                                       &Impl::OnMatchAdded, this) < 0 ||
            sd->sd_bus_add_match_async(raw, nullptr, kStatusMatch, &Impl::OnPropertiesChanged,
                                       &Impl::OnMatchAdded, this) < 0) {
            bus.reset();
            return;
        }
        Survey();
    }

    // Sends a call whose answer, error or time-out comes to handler; its cookie, 0 if not sent.
    std::uint64_t Call(const char* destination, const char* path, const char* interface, const char* member,
                       sd_bus_message_handler_t handler, const char* arg1 = nullptr,
                       const char* arg2 = nullptr) noexcept {
        sd_bus_message* raw = nullptr;
        if (sd->sd_bus_message_new_method_call(bus.get(), &raw, destination, path, interface, member) < 0)
            return 0;
        const Message m(raw);
        sd->sd_bus_message_set_auto_start(raw, 0);  // talk only to players that run, never start one
        if (arg1 && sd->sd_bus_message_append_basic(raw, 's', arg1) < 0) return 0;
        if (arg2 && sd->sd_bus_message_append_basic(raw, 's', arg2) < 0) return 0;
        if (sd->sd_bus_call_async(bus.get(), nullptr, raw, handler, this, kCallTimeoutUsec) < 0) return 0;
        std::uint64_t cookie = 0;
        sd->sd_bus_message_get_cookie(raw, &cookie);
        return cookie;
    }

    void Survey() noexcept {
        surveyFailed = false;
        graceEnd.reset();
        surveying = Call(kBusService, kBusPath, kBusService, "ListNames", &Impl::OnListNames) != 0;
        surveyReplies = surveying ? 1 : 0;
        if (!surveying) surveyFailed = true;
    }

    void AskAbout(Question what, const std::string& name, bool survey) {
        const std::uint64_t cookie =
            what == Question::Owner
                ? Call(kBusService, kBusPath, kBusService, "GetNameOwner", &Impl::OnAnswer, name.c_str())
                : Call(name.c_str(), kPlayerPath, kPropertiesInterface, "Get", &Impl::OnAnswer,
                       kPlayerInterface, "PlaybackStatus");
        if (cookie == 0) return;
        pending.emplace(cookie, Pending{what, name, survey});
        if (!survey) return;
        ++surveyReplies;
        if (what == Question::Status) players[name].awaited = true;
    }

    void SurveyReplied() {
        if (--surveyReplies <= 0) surveying = false;
        TryDeferred();
    }

    // A command given during the first look goes as soon as the answers in hand settle the choice,
    // or once the grace is over, whichever comes first; before the names are in, it waits.
    void TryDeferred() noexcept try {
        if (deferred.empty() || !graceEnd) return;
        const bool mayWait = surveying && posix::EventLoop::Clock::now() < *graceEnd;
        const std::optional<std::string> target = core::players::ChoosePlayerNow(List(), prefix, mayWait);
        if (!target) {
            grace.At(*graceEnd);
            return;
        }
        grace.Stop();
        for (const Command command : deferred) SendTo(*target, command);
        deferred.clear();
    } catch (...) {
        deferred.clear();  // out of memory while choosing: lost, like those to a player that has hung
    }

    void SendTo(const std::string& target, Command command) noexcept {
        if (target.empty()) return;
        Call(target.c_str(), kPlayerPath, kPlayerInterface, MemberOf(command), &Impl::OnCommandAnswered);
    }

    std::vector<core::players::PlayerInfo> List() const {
        std::vector<core::players::PlayerInfo> list;
        list.reserve(players.size());
        for (const auto& [name, p] : players) list.push_back({name, p.status, p.lastActive, p.awaited});
        return list;
    }

    // Once the first look is over no status is awaited, and this is ChoosePlayer's pick.
    std::string Target() const { return *core::players::ChoosePlayerNow(List(), prefix, false); }

    void Lost() noexcept {
        bus.reset();
        broken = false;
        players.clear();
        pending.clear();
        surveying = false;
        deferred.clear();
        graceEnd.reset();
        grace.Stop();
    }

    // The handlers return 0 whatever they find: a negative value would end sd_bus_process() with it.
    static int OnMatchAdded(sd_bus_message*, void*, sd_bus_error*) noexcept {
        return 0;  // without the match we only miss updates; the connection stays
    }

    static int OnCommandAnswered(sd_bus_message*, void*, sd_bus_error*) noexcept {
        return 0;  // an error or time-out from a player is nothing the user is told about
    }

    static int OnListNames(sd_bus_message* m, void* self, sd_bus_error*) noexcept {
        static_cast<Impl*>(self)->ListNamesAnswered(m);
        return 0;
    }

    void ListNamesAnswered(sd_bus_message* m) noexcept try {
        if (sd->sd_bus_message_is_method_error(m, nullptr)) {
            surveyFailed = true;
        } else if (sd->sd_bus_message_enter_container(m, 'a', "s") > 0) {
            const char* name = nullptr;
            while (sd->sd_bus_message_read_basic(m, 's', &name) > 0) {
                // A name already known came with NameOwnerChanged while ListNames was on its way.
                if (!StartsWith(name, core::players::kBusPrefix) || players.count(name)) continue;
                players.emplace(name, Player{});
                AskAbout(Question::Owner, name, true);
                AskAbout(Question::Status, name, true);
            }
        }
        graceEnd = posix::EventLoop::Clock::now() + kSurveyGrace;
        SurveyReplied();
    } catch (...) {
        broken = true;  // out of memory: give up on the bus rather than half-track it
    }

    static int OnAnswer(sd_bus_message* m, void* self, sd_bus_error*) noexcept {
        static_cast<Impl*>(self)->Answered(m);
        return 0;
    }

    void Answered(sd_bus_message* m) noexcept try {
        std::uint64_t cookie = 0;
        sd->sd_bus_message_get_reply_cookie(m, &cookie);
        const auto it = pending.find(cookie);
        if (it == pending.end()) return;
        const Pending asked = it->second;
        pending.erase(it);
        const auto player = players.find(asked.name);
        // Answered, failed or timed out: nothing more to wait for.
        if (player != players.end() && asked.survey && asked.question == Question::Status)
            player->second.awaited = false;
        if (player != players.end() && !sd->sd_bus_message_is_method_error(m, nullptr)) {
            Player& p = player->second;
            const char* text = nullptr;
            if (asked.question == Question::Owner) {
                if (sd->sd_bus_message_read_basic(m, 's', &text) > 0 && p.owner.empty()) p.owner = text;
            } else if (sd->sd_bus_message_read(m, "v", "s", &text) > 0) {
                // An answer from an owner the name has since left behind tells nothing.
                const char* sender = sd->sd_bus_message_get_sender(m);
                if (p.owner.empty() || (sender && p.owner == sender))
                    p.status = core::players::ParseStatus(text);
            }
        }
        if (asked.survey) SurveyReplied();
    } catch (...) {
        broken = true;
    }

    static int OnNameOwnerChanged(sd_bus_message* m, void* self, sd_bus_error*) noexcept {
        static_cast<Impl*>(self)->OwnerChanged(m);
        return 0;
    }

    void OwnerChanged(sd_bus_message* m) noexcept try {
        const char* name = nullptr;
        const char* oldOwner = nullptr;
        const char* newOwner = nullptr;
        if (sd->sd_bus_message_read(m, "sss", &name, &oldOwner, &newOwner) < 0) return;
        if (!StartsWith(name, core::players::kBusPrefix)) return;
        if (!*newOwner) {
            players.erase(name);
            return;
        }
        Player& p = players[name];
        p = Player{newOwner, core::players::PlaybackStatus::Unknown, ++clock};
        AskAbout(Question::Status, name, false);
    } catch (...) {
        broken = true;
    }

    static int OnPropertiesChanged(sd_bus_message* m, void* self, sd_bus_error*) noexcept {
        static_cast<Impl*>(self)->PropertiesChanged(m);
        return 0;
    }

    void PropertiesChanged(sd_bus_message* m) noexcept {
        const char* sender = sd->sd_bus_message_get_sender(m);
        const char* interface = nullptr;
        if (!sender || sd->sd_bus_message_read_basic(m, 's', &interface) < 0) return;
        if (std::strcmp(interface, kPlayerInterface) != 0) return;
        if (sd->sd_bus_message_enter_container(m, 'a', "{sv}") <= 0) return;
        const char* text = nullptr;
        while (!text && sd->sd_bus_message_enter_container(m, 'e', "sv") > 0) {
            const char* key = nullptr;
            if (sd->sd_bus_message_read_basic(m, 's', &key) <= 0) return;
            if (std::strcmp(key, "PlaybackStatus") == 0) {
                if (sd->sd_bus_message_read(m, "v", "s", &text) <= 0) return;
            } else if (sd->sd_bus_message_skip(m, "v") < 0) {
                return;
            }
            if (sd->sd_bus_message_exit_container(m) < 0) return;
        }
        if (!text) return;
        const core::players::PlaybackStatus status = core::players::ParseStatus(text);
        // One program may own several names (a player and its instance name, or playerctld).
        for (auto& [name, p] : players) {
            if (p.owner != sender) continue;
            p.awaited = false;  // it has told us, without being asked
            if (p.status == status) continue;
            p.status = status;
            p.lastActive = ++clock;
        }
        TryDeferred();
    }

    void Execute(Command command) noexcept try {
        Connect();
        if (!bus) return;
        if (surveyFailed) Survey();
        if (surveying) {
            // Quick clicks during the first look each count; a look that never ends keeps the first
            // few, not a growing list.
            if (deferred.size() < kMostDeferred) deferred.push_back(command);
            TryDeferred();
            return;
        }
        SendTo(Target(), command);
    } catch (...) {
        // Out of memory while choosing: the command is lost, like one to a player that has hung.
    }

    void Process() noexcept {
        if (!bus) return;
        int r;
        do {
            r = sd->sd_bus_process(bus.get(), nullptr);
        } while (r > 0 && !broken);
        // Only here, outside sd_bus_process(), may the connection go.
        if (broken || !sd->sd_bus_is_open(bus.get())) Lost();
        Rearm();
    }
};

Remote::Remote(std::string playerPrefix, posix::EventLoop& loop)
    : impl_(std::make_unique<Impl>(std::move(playerPrefix), loop)) {}

Remote::~Remote() = default;

void Remote::SetPlayer(std::string playerPrefix) { impl_->prefix = std::move(playerPrefix); }

void Remote::Connect() noexcept {
    impl_->Connect();
    impl_->Rearm();
}

void Remote::Execute(Command command) noexcept {
    impl_->Execute(command);
    impl_->Rearm();
}

int Remote::Fd() const noexcept { return impl_->bus ? impl_->sd->sd_bus_get_fd(impl_->bus.get()) : -1; }

std::string Remote::Target() const { return impl_->Target(); }

}  // namespace mpris

// A stand-in MPRIS player for the remote's tests: it owns org.mpris.MediaPlayer2.<name> on the session
// bus, answers the five transport methods of org.mpris.MediaPlayer2.Player and its PlaybackStatus
// property, and writes one line per call it receives to a log file, so a test sees which player got
// which command.
//
//   mpris_player <name> <log file> [--status Playing|Paused|Stopped] [--hang-ms N]
//
// --hang-ms makes it hang on every transport call: it logs the call and then sits for N ms without
// touching the bus before it answers, like a player whose main loop is stuck. The test-only method
// org.brivel.StandIn.SetStatus(s) changes the status as a user would in the player's own window; it
// is not logged. "ready" on stdout says the name is owned and the object is there.
#include <systemd/sd-bus.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* kPath = "/org/mpris/MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";

struct Player {
    sd_bus* bus = nullptr;
    std::FILE* log = nullptr;
    std::string status = "Stopped";
    long hangMs = 0;
};

void SetStatus(Player& p, const char* status) {
    if (p.status == status) return;
    p.status = status;
    sd_bus_emit_properties_changed(p.bus, kPath, kPlayerInterface, "PlaybackStatus", nullptr);
}

int OnTransport(sd_bus_message* m, void* userdata, sd_bus_error*) {
    Player& p = *static_cast<Player*>(userdata);
    const char* member = sd_bus_message_get_member(m);
    std::fprintf(p.log, "%s\n", member);
    std::fflush(p.log);
    if (std::strcmp(member, "Play") == 0) SetStatus(p, "Playing");
    if (std::strcmp(member, "Pause") == 0) SetStatus(p, "Paused");
    if (std::strcmp(member, "Stop") == 0) SetStatus(p, "Stopped");
    if (p.hangMs > 0) {
        const timespec pause{p.hangMs / 1000, (p.hangMs % 1000) * 1'000'000};
        nanosleep(&pause, nullptr);
    }
    return sd_bus_reply_method_return(m, "");
}

int OnSetStatus(sd_bus_message* m, void* userdata, sd_bus_error*) {
    const char* status = nullptr;
    const int r = sd_bus_message_read(m, "s", &status);
    if (r < 0) return r;
    SetStatus(*static_cast<Player*>(userdata), status);
    return sd_bus_reply_method_return(m, "");
}

int GetStatus(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
              sd_bus_error*) {
    return sd_bus_message_append(reply, "s", static_cast<Player*>(userdata)->status.c_str());
}

const sd_bus_vtable kPlayerVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Previous", "", "", OnTransport, 0),
    SD_BUS_METHOD("Play", "", "", OnTransport, 0),
    SD_BUS_METHOD("Pause", "", "", OnTransport, 0),
    SD_BUS_METHOD("Stop", "", "", OnTransport, 0),
    SD_BUS_METHOD("Next", "", "", OnTransport, 0),
    SD_BUS_PROPERTY("PlaybackStatus", "s", GetStatus, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable kControlVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("SetStatus", "s", "", OnSetStatus, 0),
    SD_BUS_VTABLE_END,
};

int Fail(const char* what, int r) {
    std::fprintf(stderr, "mpris_player: %s: %s\n", what, std::strerror(-r));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: mpris_player <name> <log file> [--status S] [--hang-ms N]\n");
        return 2;
    }
    Player p;
    for (int i = 3; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--status") == 0) p.status = argv[i + 1];
        if (std::strcmp(argv[i], "--hang-ms") == 0) p.hangMs = std::strtol(argv[i + 1], nullptr, 10);
    }
    p.log = std::fopen(argv[2], "a");
    if (!p.log) return Fail("log file", -errno);

    int r = sd_bus_open_user(&p.bus);
    if (r < 0) return Fail("session bus", r);
    r = sd_bus_add_object_vtable(p.bus, nullptr, kPath, kPlayerInterface, kPlayerVtable, &p);
    if (r < 0) return Fail("player object", r);
    r = sd_bus_add_object_vtable(p.bus, nullptr, kPath, "org.brivel.StandIn", kControlVtable, &p);
    if (r < 0) return Fail("control object", r);
    const std::string name = std::string("org.mpris.MediaPlayer2.") + argv[1];
    // The same name's last owner may be on its way out (a test restarting a player): wait for it.
    for (int tries = 0; (r = sd_bus_request_name(p.bus, name.c_str(), 0)) == -EEXIST && tries < 100;
         ++tries) {
        const timespec pause{0, 50'000'000};
        nanosleep(&pause, nullptr);
    }
    if (r < 0) return Fail(name.c_str(), r);
    std::printf("ready\n");
    std::fflush(stdout);

    // Until the bus goes away (the test's daemon ends) or a signal ends us.
    for (;;) {
        r = sd_bus_process(p.bus, nullptr);
        if (r < 0) break;
        if (r > 0) continue;
        if (sd_bus_wait(p.bus, UINT64_MAX) < 0) break;
    }
    sd_bus_close_unref(p.bus);
    std::fclose(p.log);
    return 0;
}

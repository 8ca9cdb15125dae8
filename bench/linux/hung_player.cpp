// A player that has hung, for the bench's first call with a hung player on the bus: it takes
// org.mpris.MediaPlayer2.<name> on the session bus and then never reads the bus again, so no call
// to it is ever answered, Get of PlaybackStatus included. The bus still holds the name for it, as
// it does for a player whose main loop is stuck. "ready" on stdout says the name is held.
//
//   hung_player <name>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: hung_player <name>\n");
        return 2;
    }
    sd_bus* bus = nullptr;
    int r = sd_bus_open_user(&bus);
    if (r < 0) {
        std::fprintf(stderr, "hung_player: session bus: %s\n", std::strerror(-r));
        return 1;
    }
    const std::string name = std::string("org.mpris.MediaPlayer2.") + argv[1];
    r = sd_bus_request_name(bus, name.c_str(), 0);
    if (r < 0) {
        std::fprintf(stderr, "hung_player: %s: %s\n", name.c_str(), std::strerror(-r));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    // Stuck: the connection stays open and unread until a signal ends the process.
    for (;;) pause();
}

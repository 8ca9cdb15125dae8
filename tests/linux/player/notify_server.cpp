// A stand-in notification server for the tests of the bar's reports: it owns
// org.freedesktop.Notifications on the session bus, answers Notify with a new id each time, and
// writes one line per notification to a log file:
//
//   <app name> TAB <replaces id> TAB <summary> TAB <body>     (backslash, tab and newline escaped)
//
//   notify_server <log file>
//
// "ready" on stdout says the name is owned and the object is there. A test that wants a server that
// has hung stops the process (SIGSTOP): it keeps its name and answers nothing.
#include <systemd/sd-bus.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

struct Server {
    std::FILE* log = nullptr;
    std::uint32_t lastId = 0;
};

std::string Escaped(const char* text) {
    std::string out;
    for (const char* c = text; *c; ++c) {
        if (*c == '\\')
            out += "\\\\";
        else if (*c == '\t')
            out += "\\t";
        else if (*c == '\n')
            out += "\\n";
        else
            out += *c;
    }
    return out;
}

int OnNotify(sd_bus_message* m, void* userdata, sd_bus_error*) {
    Server& s = *static_cast<Server*>(userdata);
    const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
    std::uint32_t replaces = 0;
    int r = sd_bus_message_read(m, "susss", &app, &replaces, &icon, &summary, &body);
    if (r < 0) return r;
    // The actions, hints and time-out are read only to check the message is whole.
    if ((r = sd_bus_message_skip(m, "asa{sv}")) < 0) return r;
    std::int32_t timeout = 0;
    if ((r = sd_bus_message_read(m, "i", &timeout)) < 0) return r;
    std::fprintf(s.log, "%s\t%u\t%s\t%s\n", Escaped(app).c_str(), replaces, Escaped(summary).c_str(),
                 Escaped(body).c_str());
    std::fflush(s.log);
    return sd_bus_reply_method_return(m, "u", ++s.lastId);
}

const sd_bus_vtable kVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", OnNotify, 0),
    SD_BUS_VTABLE_END,
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: notify_server <log file>\n");
        return 2;
    }
    Server s;
    s.log = std::fopen(argv[1], "a");
    sd_bus* bus = nullptr;
    if (!s.log || sd_bus_open_user(&bus) < 0) return 1;
    if (sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/Notifications",
                                 "org.freedesktop.Notifications", kVtable, &s) < 0 ||
        sd_bus_request_name(bus, "org.freedesktop.Notifications", 0) < 0)
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    // Until the bus goes away (the test's daemon ends) or a signal ends us.
    for (;;) {
        const int r = sd_bus_process(bus, nullptr);
        if (r < 0) break;
        if (r > 0) continue;
        if (sd_bus_wait(bus, UINT64_MAX) < 0) break;
    }
    sd_bus_close_unref(bus);
    std::fclose(s.log);
    return 0;
}

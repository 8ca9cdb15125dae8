// The desktop notifications of the Linux bar against a stand-in notification server
// (tests/linux/player/notify_server) on a private session bus, and against buses and servers that are
// missing or never answer: the report arrives whole, and nothing ever holds the loop up.
#include "mpris/Notify.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "BusTest.h"
#include "posix/OwnedFd.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using bustest::Child;
using bustest::Idle;
using bustest::PrivateBus;
using bustest::RunUntil;
using posix::EventLoop;
using Lines = std::vector<std::string>;

// The notifier waits on nothing and has no deadline: its connection is closed.
bool Quiet(const EventLoop& loop) { return loop.Watched() == 0 && Idle(loop); }

class Temporary {
public:
    Temporary() {
        std::string pattern = (fs::temp_directory_path() / "brivel-notify-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~Temporary() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// The stand-in server, logging one line per notification.
class Server {
public:
    explicit Server(const fs::path& log) : log_(log), process_({NOTIFY_SERVER, log.string()}) {
        ready_ = process_.FirstLine() == "ready";
    }
    bool Ready() const { return ready_; }
    void Hang() { process_.Stop(); }
    Lines Log() const { return bustest::ReadLines(log_); }

private:
    fs::path log_;
    Child process_;
    bool ready_ = false;
};

// Sets an environment variable for the life of the object.
class Variable {
public:
    Variable(const char* name, const std::string& value) : name_(name) {
        const char* old = getenv(name);
        if (old) old_ = old;
        had_ = old != nullptr;
        setenv(name, value.c_str(), 1);
    }
    ~Variable() { had_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

class NotifyOnABus : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(bus_.Address().empty()) << "dbus-daemon gave no address";
        ASSERT_FALSE(dir_.Path().empty());
    }
    PrivateBus bus_;
    Temporary dir_;
    EventLoop loop_;
};

TEST_F(NotifyOnABus, TheServerGetsTheReportAndEachReplacesTheOneBefore) {
    Server server(dir_.Path() / "server.log");
    ASSERT_TRUE(server.Ready());
    mpris::notify::Notifier notifier(loop_);
    const std::string report = "Invalid picture: /home/u/.config/brivel/skins/t/bg.bmp: the file is empty";
    notifier.Send("The skin could not be loaded again", report);
    EXPECT_TRUE(notifier.Sending());
    ASSERT_TRUE(RunUntil(loop_, [&] { return !notifier.Sending() && Quiet(loop_); }));
    notifier.Send("The skin could not be loaded again", "Type mismatch\twith a tab");
    ASSERT_TRUE(RunUntil(loop_, [&] { return !notifier.Sending() && Quiet(loop_); }));
    EXPECT_EQ(server.Log(),
              (Lines{"brivel\t0\tThe skin could not be loaded again\t" + report,
                     "brivel\t1\tThe skin could not be loaded again\tType mismatch\\twith a tab"}));
}

TEST_F(NotifyOnABus, NoServerOrAServerThatHasHungIsGivenUp) {
    for (const bool hung : {false, true}) {
        SCOPED_TRACE(hung ? "a server that has hung" : "no server on the bus");
        std::optional<Server> server;
        if (hung) {
            server.emplace(dir_.Path() / "hung.log");
            ASSERT_TRUE(server->Ready());
            server->Hang();
        }
        mpris::notify::Notifier notifier(loop_);
        notifier.Send("summary", "body");
        EXPECT_TRUE(notifier.Sending()) << "Send waited for the answer";
        EXPECT_TRUE(RunUntil(loop_, [&] { return !notifier.Sending() && Quiet(loop_); }));
    }
}

TEST(NotifyWithoutAServer, ABusThatIsMissingOrNeverAnswersIsGivenUp) {
    // A socket that takes connections and never says a word: sd-bus alone would wait far longer
    // than the notifier may for the bus's greeting.
    Temporary dir;
    const std::string silent = (dir.Path() / "silent").string();
    const posix::OwnedFd listener(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, silent.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener.get(), 4), 0);
    const struct {
        const char* what;
        std::string address;
        bool tries;  // a connection is made and given up, rather than none at all
    } cases[] = {
        {"an address where nothing listens", "unix:path=/nonexistent/brivel/bus", false},
        {"an address of a kind sd-bus cannot reach", "autolaunch:", false},
        {"a bus that never answers", "unix:path=" + silent, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Variable bus("DBUS_SESSION_BUS_ADDRESS", c.address);
        EventLoop loop;
        int settled = 0;
        mpris::notify::Notifier notifier(loop, [&] { ++settled; });
        notifier.Send("summary", "body");
        EXPECT_EQ(notifier.Sending(), c.tries);
        EXPECT_TRUE(RunUntil(loop, [&] { return !notifier.Sending() && Quiet(loop); }));
        EXPECT_EQ(settled, c.tries ? 1 : 0);
    }
}

// For a program about to end: a server that answers has the report by the time it returns; one
// that has hung does not keep it.
TEST_F(NotifyOnABus, SendBeforeExitReturnsOnceTakenOrWithinItsTime) {
    for (const bool hung : {false, true}) {
        SCOPED_TRACE(hung ? "a server that has hung" : "a server that answers");
        Server server(dir_.Path() / (hung ? "hung.log" : "server.log"));
        ASSERT_TRUE(server.Ready());
        if (hung) server.Hang();
        std::packaged_task<void()> send(
            [] { mpris::notify::SendBeforeExit("Stopped", "the report", 300ms); });
        auto returned = send.get_future();
        std::thread sender(std::move(send));
        if (returned.wait_for(bustest::kDeadline) != std::future_status::ready) {
            sender.detach();
            FAIL() << "SendBeforeExit never returned";
        }
        sender.join();
        if (!hung) {
            EXPECT_EQ(server.Log(), Lines{"brivel\t0\tStopped\tthe report"});
        }
    }
}

}  // namespace

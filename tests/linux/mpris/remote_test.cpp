// The MPRIS remote against stand-in players (tests/linux/player) on a private session bus: each test
// starts its own dbus-daemon and runs the Remote in the event loop the bar runs.
#include "mpris/Remote.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BusTest.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using bustest::Child;
using bustest::Idle;
using bustest::PrivateBus;
using bustest::RunAWhile;
using bustest::RunUntil;
using mpris::Command;
using mpris::Remote;
using posix::EventLoop;
using Lines = std::vector<std::string>;

std::string Bus(const std::string& name) { return "org.mpris.MediaPlayer2." + name; }

// One stand-in player, named org.mpris.MediaPlayer2.<name>, logging into its own file.
class StandIn {
public:
    StandIn(const fs::path& dir, const std::string& name, std::vector<std::string> options)
        : log_(dir / (name + "-" + std::to_string(++started_) + ".log")), process_([&] {
              std::vector<std::string> argv = {MPRIS_PLAYER, name, log_.string()};
              argv.insert(argv.end(), options.begin(), options.end());
              return argv;
          }()) {
        ready_ = process_.FirstLine() == "ready";
    }
    bool Ready() const { return ready_; }
    void Quit() { process_.End(); }
    void Hang() { process_.Stop(); }
    void Resume() { process_.Continue(); }

    // The calls it has received so far, one a line.
    Lines Log() const { return bustest::ReadLines(log_); }

private:
    static inline int started_ = 0;
    fs::path log_;
    Child process_;
    bool ready_ = false;
};

// What a user does in the player's own window, told to the stand-in over our own connection.
bool SetStatus(const std::string& name, const char* status) {
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) return false;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const int r = sd_bus_call_method(bus, Bus(name).c_str(), "/org/mpris/MediaPlayer2", "org.brivel.StandIn",
                                     "SetStatus", &error, nullptr, "s", status);
    sd_bus_error_free(&error);
    sd_bus_flush_close_unref(bus);
    return r >= 0;
}

class RemoteOnABus : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(bus_.Address().empty()) << "dbus-daemon gave no address";
        std::string pattern = (fs::temp_directory_path() / "brivel-mpris-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        players_.clear();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    StandIn& Start(const std::string& name, std::vector<std::string> options = {}) {
        players_.push_back(std::make_unique<StandIn>(dir_, name, std::move(options)));
        EXPECT_TRUE(players_.back()->Ready()) << "the stand-in " << name << " did not start";
        return *players_.back();
    }

    // Sends one command and waits until the player has logged it.
    bool Delivered(Remote& remote, Command command, const StandIn& player, std::size_t calls) {
        remote.Execute(command);
        return RunUntil(loop_, [&] { return player.Log().size() >= calls; });
    }

    PrivateBus bus_;
    EventLoop loop_;  // before every remote, which it outlives
    fs::path dir_;
    std::vector<std::unique_ptr<StandIn>> players_;
};

TEST_F(RemoteOnABus, OnePlayerGetsEachCommand) {
    StandIn& player = Start("one");
    Remote remote("", loop_);
    remote.Connect();
    ASSERT_TRUE(RunUntil(loop_, [&] { return remote.Target() == Bus("one"); }));
    const struct {
        Command command;
        const char* member;
    } commands[] = {{Command::Previous, "Previous"},
                    {Command::Play, "Play"},
                    {Command::Pause, "Pause"},
                    {Command::Stop, "Stop"},
                    {Command::Next, "Next"}};
    Lines expected;
    for (const auto& c : commands) {
        expected.push_back(c.member);
        ASSERT_TRUE(Delivered(remote, c.command, player, expected.size())) << c.member;
        EXPECT_EQ(player.Log(), expected);
    }
}

TEST_F(RemoteOnABus, ThePlayingPlayerIsPreferredAndFollowed) {
    // Players already on the bus are found by the first look; later ones by their signals.
    for (const bool before : {true, false}) {
        SCOPED_TRACE(before ? "players started before the remote" : "players started after the remote");
        players_.clear();
        std::optional<Remote> remote;
        if (!before) {
            remote.emplace("", loop_);
            remote->Connect();
            ASSERT_TRUE(RunUntil(loop_, [&] { return Idle(loop_); }));  // connected and listening
        }
        StandIn& a = Start("a", {"--status", "Paused"});
        StandIn& b = Start("b", {"--status", "Playing"});
        StandIn& c = Start("c", {"--status", "Stopped"});  // the most recent to appear
        if (before) {
            remote.emplace("", loop_);
            remote->Connect();
        }
        ASSERT_TRUE(RunUntil(loop_, [&] { return remote->Target() == Bus("b"); }));
        ASSERT_TRUE(Delivered(*remote, Command::Next, b, 1));

        // The user starts c and pauses b in their own windows: c plays now.
        ASSERT_TRUE(SetStatus("c", "Playing"));
        ASSERT_TRUE(SetStatus("b", "Paused"));
        ASSERT_TRUE(RunUntil(loop_, [&] { return remote->Target() == Bus("c"); }));
        ASSERT_TRUE(Delivered(*remote, Command::Pause, c, 1));
        EXPECT_EQ(a.Log(), Lines{});
        EXPECT_EQ(b.Log(), Lines{"Next"});
        EXPECT_EQ(c.Log(), Lines{"Pause"});
    }
}

TEST_F(RemoteOnABus, TheConfiguredPrefixWins) {
    StandIn& vlc = Start("vlc.instance42", {"--status", "Paused"});
    StandIn& mpv = Start("mpv", {"--status", "Playing"});
    StandIn& ctld = Start("playerctld");
    for (const char* prefix : {"vlc", "org.mpris.MediaPlayer2.vlc"}) {
        SCOPED_TRACE(prefix);
        Remote remote(prefix, loop_);
        remote.Connect();
        ASSERT_TRUE(RunUntil(loop_, [&] { return remote.Target() == Bus("vlc.instance42"); }));
        ASSERT_TRUE(Delivered(remote, Command::Play, vlc, vlc.Log().size() + 1));
    }
    EXPECT_EQ(vlc.Log(), (Lines{"Play", "Play"}));
    EXPECT_EQ(mpv.Log(), Lines{});
    EXPECT_EQ(ctld.Log(), Lines{});

    // A configured player that is not there gets nothing, and neither does anyone else.
    Remote absent("rhythmbox", loop_);
    absent.Connect();
    ASSERT_TRUE(RunUntil(loop_, [&] { return Idle(loop_); }));
    EXPECT_EQ(absent.Target(), "");
    absent.Execute(Command::Play);
    EXPECT_TRUE(Idle(loop_)) << "a call went out";

    // The setting changed while the bar runs (its settings loaded again): the next command takes it.
    absent.SetPlayer("mpv");
    EXPECT_EQ(absent.Target(), Bus("mpv"));
    ASSERT_TRUE(Delivered(absent, Command::Pause, mpv, 1));
    absent.SetPlayer("");
    EXPECT_EQ(absent.Target(), Bus("playerctld"));
}

TEST_F(RemoteOnABus, PlayerctldWinsWhileItRuns) {
    StandIn& vlc = Start("vlc", {"--status", "Playing"});
    StandIn& ctld = Start("playerctld");
    Remote remote("", loop_);
    remote.Connect();
    ASSERT_TRUE(RunUntil(loop_, [&] { return remote.Target() == Bus("playerctld"); }));
    ASSERT_TRUE(Delivered(remote, Command::Stop, ctld, 1));

    ctld.Quit();
    ASSERT_TRUE(RunUntil(loop_, [&] { return remote.Target() == Bus("vlc"); }));
    ASSERT_TRUE(Delivered(remote, Command::Next, vlc, 1));
    EXPECT_EQ(ctld.Log(), Lines{"Stop"});
    EXPECT_EQ(vlc.Log(), Lines{"Next"});
}

TEST_F(RemoteOnABus, TheMostRecentlyActiveWhenNonePlays) {
    Remote remote("", loop_);
    remote.Connect();
    ASSERT_TRUE(RunUntil(loop_, [&] { return Idle(loop_); }));  // connected and listening
    StandIn& a = Start("a", {"--status", "Paused"});
    StandIn& b = Start("b", {"--status", "Paused"});
    // b appeared last: it is the most recent until a changes its status.
    ASSERT_TRUE(RunUntil(loop_, [&] { return remote.Target() == Bus("b"); }));
    ASSERT_TRUE(SetStatus("a", "Stopped"));
    ASSERT_TRUE(RunUntil(loop_, [&] { return remote.Target() == Bus("a"); }));
    ASSERT_TRUE(Delivered(remote, Command::Previous, a, 1));
    ASSERT_TRUE(SetStatus("b", "Stopped"));
    ASSERT_TRUE(RunUntil(loop_, [&] { return remote.Target() == Bus("b"); }));
    ASSERT_TRUE(Delivered(remote, Command::Next, b, 1));
    EXPECT_EQ(a.Log(), Lines{"Previous"});
    EXPECT_EQ(b.Log(), Lines{"Next"});
}

// The stand-in logs the call, then sits on it far longer than any test waits.
class HungPlayer : public RemoteOnABus {
protected:
    void SetUp() override {
        RemoteOnABus::SetUp();
        stuck_ = &Start("stuck", {"--status", "Playing", "--hang-ms", "60000"});
        remote_.Connect();
        ASSERT_TRUE(RunUntil(loop_, [&] { return remote_.Target() == Bus("stuck") && Idle(loop_); }));
    }
    StandIn* stuck_ = nullptr;
    Remote remote_{"", loop_};
};

// Next changes no status, so no signal comes back: all the remote awaits is the answer.
TEST_F(HungPlayer, ExecuteReturnsAtOnceAndTheLoopRunsOn) {
    remote_.Execute(Command::Next);
    // Returned with the call still out (a time-out ahead, nothing read yet): nobody waited.
    const auto deadline = loop_.NextDeadline();
    ASSERT_TRUE(deadline);
    const auto timeout = *deadline - EventLoop::Clock::now();
    EXPECT_GT(timeout, 0ms);
    EXPECT_LE(timeout, 1000ms);
    ASSERT_TRUE(RunUntil(loop_, [&] { return stuck_->Log() == Lines{"Next"}; }));
    EXPECT_FALSE(Idle(loop_)) << "the loop only came back once the call was over";
    // A player that appears meanwhile is seen: the loop is not held up by the hung one. Both play,
    // and the new one is the more recently active.
    Start("fresh", {"--status", "Playing"});
    EXPECT_TRUE(RunUntil(loop_, [&] { return remote_.Target() == Bus("fresh"); }));
}

TEST_F(HungPlayer, TheTimeOutEndsTheCall) {
    remote_.Execute(Command::Next);
    ASSERT_FALSE(Idle(loop_));
    EXPECT_TRUE(RunUntil(loop_, [&] { return Idle(loop_); })) << "the call to the hung player never ended";
    EXPECT_EQ(stuck_->Log(), Lines{"Next"});
    // Still the target; the next command goes out (the player, stuck on the first, never reads
    // it) and is ended by its own time-out.
    remote_.Execute(Command::Previous);
    EXPECT_FALSE(Idle(loop_));
    EXPECT_TRUE(RunUntil(loop_, [&] { return Idle(loop_); }));
    EXPECT_EQ(stuck_->Log(), Lines{"Next"});
}

// A player that owns its name but answers nothing, not even for its status, until the test lets it:
// the first command goes to a healthy player without waiting for the silent one's time-out, and
// the silent one's status, once it comes, counts for the next choice. That status comes only after
// the first command has been delivered: had the remote waited for the time-out, the answer would
// come too late to count.
TEST_F(RemoteOnABus, TheFirstCommandDoesNotWaitForAPlayerThatDoesNotAnswer) {
    const struct {
        const char* what;
        const char* prefix;
        std::vector<std::pair<const char*, const char*>> healthy;  // name, status
        const char* silent;  // answers only once the first command is in; Playing
        const char* first;   // the player the first command goes to
    } cases[] = {
        {"both play, and the silent one comes first by name", "", {{"b", "Playing"}}, "a", "b"},
        {"none known to play: one that has answered", "", {{"b", "Paused"}, {"c", "Stopped"}}, "a", "b"},
        {"the configured player's instances",
         "firefox",
         {{"firefox.instance2", "Paused"}, {"mpv", "Playing"}},
         "firefox.instance1",
         "firefox.instance2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        players_.clear();
        std::map<std::string, StandIn*> started;
        for (const auto& [name, status] : c.healthy) started[name] = &Start(name, {"--status", status});
        StandIn& silent = Start(c.silent, {"--status", "Playing"});
        silent.Hang();
        Remote remote(c.prefix, loop_);
        remote.Connect();  // as the bar's press, and its release at once
        remote.Execute(Command::Next);
        StandIn& first = *started.at(c.first);
        ASSERT_TRUE(RunUntil(loop_, [&] { return first.Log() == Lines{"Next"}; }));

        silent.Resume();
        ASSERT_TRUE(RunUntil(loop_, [&] { return remote.Target() == Bus(c.silent); }))
            << "the silent player's status did not count";
        ASSERT_TRUE(Delivered(remote, Command::Play, silent, 1));
        EXPECT_EQ(silent.Log(), Lines{"Play"});
        for (const auto& [name, player] : started)
            EXPECT_EQ(player->Log(), name == std::string(c.first) ? Lines{"Next"} : Lines{}) << name;
    }
}

TEST_F(RemoteOnABus, APlayerThatQuitsAndComesBackIsFoundAgain) {
    StandIn& first = Start("back");
    Remote remote("", loop_);
    remote.Connect();
    ASSERT_TRUE(RunUntil(loop_, [&] { return remote.Target() == Bus("back"); }));
    ASSERT_TRUE(Delivered(remote, Command::Play, first, 1));

    first.Quit();
    ASSERT_TRUE(RunUntil(loop_, [&] { return remote.Target().empty() && Idle(loop_); }));
    remote.Execute(Command::Stop);
    EXPECT_TRUE(Idle(loop_)) << "a call went out with no player";

    StandIn& second = Start("back");
    ASSERT_TRUE(RunUntil(loop_, [&] { return remote.Target() == Bus("back"); }));
    ASSERT_TRUE(Delivered(remote, Command::Next, second, 1));
    EXPECT_EQ(first.Log(), Lines{"Play"});
    EXPECT_EQ(second.Log(), Lines{"Next"});
}

TEST_F(RemoteOnABus, CommandsGivenBeforeTheFirstLookWaitForItAndGoInOrder) {
    StandIn& player = Start("early", {"--status", "Paused"});
    Remote remote("", loop_);
    remote.Execute(Command::Play);  // connects: the player list is not in yet
    remote.Execute(Command::Next);  // quick clicks, before the first look is over
    remote.Execute(Command::Next);
    remote.Execute(Command::Stop);
    ASSERT_TRUE(RunUntil(loop_, [&] { return player.Log().size() >= 4; })) << "commands were lost";
    EXPECT_EQ(player.Log(), (Lines{"Play", "Next", "Next", "Stop"}));
}

TEST_F(RemoteOnABus, TheBusIsTakenOnlyWhenFirstUsed) {
    StandIn& player = Start("later", {"--status", "Playing"});
    Remote remote("", loop_);
    RunAWhile(loop_);
    EXPECT_EQ(remote.Fd(), -1);
    EXPECT_EQ(loop_.Watched(), 0u);
    EXPECT_TRUE(Idle(loop_));
    EXPECT_EQ(remote.Target(), "");
    remote.Connect();
    const int fd = remote.Fd();
    EXPECT_GE(fd, 0);
    ASSERT_TRUE(RunUntil(loop_, [&] { return remote.Target() == Bus("later"); }));
    remote.Connect();  // once is all
    EXPECT_EQ(remote.Fd(), fd);
    ASSERT_TRUE(Delivered(remote, Command::Stop, player, 1));
    EXPECT_EQ(player.Log(), Lines{"Stop"});
}

TEST_F(RemoteOnABus, NoPlayerNothingHappens) {
    Remote remote("", loop_);
    remote.Connect();
    EXPECT_GE(remote.Fd(), 0);
    ASSERT_TRUE(RunUntil(loop_, [&] { return Idle(loop_); }));
    EXPECT_EQ(remote.Target(), "");
    remote.Execute(Command::Play);
    EXPECT_TRUE(Idle(loop_)) << "a call went out with no player";
}

TEST_F(RemoteOnABus, TheBusGoingAwayLeavesARemoteThatDoesNothing) {
    StandIn& player = Start("gone");
    Remote remote("", loop_);
    remote.Connect();
    ASSERT_TRUE(RunUntil(loop_, [&] { return remote.Target() == Bus("gone"); }));
    bus_.End();
    ASSERT_TRUE(RunUntil(loop_, [&] { return remote.Fd() == -1; }));
    remote.Execute(Command::Play);
    EXPECT_TRUE(Idle(loop_));
    EXPECT_EQ(remote.Target(), "");
    EXPECT_EQ(player.Log(), Lines{});
}

// No private bus here: the environment is the case.
TEST(RemoteWithoutABus, DoesNothingAndNeverWakes) {
    const char* saved = getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string savedAddress = saved ? saved : "";
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    const std::string savedRuntime = runtime ? runtime : "";
    const struct {
        const char* what;
        const char* address;  // nullptr: unset
        const char* runtimeDir;
    } cases[] = {
        {"no address and no runtime folder", nullptr, nullptr},
        {"an address where nothing listens", "unix:path=/nonexistent/brivel/bus", nullptr},
        {"no address, a runtime folder without a bus", nullptr, "/nonexistent/brivel"},
        {"an address of a kind sd-bus cannot reach", "autolaunch:", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.address ? setenv("DBUS_SESSION_BUS_ADDRESS", c.address, 1) : unsetenv("DBUS_SESSION_BUS_ADDRESS");
        c.runtimeDir ? setenv("XDG_RUNTIME_DIR", c.runtimeDir, 1) : unsetenv("XDG_RUNTIME_DIR");
        EventLoop loop;
        Remote remote("", loop);
        remote.Connect();
        EXPECT_EQ(remote.Fd(), -1);
        EXPECT_EQ(loop.Watched(), 0u);
        EXPECT_TRUE(Idle(loop));
        remote.Execute(Command::Play);
        RunAWhile(loop);
        EXPECT_TRUE(Idle(loop));
        EXPECT_EQ(remote.Target(), "");
    }
    saved ? setenv("DBUS_SESSION_BUS_ADDRESS", savedAddress.c_str(), 1)
          : unsetenv("DBUS_SESSION_BUS_ADDRESS");
    runtime ? setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1) : unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace

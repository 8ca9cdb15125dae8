// The player remote against stand-in players in separate processes.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "win/cls_Winamp.h"

namespace {

// A file that can't be opened gives an empty list, the same as an empty file, so callers may poll
// a log that doesn't exist yet.
std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

// Polls every 20 ms for up to 60 seconds and returns as soon as the condition holds.
template <typename Condition>
bool WaitFor(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One last check, so a condition that came true during the final sleep still counts.
    return condition();
}

// A stand-in player process with a log of its own; ended with the object.
class Player {
public:
    explicit Player(const std::string& name, const std::string& extra = "") {
        char folder[MAX_PATH];
        GetTempPathA(MAX_PATH, folder);
        // The name keeps two players of one test apart, the process id two runs of the tests.
        log_ = std::string(folder) + "brivel-" + name + "-" + std::to_string(GetCurrentProcessId()) + ".log";
        // A log left behind under the same name would already hold a line and end the wait below
        // before the new player is up.
        DeleteFileA(log_.c_str());
        std::string exe = std::getenv("BRIVEL_PLAYER");
        // Under Wine this is a Unix path, which Wine's Z: drive holds.
        if (exe.size() > 1 && exe[0] == '/') exe = "Z:" + exe;
        for (char& c : exe)
            if (c == '/') c = '\\';
        // The quotes keep paths with spaces whole; `extra` stays unquoted so that it can hold
        // several arguments, as "--hang-ms 60000" does.
        std::string command = "\"" + exe + "\" \"" + log_ + "\" " + extra;
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process_))
            throw std::runtime_error("cannot start " + command);
        CloseHandle(process_.hThread);
        // The first line in the log is the sign that the player is up; Received() counts on it
        // being there.
        if (!WaitFor([&] { return !Lines(log_).empty(); })) throw std::runtime_error("player not ready");
    }
    ~Player() {
        TerminateProcess(process_.hProcess, 0);
        // Termination is asynchronous: without this wait the process could still hold the log open
        // when it is deleted, or still be found by the next test.
        WaitForSingleObject(process_.hProcess, INFINITE);
        CloseHandle(process_.hProcess);
        DeleteFileA(log_.c_str());
    }
    // A copy would end the process and close its handle a second time.
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // What it received, without its "ready" line.
    [[nodiscard]] std::vector<std::string> Received() const {
        std::vector<std::string> lines = Lines(log_);
        // Erasing from an empty list would be undefined; the constructor has already seen at least
        // one line.
        lines.erase(lines.begin());
        return lines;
    }

private:
    std::string log_;
    PROCESS_INFORMATION process_{};
};

TEST(Remote, WithoutAPlayerCommandsAreLostQuietly) {
    const cls_Winamp remote;
    EXPECT_FALSE(remote.IsWinampRunning());
    remote.Execute(WinampCommand::kPlay);  // returns, no message, nothing to observe but that
    EXPECT_FALSE(remote.IsWinampRunning());
}

TEST(Remote, SendsEveryIdAsWmCommandWithZeroLParam) {
    const Player player("one");
    const cls_Winamp remote;
    EXPECT_TRUE(remote.IsWinampRunning());
    for (const std::int32_t id : {40044, 40045, 40046, 40047, 40048, 0, -1, 2147483647}) remote.Execute(id);
    // The send is synchronous: everything has arrived by now. Ids travel as 32-bit values.
    EXPECT_EQ(player.Received(),
              (std::vector<std::string>{"40044 0", "40045 0", "40046 0", "40047 0", "40048 0", "0 0",
                                        "4294967295 0", "2147483647 0"}));
}

// Either player may be the one found, so only the sum of both logs is checked.
TEST(Remote, OfTwoPlayersExactlyOneReceives) {
    const Player first("first"), second("second");
    cls_Winamp().Execute(WinampCommand::kStop);
    EXPECT_EQ(first.Received().size() + second.Received().size(), 1u);
}

// One remote outlives both players, so a target remembered from the first must not be used for the
// second.
TEST(Remote, ARestartedPlayerIsFoundAgain) {
    const cls_Winamp remote;
    {
        const Player before("before");
        remote.Execute(WinampCommand::kPause);
        EXPECT_EQ(before.Received(), std::vector<std::string>{"40046 0"});
    }
    // Stops the test here if the ended player still counts as running.
    ASSERT_TRUE(WaitFor([&] { return !remote.IsWinampRunning(); }));
    const Player after("after");
    remote.Execute(WinampCommand::kNext);
    EXPECT_EQ(after.Received(), std::vector<std::string>{"40048 0"});
}

// No time is measured: the log tells. Had each call waited out the 60000 ms, the second command
// would be logged too.
TEST(Remote, AHungPlayerDoesNotHoldTheCallerUntilItAnswers) {
    const Player player("hung", "--hang-ms 60000");
    const cls_Winamp remote;
    remote.Execute(WinampCommand::kPlay);
    remote.Execute(WinampCommand::kStop);
    // Both calls came back while the player is still asleep in the first command.
    const std::vector<std::string> received = player.Received();
    EXPECT_EQ(received, std::vector<std::string>{"40045 0"});
}

}  // namespace

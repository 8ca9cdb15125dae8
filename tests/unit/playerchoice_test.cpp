#include "core/PlayerChoice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using core::players::PlaybackStatus;
using core::players::PlayerInfo;

constexpr auto kPlaying = PlaybackStatus::Playing;
constexpr auto kPaused = PlaybackStatus::Paused;
constexpr auto kStopped = PlaybackStatus::Stopped;
constexpr auto kUnknown = PlaybackStatus::Unknown;

PlayerInfo P(const std::string& name, PlaybackStatus status, std::uint64_t lastActive) {
    return {"org.mpris.MediaPlayer2." + name, status, lastActive};
}

// A player whose status has been asked for and has not come.
PlayerInfo Silent(const std::string& name, std::uint64_t lastActive) {
    PlayerInfo p = P(name, kUnknown, lastActive);
    p.awaited = true;
    return p;
}

struct ChoiceCase {
    const char* what;
    std::vector<PlayerInfo> players;
    const char* prefix;
    const char* expected;  // the part after org.mpris.MediaPlayer2., "" for none
};

std::string Expected(const ChoiceCase& c) {
    return *c.expected ? std::string("org.mpris.MediaPlayer2.") + c.expected : std::string();
}

TEST(ChoosePlayer, AutomaticChoice) {
    const ChoiceCase cases[] = {
        {"no player", {}, "", ""},
        {"a single stopped player", {P("vlc", kStopped, 0)}, "", "vlc"},
        {"a single player whose status is not known yet", {P("vlc", kUnknown, 0)}, "", "vlc"},
        {"the playing one beats a more recent paused one",
         {P("old", kPlaying, 1), P("new", kPaused, 9)},
         "",
         "old"},
        {"the playing one beats a more recent one of unknown status",
         {P("new", kUnknown, 9), P("old", kPlaying, 1)},
         "",
         "old"},
        {"of two playing, the more recently active",
         {P("a", kPlaying, 3), P("b", kPlaying, 7), P("c", kPaused, 8)},
         "",
         "b"},
        {"none playing: the most recently active", {P("a", kPaused, 5), P("b", kStopped, 2)}, "", "a"},
        {"none playing: the most recently active, listed last",
         {P("a", kPaused, 2), P("b", kStopped, 5)},
         "",
         "b"},
        {"equally recent: name order, listed first",
         {P("alpha", kPaused, 0), P("beta", kPaused, 0)},
         "",
         "alpha"},
        {"equally recent: name order, listed last",
         {P("beta", kPaused, 0), P("alpha", kPaused, 0)},
         "",
         "alpha"},
        {"equally recent and playing: name order",
         {P("zed", kPlaying, 4), P("amy", kPlaying, 4), P("bob", kStopped, 9)},
         "",
         "amy"},
        {"playerctld beats a playing player",
         {P("vlc", kPlaying, 9), P("playerctld", kStopped, 0)},
         "",
         "playerctld"},
        {"playerctld listed first", {P("playerctld", kUnknown, 0), P("vlc", kPlaying, 9)}, "", "playerctld"},
        {"a name outside the MPRIS namespace is no player",
         {{"org.freedesktop.DBus", kPlaying, 9}, P("vlc", kStopped, 0)},
         "",
         "vlc"},
    };
    for (const ChoiceCase& c : cases)
        EXPECT_EQ(core::players::ChoosePlayer(c.players, c.prefix), Expected(c)) << c.what;
}

TEST(ChoosePlayer, ConfiguredPrefix) {
    const std::vector<PlayerInfo> two = {P("vlc", kPaused, 1), P("mpv", kPlaying, 9)};
    const std::vector<PlayerInfo> instances = {P("firefox.instance7", kPaused, 3),
                                               P("firefox.instance9", kPlaying, 1),
                                               P("firefox.instance4", kStopped, 5), P("mpv", kPlaying, 9)};
    const ChoiceCase cases[] = {
        {"the configured player beats a playing one", two, "vlc", "vlc"},
        {"the full bus name works as well", two, "org.mpris.MediaPlayer2.vlc", "vlc"},
        {"a prefix of the name is enough", two, "vl", "vlc"},
        {"names are case-sensitive, as on the bus", two, "VLC", ""},
        {"no match: nothing, even though another plays", two, "rhythmbox", ""},
        {"no player at all", {}, "vlc", ""},
        {"the configured player beats playerctld",
         {P("playerctld", kStopped, 0), P("vlc", kStopped, 0)},
         "vlc",
         "vlc"},
        {"no match while playerctld runs: still nothing",
         {P("playerctld", kStopped, 0), P("vlc", kPlaying, 2)},
         "mpv",
         ""},
        {"player=playerctld picks it",
         {P("playerctld", kStopped, 0), P("vlc", kPlaying, 2)},
         "playerctld",
         "playerctld"},
        {"of several instances, the playing one", instances, "firefox", "firefox.instance9"},
        {"of the matching instances that do not play, the most recent",
         {P("firefox.instance7", kPaused, 3), P("firefox.instance4", kStopped, 5), P("mpv", kPlaying, 9)},
         "firefox",
         "firefox.instance4"},
        {"the namespace itself as prefix: all rank alike, playerctld too",
         {P("playerctld", kStopped, 0), P("vlc", kPlaying, 2)},
         "org.mpris.MediaPlayer2.",
         "vlc"},
    };
    for (const ChoiceCase& c : cases)
        EXPECT_EQ(core::players::ChoosePlayer(c.players, c.prefix), Expected(c)) << c.what;
}

TEST(ChoosePlayerNow, SettledByTheAnswersInHandOrAfterWaiting) {
    const struct {
        const char* what;
        std::vector<PlayerInfo> players;
        const char* prefix;
        const char* whileWaiting;  // "?": wait for more answers
        const char* afterWaiting;
    } cases[] = {
        {"no player", {}, "", "", ""},
        {"nothing awaited: ChoosePlayer's pick", {P("a", kPaused, 2), P("b", kPlaying, 1)}, "", "b", "b"},
        {"playerctld is there, whatever the others say",
         {Silent("playerctld", 0), Silent("vlc", 0), P("mpv", kPlaying, 0)},
         "",
         "playerctld",
         "playerctld"},
        {"a single player, silent: there is no other to choose", {Silent("a", 0)}, "", "a", "a"},
        {"a Playing player that a silent one could not beat, even playing (name order)",
         {P("b", kPlaying, 0), Silent("c", 0)},
         "",
         "b",
         "b"},
        {"a Playing player more recent than the silent one",
         {P("b", kPlaying, 5), Silent("a", 0)},
         "",
         "b",
         "b"},
        {"a silent player that would come first by name if it played",
         {P("b", kPlaying, 0), Silent("a", 0)},
         "",
         "?",
         "b"},
        {"a silent player more recently active than the Playing one",
         {P("a", kPlaying, 1), Silent("b", 2)},
         "",
         "?",
         "a"},
        {"none known to play: a silent one could", {P("b", kPaused, 0), Silent("a", 0)}, "", "?", "b"},
        {"after waiting, one that answered comes before a silent one, more recent or not",
         {Silent("a", 9), P("b", kStopped, 0), P("c", kStopped, 1)},
         "",
         "?",
         "c"},
        {"only silent players: after waiting, among them", {Silent("b", 0), Silent("a", 0)}, "", "?", "a"},
        {"the configured player plays: silent players that do not match do not count",
         {P("vlc", kPlaying, 0), Silent("mpv", 9), Silent("playerctld", 0)},
         "vlc",
         "vlc",
         "vlc"},
        {"the configured player: a silent matching instance could play",
         {Silent("firefox.instance1", 0), P("firefox.instance2", kPaused, 0), P("mpv", kPlaying, 5)},
         "firefox",
         "?",
         "firefox.instance2"},
        {"the configured player is not there: none, at once",
         {Silent("vlc", 0), P("mpv", kPlaying, 0)},
         "rhythmbox",
         "",
         ""},
        {"the configured player is there but silent: it, at once",
         {Silent("vlc", 0), P("mpv", kPlaying, 0)},
         "vlc",
         "vlc",
         "vlc"},
    };
    const auto expected = [](const char* name) -> std::optional<std::string> {
        if (std::string(name) == "?") return std::nullopt;
        return *name ? std::string("org.mpris.MediaPlayer2.") + name : std::string();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(core::players::ChoosePlayerNow(c.players, c.prefix, true), expected(c.whileWaiting));
        EXPECT_EQ(core::players::ChoosePlayerNow(c.players, c.prefix, false), expected(c.afterWaiting));
    }
}

TEST(FullPrefix, ShortAndFullForms) {
    const struct {
        const char* configured;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"vlc", "org.mpris.MediaPlayer2.vlc"},
        {"org.mpris.MediaPlayer2.vlc", "org.mpris.MediaPlayer2.vlc"},
        {"org.mpris.MediaPlayer2.", "org.mpris.MediaPlayer2."},
        {"org.mpris.MediaPlayer2", "org.mpris.MediaPlayer2.org.mpris.MediaPlayer2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::players::FullPrefix(c.configured), c.expected) << c.configured;
}

TEST(ParseStatus, TheThreeValuesAndNothingElse) {
    const struct {
        const char* text;
        PlaybackStatus expected;
    } cases[] = {
        {"Playing", kPlaying}, {"Paused", kPaused},    {"Stopped", kStopped},
        {"playing", kUnknown}, {"Playing ", kUnknown}, {"", kUnknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::players::ParseStatus(c.text), c.expected) << '"' << c.text << '"';
}

}  // namespace

#pragma once
// Which MPRIS player a command goes to, decided over what the remote has learnt of the session bus.
// Plain values in, a bus name out: the D-Bus side keeps the list current and sends the call.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core::players {

inline constexpr std::string_view kBusPrefix = "org.mpris.MediaPlayer2.";
// playerctld forwards to the player the user last touched, so when it runs it knows better than we do.
inline constexpr std::string_view kPlayerctld = "org.mpris.MediaPlayer2.playerctld";

enum class PlaybackStatus { Unknown, Playing, Paused, Stopped };

// The value of the PlaybackStatus property; anything else is Unknown.
[[nodiscard]] PlaybackStatus ParseStatus(std::string_view text) noexcept;

struct PlayerInfo {
    std::string busName;       // a well-known name starting with kBusPrefix (playerctld's too)
    PlaybackStatus status;     // Unknown until the player has told us
    std::uint64_t lastActive;  // larger is more recent: it appeared or changed its status later
    bool awaited = false;      // its status has been asked for and has not come yet
};

// The configured player= value as a bus-name prefix: "" stays "" (automatic), "vlc" becomes
// "org.mpris.MediaPlayer2.vlc", a value that already starts with kBusPrefix is kept as it is.
[[nodiscard]] std::string FullPrefix(std::string_view configured);

// The bus name to send a command to, "" for none:
// - a configured prefix: the players whose names start with it (playerctld's included, so
//   player=playerctld works), the Playing one before the others, then the most recently active;
//   when none matches, none — another player is never sent a command meant for the configured one;
// - else playerctld, when it is among the players;
// - else the most recently active of the Playing players;
// - else the most recently active player.
// Equally recent players go by name order, so the choice never depends on the list's order.
[[nodiscard]] std::string ChoosePlayer(const std::vector<PlayerInfo>& players,
                                       std::string_view configuredPrefix);

// The choice for a command while some statuses are awaited (the first look at the bus, when a
// player that has hung answers only with its time-out, a second later):
// - ChoosePlayer's pick, when the answers in hand settle it: playerctld is there, the pick is the
//   only player to choose from, or the pick has answered and no awaited player would beat it even
//   if it turned out Playing (those the configured prefix leaves out do not count);
// - else, while the caller may still wait for the answers, nullopt;
// - else the pick among the players that have answered, and only when that is none, among the
//   awaited ones: a player that has not answered in time may have hung, one that has has not.
[[nodiscard]] std::optional<std::string> ChoosePlayerNow(const std::vector<PlayerInfo>& players,
                                                         std::string_view configuredPrefix, bool mayWait);

}  // namespace core::players

#include "core/PlayerChoice.h"

namespace core::players {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) noexcept {
    return text.substr(0, prefix.size()) == prefix;
}

// Does a rank before b? Playing first, then the more recent, then the smaller name.
bool Before(const PlayerInfo& a, const PlayerInfo& b) noexcept {
    const bool aPlays = a.status == PlaybackStatus::Playing;
    const bool bPlays = b.status == PlaybackStatus::Playing;
    if (aPlays != bPlays) return aPlays;
    if (a.lastActive != b.lastActive) return a.lastActive > b.lastActive;
    return a.busName < b.busName;
}

}  // namespace

PlaybackStatus ParseStatus(std::string_view text) noexcept {
    if (text == "Playing") return PlaybackStatus::Playing;
    if (text == "Paused") return PlaybackStatus::Paused;
    if (text == "Stopped") return PlaybackStatus::Stopped;
    return PlaybackStatus::Unknown;
}

std::string FullPrefix(std::string_view configured) {
    if (configured.empty() || StartsWith(configured, kBusPrefix)) return std::string(configured);
    std::string full(kBusPrefix);
    full += configured;
    return full;
}

std::string ChoosePlayer(const std::vector<PlayerInfo>& players, std::string_view configuredPrefix) {
    const std::string prefix = FullPrefix(configuredPrefix);
    const bool automatic = prefix.empty();
    const PlayerInfo* best = nullptr;
    for (const PlayerInfo& p : players) {
        if (!StartsWith(p.busName, kBusPrefix)) continue;
        if (automatic && p.busName == kPlayerctld) return p.busName;
        if (!StartsWith(p.busName, prefix)) continue;
        if (!best || Before(p, *best)) best = &p;
    }
    return best ? best->busName : std::string();
}

std::optional<std::string> ChoosePlayerNow(const std::vector<PlayerInfo>& players,
                                           std::string_view configuredPrefix, bool mayWait) {
    std::string pick = ChoosePlayer(players, configuredPrefix);
    const std::string prefix = FullPrefix(configuredPrefix);
    if (pick.empty() || (prefix.empty() && pick == kPlayerctld)) return pick;
    const PlayerInfo* chosen = nullptr;
    for (const PlayerInfo& p : players)
        if (p.busName == pick) chosen = &p;
    // A status ranks a player only by whether it is Playing: it is enough to try each awaited
    // player as Playing against the pick. A silent pick waits while there is another to choose.
    bool settled = true;
    for (const PlayerInfo& p : players) {
        const bool candidate = StartsWith(p.busName, kBusPrefix) && StartsWith(p.busName, prefix);
        if (!candidate || &p == chosen || (!p.awaited && !chosen->awaited)) continue;
        PlayerInfo playing = p;
        playing.status = PlaybackStatus::Playing;
        settled = !chosen->awaited && !Before(playing, *chosen);
        if (!settled) break;
    }
    if (settled) return pick;
    if (mayWait) return std::nullopt;
    std::vector<PlayerInfo> answered;
    for (const PlayerInfo& p : players)
        if (!p.awaited) answered.push_back(p);
    std::string known = ChoosePlayer(answered, configuredPrefix);
    return known.empty() ? pick : known;
}

}  // namespace core::players

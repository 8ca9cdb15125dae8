#pragma once
// What `brivel-skin watch` prints after each check of a skin it follows: the first check whole, as
// `check` prints it; after that, only what changed since. No platform headers: the lines are the
// check's own (skin/SkinRules.h).
//
// A line that is new is printed as it is ("error: ...", "warning: ...", "ok: ..."). A problem no
// longer said is printed "fixed: <its line>", an ok line no longer said "gone: <its line>". A check
// that changes nothing prints "no change", so that every save gets an answer.
//
// A check that finds an error (a broken save) may judge less than the one before it (a picture that
// does not load cannot be judged, and what was read is told only once nothing stops the bar): its
// new errors and warnings and the errors it no longer has are printed, but what it leaves unsaid
// of the warnings and ok lines before stays as it was, to be compared again by the next check
// without an error. So a save that breaks a picture and the save that mends it print the error and
// its fix, not every line of the skin twice.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "skin/SkinRules.h"

namespace skin::watch {

constexpr const char* kNoChange = "no change";
constexpr const char* kFixed = "fixed: ";
constexpr const char* kGone = "gone: ";

class Changes {
public:
    // The lines to print for a check that said `now` (its issues, in the order check prints them).
    [[nodiscard]] std::vector<std::string> Next(const std::vector<skin::rules::Issue>& now);

private:
    bool first_ = true;
    std::vector<std::string> errors_;    // the last check's
    std::vector<std::string> warnings_;  // the last check without an error's, and those said since
    // The last check without an error's ok lines; nothing before there was one.
    std::optional<std::vector<std::string>> notes_;
};

}  // namespace skin::watch

namespace skin::watch {

// What a watch says of its folder while it is not there: "<folder>: ...".
[[nodiscard]] std::string Gone(const std::string& folder);

// Calls `check` at once, then again each time files of the skin folder `folder` (a full path) that
// the bar reads have been saved and left alone for core::reload::kQuietMs, by the bar's own watch on
// them; until the user interrupts it (Ctrl+C; on Linux also SIGINT or SIGTERM). `there` tells
// whether the folder is there: one deleted or renamed away is waited for to come back. Nothing runs
// while nothing changes (skin/Watch_posix.cpp, skin/Watch_win.cpp).
void Follow(const std::string& folder, const std::function<void(bool there)>& check);

}  // namespace skin::watch

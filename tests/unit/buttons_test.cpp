#include "core/Buttons.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

using core::buttons::Command;
using core::buttons::kCount;

struct Row {
    Command command;
    int id;
};
template <std::size_t N>
struct Lookup {
    Row rows[N];
};

// A remote's lookup made from the bar's own buttons, then spoiled the ways one goes wrong when a button
// is added or rows are moved: N rows, row i for the command of button i (from the first again past the
// last), then row `to` given the row `from` (the two exchanged when `swap`).
template <std::size_t N>
constexpr Lookup<N> Made(int from = -1, int to = -1, bool swap = false) {
    Lookup<N> lookup{};
    for (std::size_t i = 0; i < N; ++i)
        lookup.rows[i] = {core::buttons::kButtons[i % kCount].command, static_cast<int>(i)};
    if (from >= 0) {
        const Row moved = lookup.rows[from];
        if (swap) lookup.rows[from] = lookup.rows[to];
        lookup.rows[to] = moved;
    }
    return lookup;
}
constexpr std::size_t kN = static_cast<std::size_t>(kCount);
constexpr Lookup<kN> kWhole = Made<kN>();
constexpr Lookup<kN - 1> kMissingTheLast = Made<kN - 1>();
constexpr Lookup<kN> kTwoSwapped = Made<kN>(0, 1, true);
constexpr Lookup<kN> kFirstTwice = Made<kN>(0, kN - 1);
constexpr Lookup<kN + 1> kOneTooMany = Made<kN + 1>();

// Checked as the remotes check theirs: at compile time.
static_assert(core::buttons::IsIndexedByCommand(kWhole.rows), "a whole lookup builds");
static_assert(!core::buttons::IsIndexedByCommand(kMissingTheLast.rows),
              "a lookup without a command does not");

TEST(Buttons, ARemotesLookupBuildsOnlyWithEveryCommandInItsPlace) {
    EXPECT_TRUE(core::buttons::IsIndexedByCommand(kWhole.rows));
    EXPECT_FALSE(core::buttons::IsIndexedByCommand(kMissingTheLast.rows));
    EXPECT_FALSE(core::buttons::IsIndexedByCommand(kTwoSwapped.rows));
    EXPECT_FALSE(core::buttons::IsIndexedByCommand(kFirstTwice.rows));
    EXPECT_FALSE(core::buttons::IsIndexedByCommand(kOneTooMany.rows));
}

}  // namespace

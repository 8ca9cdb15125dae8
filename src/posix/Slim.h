#pragma once
// A Linux bar's working set trimmed once it has started and come to rest, or loaded a skin again,
// as the Windows bar trims its own: it then runs all day on little.

namespace Slim {

// Gives the heap's free pages back, what reading the skin left, and lets go of the pages of the
// program's and its libraries' files that it has not written: they stay in the page cache (not
// reclaimed, which would have the next start, this bar's or another program's, read them from the
// disk again), and those it touches again come back one by one.
void TrimWorkingSet() noexcept;

}  // namespace Slim

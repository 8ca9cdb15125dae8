#pragma once
// A Linux bar's working set trimmed once it has started and come to rest, or loaded a skin again,
// as the Windows bar trims its own: it then runs all day on little.

namespace Slim {

// Gives the heap's free pages back: what reading the skin left. The pages of the program's and its
// libraries' files stay: reclaiming them would throw them out of the page cache too, and the next
// start, this bar's or another program's, would read them from the disk again.
void TrimWorkingSet() noexcept;

}  // namespace Slim

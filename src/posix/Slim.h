#pragma once
// A Linux bar's working set trimmed once it has started, or loaded a skin again, as the Windows bar
// trims its own: it then runs all day on little, and what it touches again comes back as it does.

namespace Slim {

// Gives the heap's free pages back (what reading the skin left), and asks the kernel to reclaim the
// pages of the program's and its libraries' files that no other process maps: start-up's code, and
// whatever the dynamic loader brought in around it. Nothing is lost: a page reclaimed is read again
// from its file when next used (that page alone, not its neighbours), and pages written to are
// left alone. Fails quietly: a kernel without MADV_PAGEOUT keeps the pages.
void TrimWorkingSet() noexcept;

}  // namespace Slim

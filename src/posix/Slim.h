#pragma once
// A Linux bar's working set trimmed at rest (EventLoop::TrimWhenIdle, asked for once it has started,
// loaded a skin again, or been hidden again), as the Windows bar trims its own: it then runs all
// day on little.

#include <cstdio>

namespace posix::slim {

struct Range {
    unsigned long from, to;
};

// Of a /proc/<pid>/smaps listing, the mappings whose pages can go: a file's, not writable, and with
// no page of their own (a page the loader wrote, as in relocated read-only data, would be lost: the
// file has it as it was before). At most `room` of them, into `out`; how many.
int FilePagesOnly(std::FILE* smaps, Range* out, int room) noexcept;

// Gives the heap's free pages back, what reading the skin left, and lets go of the pages of the
// program's and its libraries' files that it has not written: they stay in the page cache (not
// reclaimed, which would have the next start, this bar's or another program's, read them from the
// disk again), and those it touches again come back one by one.
void TrimWorkingSet() noexcept;

}  // namespace posix::slim

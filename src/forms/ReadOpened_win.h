#pragma once
// The reading of a file that forms::ReadFile opened, for callers that open files otherwise (the
// skin tool names them in wide characters). Always inlined: the bar, which reads only through
// ReadFile, keeps the one body it had there, with no call and no function more.
#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "core/PictureFile.h"
#include "forms/Owned_win.h"

namespace forms {

// At most `mostBytes` of the file opened for reading (INVALID_HANDLE_VALUE: it could not be),
// which this then owns, or why not.
[[gnu::always_inline]] inline core::picture::FileBytes ReadOpened(HANDLE opened, std::uint64_t mostBytes) {
    using Outcome = core::picture::FileBytes::Outcome;
    if (opened == INVALID_HANDLE_VALUE) return {Outcome::Unreadable, {}};
    const OwnedHandle file(opened);
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) return {Outcome::Unreadable, {}};
    core::picture::FileBytes result;
    result.bytes.resize(static_cast<std::size_t>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(size.QuadPart), mostBytes)));
    std::size_t got = 0;
    while (got < result.bytes.size()) {
        DWORD read = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(result.bytes.size() - got, 1u << 24));
        if (!::ReadFile(file.get(), result.bytes.data() + got, chunk, &read, nullptr))
            return {Outcome::Unreadable, {}};
        if (read == 0) break;  // it shrank while we read
        got += read;
    }
    result.bytes.resize(got);
    return result;
}

}  // namespace forms

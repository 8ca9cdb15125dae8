#include "skin/Text_win.h"

#include <algorithm>
#include <climits>

namespace skin::text {

namespace {

// At most this much in one call: the counts the conversions and writes take are ints and DWORDs.
constexpr std::size_t kChunk = 1u << 20;

}  // namespace

std::wstring Wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(std::min<std::size_t>(utf8.size(), INT_MAX));
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(length > 0 ? length : 0, L'\0');
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string Utf8(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(std::min<std::size_t>(wide.size(), INT_MAX));
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(length > 0 ? length : 0, '\0');
    if (length > 0) WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

Output::Output(HANDLE handle) noexcept : handle_(handle), console_(false) {
    DWORD mode = 0;
    console_ = handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

bool Output::Write(std::string_view utf8) const noexcept try {
    if (console_) {
        const std::wstring wide = Wide(utf8);
        for (std::size_t done = 0; done < wide.size();) {
            DWORD wrote = 0;
            const auto chunk = static_cast<DWORD>(std::min(wide.size() - done, kChunk));
            if (!WriteConsoleW(handle_, wide.data() + done, chunk, &wrote, nullptr) || !wrote) return false;
            done += wrote;
        }
        return true;
    }
    for (std::size_t done = 0; done < utf8.size();) {
        DWORD wrote = 0;
        const auto chunk = static_cast<DWORD>(std::min(utf8.size() - done, kChunk));
        if (!WriteFile(handle_, utf8.data() + done, chunk, &wrote, nullptr) || !wrote) return false;
        done += wrote;
    }
    return true;
} catch (...) {
    return false;  // no memory for the wide copy
}

}  // namespace skin::text

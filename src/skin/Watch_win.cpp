#include <windows.h>

#include <stdexcept>

#include "forms/Forms_win.h"
#include "forms/Owned_win.h"
#include "forms/SkinWatch_win.h"
#include "skin/Text_win.h"
#include "skin/Watch.h"

namespace skin::watch {

namespace {

// Set by the console's Ctrl+C, which calls its handler on a thread of its own: the message loop
// waits on it, and ends between two checks.
HANDLE g_interrupted = nullptr;

BOOL WINAPI Interrupt(DWORD event) noexcept {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;  // closing: the default
    SetEvent(g_interrupted);
    return TRUE;
}

// The folder's full path in the code page of the bar's watch (its system calls are the ANSI ones).
std::string FullFolder(const std::string& utf8) {
    const std::wstring given = skin::text::Wide(utf8);
    const DWORD size = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    std::wstring full(size, L'\0');
    const DWORD length = size ? GetFullPathNameW(given.c_str(), size, full.data(), nullptr) : 0;
    full.resize(length && length < size ? length : 0);
    if (full.empty()) full = given;
    const int bytes = WideCharToMultiByte(CP_ACP, 0, full.data(), static_cast<int>(full.size()), nullptr, 0,
                                          nullptr, nullptr);
    std::string ansi(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_ACP, 0, full.data(), static_cast<int>(full.size()), ansi.data(), bytes,
                            nullptr, nullptr);
    return ansi;
}

}  // namespace

void Follow(const std::string& folder, const std::function<void(bool there)>& check) {
    const forms::OwnedHandle interrupted(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!interrupted) throw std::runtime_error("cannot wait for Ctrl+C");
    g_interrupted = interrupted.get();
    if (!SetConsoleCtrlHandler(Interrupt, TRUE)) throw std::runtime_error("cannot take Ctrl+C");
    const forms::LoopWait stop(interrupted.get(), [&interrupted] {
        ResetEvent(interrupted.get());
        PostQuitMessage(0);
    });
    const std::string full = FullFolder(folder);
    // As the bar does: the folder is watched again before each check reads it, so that a save while
    // it reads is checked again, and a folder made again is the one watched.
    forms::SkinWatch* self = nullptr;
    const auto checked = [&] {
        self->Skin(full);
        const DWORD attributes = GetFileAttributesW(skin::text::Wide(folder).c_str());
        check(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
    };
    forms::SkinWatch watch("", checked);
    self = &watch;
    checked();
    forms::RunMessageLoop();
    SetConsoleCtrlHandler(Interrupt, FALSE);
}

}  // namespace skin::watch

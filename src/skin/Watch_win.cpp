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

// A path in the code page of the bar's watch, whose system calls are the ANSI ones.
std::string Ansi(const std::string& utf8) {
    const std::wstring wide = skin::text::Wide(utf8);
    const int size = static_cast<int>(wide.size());
    const int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0) WideCharToMultiByte(CP_ACP, 0, wide.data(), size, ansi.data(), bytes, nullptr, nullptr);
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
    const std::string ansi = Ansi(folder);
    // As the bar does: the folder is watched again before each check reads it, so that a save while
    // it reads is checked again, and a folder made again is the one watched.
    forms::SkinWatch* self = nullptr;
    const auto checked = [&] {
        self->Skin(ansi);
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

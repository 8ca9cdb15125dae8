#include "forms/SkinWatch_win.h"

#include <windows.h>

#include <utility>

#include "core/IniRules.h"
#include "core/Reload.h"

namespace {

constexpr bool kIgnoreCase = true;       // the system's names
constexpr LONGLONG kTicksPerMs = 10000;  // a waitable timer counts in 100 ns

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The folder above `path`, ending in its separator; false at a root.
bool Up(std::string& path) {
    std::string::size_type end = path.size();
    while (end > 0 && IsSeparator(path[end - 1])) --end;
    while (end > 0 && !IsSeparator(path[end - 1])) --end;
    if (end == 0) return false;
    path.resize(end);
    return true;
}

}  // namespace

namespace forms {

SkinWatch::SkinWatch(std::string settingsFolder, std::function<void()> load)
    : settingsFolder_(std::move(settingsFolder)), load_(std::move(load)) {
    // Auto-reset: the loop's wait on it ends its signal.
    quiet_.reset(CreateWaitableTimerA(nullptr, FALSE, nullptr));
    if (quiet_) quietWait_ = std::make_unique<forms::LoopWait>(quiet_.get(), [this] { load_(); });
}

void SkinWatch::Skin(const std::string& folder) {
    skinFolder_ = folder;
    // The program's folder does not go while the program runs from it; were it to, a later load
    // watches it again.
    if (!settingsFolder_.empty() && (!settings_ || !settings_->Watching()))
        settings_ = forms::FolderWatch::Open(settingsFolder_, [this](std::optional<std::string_view> name) {
            Changed(!name || core::reload::Matters(*name, true, false, kIgnoreCase));
        });
    // A new watch each time, even of the same folder: one deleted and made again is another folder.
    // The new one is there before the old one goes, so no change between them is lost.
    std::unique_ptr<forms::FolderWatch> watch =
        forms::FolderWatch::Open(folder, [this](std::optional<std::string_view> name) {
            Changed(!name || core::reload::Matters(*name, false, true, kIgnoreCase));
        });
    // A folder made above it may be on the skin's way: a load then looks again.
    std::string above = folder;
    for (; !watch && Up(above);)
        watch = forms::FolderWatch::Open(above, [this, above](std::optional<std::string_view> name) {
            Changed(!name || IsFolder(above + std::string(*name)));
        });
    // The folder's own watch goes with it when it is renamed, and hears nothing of it: its parent
    // tells of the folder renamed away, or of a copy renamed into its place, as some editors save.
    std::unique_ptr<forms::FolderWatch> parent;
    if (watch && above == folder && Up(above)) {
        std::string name = folder.substr(above.size());
        while (!name.empty() && IsSeparator(name.back())) name.pop_back();
        parent = forms::FolderWatch::Open(
            above,
            [this, name](std::optional<std::string_view> changed) {
                Changed(!changed || core::ini::SameName(*changed, name));
            },
            true);
    }
    skin_ = std::move(watch);
    skinParent_ = std::move(parent);
}

void SkinWatch::Later() noexcept { Changed(true); }

void SkinWatch::Changed(bool matters) noexcept {
    if (!matters || !quiet_) return;
    // Set again by every change: the load comes once the files have been left alone that long.
    LARGE_INTEGER due{};
    due.QuadPart = -core::reload::kQuietMs * kTicksPerMs;  // negative: from now
    SetWaitableTimer(quiet_.get(), &due, 0, nullptr, nullptr, FALSE);
}

}  // namespace forms

#pragma once
// The bar's eye on its files while it runs, and the skin tool's on a skin it watches: settings.ini
// in the program's folder and the skin's files in its folder (core::reload::Matters says which). Once no
// change that matters has come for core::reload::kQuietMs, it has the bar loaded again. Nothing runs while
// nothing changes: the folders' reads stay pending, and the quiet timer is set by a change alone.
#include <functional>
#include <memory>
#include <string>

#include "forms/FolderWatch_win.h"
#include "forms/Forms_win.h"
#include "forms/Owned_win.h"

namespace forms {

class SkinWatch {
public:
    // settings.ini is in `settingsFolder` (none followed when it is empty); `load` loads the bar again.
    SkinWatch(std::string settingsFolder, std::function<void()> load);
    SkinWatch(const SkinWatch&) = delete;
    SkinWatch& operator=(const SkinWatch&) = delete;

    // The skin's folder from now on (the one settings.ini names, there or not): watched itself when
    // it is there (and in its parent, for the folder renamed), else from the nearest folder above it
    // that is, until it comes. Called before the skin's files are read, so that a change while they
    // are read loads them again.
    void Skin(const std::string& folder);
    // The bar could not load now: it loads once the quiet time has passed again.
    void Later() noexcept;

private:
    void Changed(bool matters) noexcept;

    std::string settingsFolder_;
    std::string skinFolder_;
    std::function<void()> load_;
    std::unique_ptr<forms::FolderWatch> settings_;
    std::unique_ptr<forms::FolderWatch> skin_;
    std::unique_ptr<forms::FolderWatch> skinParent_;  // for the folder itself renamed
    forms::OwnedHandle quiet_;  // a one-shot waitable timer, set by each change that matters
    std::unique_ptr<forms::LoopWait> quietWait_;
};

}  // namespace forms

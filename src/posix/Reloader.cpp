#include "posix/Reloader.h"

#include <cstdio>
#include <vector>

#include "posix/Fatal.h"
#include "posix/Files.h"

namespace posix {

namespace {

void AddFolders(std::vector<ChangeWatch::Folder>& folders, const Sources& sources) {
    folders.push_back({sources.settingsFolder, true, false});
    folders.push_back({sources.skinFolder, false, true});
}

}  // namespace

Reloader::Reloader(EventLoop& loop, const Sources& shown, Hooks hooks)
    : hooks_(std::move(hooks)), shown_(shown), watch_(loop, [this] { Load(); }) {
    std::vector<ChangeWatch::Folder> folders;
    AddFolders(folders, shown_);
    watch_.Follow(folders);
}

void Reloader::Load() {
    Sources tried;
    std::vector<ChangeWatch::Folder> folders;
    Setup next;
    try {
        next = Start(hooks_.screen(), ThisProgram(), posix::Exists, &tried);
    } catch (const Fatal& error) {
        std::fprintf(stderr, "brivel: %s\n", error.what());
        AddFolders(folders, shown_);
        AddFolders(folders, tried);
        watch_.Follow(folders);
        hooks_.failed(error.what());
        return;
    }
    shown_ = next.sources;
    AddFolders(folders, shown_);
    watch_.Follow(folders);
    hooks_.apply(std::move(next));
}

}  // namespace posix

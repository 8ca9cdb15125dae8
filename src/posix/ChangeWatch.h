#pragma once
// Tells a running bar when to load its skin again: one inotify descriptor, registered with the
// loop, watches the folders the last load read its files from for what editors do to a file
// (close it after writing, rename a copy over it, make, delete or rename it away); a change that
// matters (core/Reload.h) arms a one-shot timer of core::reload::kQuietMs, and each one after it starts
// that time again, so that a save made in steps is read once, whole.
//
// Nothing runs while nothing changes: no timer is armed, and the descriptor is quiet.
//
// A folder that is not there (deleted, renamed away, or not made yet) is waited for in its parent
// folder, if that is there: when a folder of its name comes into the parent, it is watched again
// and counts as a change. So `rm -r` and a copy, or an editor that replaces the folder, leave the
// bar listening. A folder whose parent is gone too is not watched until the next Follow().
#include <functional>
#include <string>
#include <vector>

#include "posix/EventLoop.h"
#include "posix/OwnedFd.h"

namespace posix {

class ChangeWatch {
public:
    struct Folder {
        std::string path;
        bool settings = false;  // settings.ini in it counts
        bool skin = false;      // skin.ini and the six pictures in it count (core/Reload.h)
    };

    // The loop must outlive the watch. onSettled is called from the loop once changes that matter
    // have been quiet for core::reload::kQuietMs; it may call Follow(). Without inotify (said once on
    // stderr), nothing is ever called: the bar runs on without following its files.
    ChangeWatch(EventLoop& loop, std::function<void()> onSettled);
    ChangeWatch(const ChangeWatch&) = delete;
    ChangeWatch& operator=(const ChangeWatch&) = delete;

    // Watches these folders from now on, in place of those before; the same folder given twice
    // counts for both roles. A load already due stays due.
    void Follow(const std::vector<Folder>& folders);

    // Whether changes that matter have come and the load waits for them to settle.
    [[nodiscard]] bool Due() const noexcept { return quiet_.Armed(); }

private:
    struct Watched {
        Folder folder;
        std::string name;     // the folder's own name, looked for in its parent
        int wd = -1;          // the inotify watch on it or on its parent; -1 for none
        bool direct = false;  // the watch is on the folder itself
    };
    [[nodiscard]] std::vector<int> Watches() const;
    // Each folder's watch as the file system is now: on it, on its parent, or none; the watches
    // `before` that none has any more are let go.
    void Place(const std::vector<int>& before);
    void Read();

    std::function<void()> onSettled_;
    OwnedFd inotify_;
    std::vector<Watched> watched_;
    EventLoop::Watch events_;
    EventLoop::Timer quiet_;
};

}  // namespace posix

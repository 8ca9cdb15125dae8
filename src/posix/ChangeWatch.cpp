#include "posix/ChangeWatch.h"

#include <sys/inotify.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/Reload.h"

namespace posix {

namespace {

// What editors do to a file in the folder, and the folder itself going or being renamed. The same
// for a folder and for the parent it is waited for in: one folder may be both.
constexpr std::uint32_t kEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                  IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;
// The watch is no longer on the folder it was set on.
constexpr std::uint32_t kGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

std::string Trimmed(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The parent folder of an absolute or relative path without a slash at its end; "" for none.
std::string Parent(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || path == "/") return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

ChangeWatch::ChangeWatch(EventLoop& loop, std::function<void()> onSettled)
    : onSettled_(std::move(onSettled)),
      inotify_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
      events_(loop, inotify_.get(), POLLIN, [this](short) { Read(); }),
      quiet_(loop, [this] { onSettled_(); }) {
    if (inotify_.get() < 0)
        std::fprintf(stderr, "brivel: cannot watch the skin for changes (%s).\n", std::strerror(errno));
}

void ChangeWatch::Follow(const std::vector<Folder>& folders) {
    const std::vector<int> before = Watches();
    std::vector<Watched> next;
    for (const Folder& folder : folders) {
        if (folder.path.empty()) continue;
        const std::string path = Trimmed(folder.path);
        const auto same =
            std::find_if(next.begin(), next.end(), [&](const Watched& w) { return w.folder.path == path; });
        if (same != next.end()) {
            same->folder.settings |= folder.settings;
            same->folder.skin |= folder.skin;
            continue;
        }
        Watched w;
        w.folder = {path, folder.settings, folder.skin};
        w.name = path.substr(path.find_last_of('/') + 1);
        next.push_back(std::move(w));
    }
    watched_ = std::move(next);
    Place(before);
}

std::vector<int> ChangeWatch::Watches() const {
    std::vector<int> wds;
    for (const Watched& w : watched_)
        if (w.wd >= 0) wds.push_back(w.wd);
    return wds;
}

void ChangeWatch::Place(const std::vector<int>& before) {
    if (inotify_.get() < 0) return;
    for (Watched& w : watched_) {
        // inotify_add_watch gives the watch an inode already has (with this mask, every one's), so
        // a folder watched before and now keeps its watch.
        w.wd = inotify_add_watch(inotify_.get(), w.folder.path.c_str(), kEvents);
        w.direct = w.wd >= 0;
        std::string failed = w.folder.path;
        if (w.wd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
            failed = Parent(w.folder.path);
            if (!failed.empty()) w.wd = inotify_add_watch(inotify_.get(), failed.c_str(), kEvents);
            if (w.wd >= 0 || failed.empty() || errno == ENOENT || errno == ENOTDIR) continue;
        }
        if (w.wd < 0)
            std::fprintf(stderr, "brivel: cannot watch %s for changes (%s).\n", failed.c_str(),
                         std::strerror(errno));
    }
    for (const int wd : before) {
        const bool kept =
            std::any_of(watched_.begin(), watched_.end(), [&](const Watched& w) { return w.wd == wd; });
        if (!kept) inotify_rm_watch(inotify_.get(), wd);  // one the kernel dropped already: EINVAL
    }
}

void ChangeWatch::Read() {
    bool matters = false, replace = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = read(inotify_.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;  // EAGAIN: all read
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {  // changes were lost: any of them may have mattered
                matters = replace = true;
                continue;
            }
            const std::string_view name = event->len ? std::string_view(event->name) : std::string_view();
            for (const Watched& w : watched_) {
                if (w.wd != event->wd) continue;
                if (event->mask & kGone) {
                    matters = replace = true;  // the folder, or the parent it was waited in, went
                } else if (w.direct) {
                    matters |= core::reload::Matters(name, w.folder.settings, w.folder.skin, false);
                } else if (name == w.name) {
                    matters = replace = true;  // back in its parent, or something else of its name
                }
            }
        }
    }
    if (replace) Place(Watches());
    if (matters) quiet_.At(EventLoop::Clock::now() + std::chrono::milliseconds(core::reload::kQuietMs));
}

}  // namespace posix

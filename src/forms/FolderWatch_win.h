#pragma once
// Changes to the files of one folder, found by the message loop: a read of the folder's changes
// stays pending (ReadDirectoryChangesW with an event), so nothing runs while nothing changes.
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "forms/Forms_win.h"
#include "forms/Owned_win.h"

namespace forms {

class FolderWatch {
public:
    // Each changed entry's name, or nothing when entries changed but which is not known: the
    // system lost count (too many at once), or the folder cannot be watched any more.
    using Changed = std::function<void(std::optional<std::string_view> name)>;

    // Watches the entries right in `folder` (with or without a separator at its end): files made,
    // deleted, renamed or written, folders made, deleted or renamed; with foldersOnly, only folders
    // made, deleted or renamed. Nothing when the folder cannot be watched (it is not there, or it is
    // not a folder).
    [[nodiscard]] static std::unique_ptr<FolderWatch> Open(const std::string& folder, Changed changed,
                                                           bool foldersOnly = false);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // False once the folder could not be watched any more (Changed has been told): it was deleted.
    [[nodiscard]] bool Watching() const noexcept { return pending_; }

private:
    FolderWatch(OwnedHandle folder, OwnedHandle event, Changed changed, DWORD changes);
    // Asks for the next changes; false when the system refuses.
    bool Read() noexcept;
    void Signalled();

    OwnedHandle folder_;
    OwnedHandle event_;
    Changed changed_;
    DWORD changes_;  // what ReadDirectoryChangesW is asked to tell
    OVERLAPPED overlapped_{};
    bool pending_ = false;
    // FILE_NOTIFY_INFORMATION records, which must be DWORD-aligned. Changes that do not fit are
    // counted as lost, which reloads all the same.
    DWORD records_[256] = {};
    std::unique_ptr<LoopWait> wait_;
};

}  // namespace forms

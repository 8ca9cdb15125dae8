#include "forms/FolderWatch_win.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace forms {

namespace {

constexpr DWORD kChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                           FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;

// A name as the program's other strings are: in the system's code page.
std::string Narrow(const WCHAR* text, int length) {
    const int size = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) WideCharToMultiByte(CP_ACP, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

}  // namespace

std::unique_ptr<FolderWatch> FolderWatch::Open(const std::string& folder, Changed changed, bool foldersOnly) {
    // Every kind of sharing: the watch must never stand in the way of an editor, nor of deleting
    // or renaming the folder itself.
    const HANDLE opened = CreateFileA(
        folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return nullptr;
    OwnedHandle handle(opened);
    OwnedHandle event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!event) return nullptr;
    std::unique_ptr<FolderWatch> watch(
        new FolderWatch(std::move(handle), std::move(event), std::move(changed),
                        foldersOnly ? DWORD{FILE_NOTIFY_CHANGE_DIR_NAME} : kChanges));
    if (!watch->Read()) return nullptr;  // not a folder, or one the system does not watch
    watch->wait_ = std::make_unique<LoopWait>(watch->event_.get(), [w = watch.get()] { w->Signalled(); });
    return watch;
}

FolderWatch::FolderWatch(OwnedHandle folder, OwnedHandle event, Changed changed, DWORD changes)
    : folder_(std::move(folder)), event_(std::move(event)), changed_(std::move(changed)), changes_(changes) {}

FolderWatch::~FolderWatch() {
    if (!pending_) return;
    // The system writes into records_ until the read has ended: it ends here, before they go.
    CancelIoEx(folder_.get(), &overlapped_);
    DWORD bytes = 0;
    GetOverlappedResult(folder_.get(), &overlapped_, &bytes, TRUE);
}

bool FolderWatch::Read() noexcept {
    overlapped_ = {};
    overlapped_.hEvent = event_.get();
    ResetEvent(event_.get());
    pending_ = ReadDirectoryChangesW(folder_.get(), records_, sizeof records_, FALSE, changes_, nullptr,
                                     &overlapped_, nullptr) != 0;
    return pending_;
}

void FolderWatch::Signalled() {
    DWORD bytes = 0;
    // No bytes is the system's word for changes it lost count of.
    const bool known = GetOverlappedResult(folder_.get(), &overlapped_, &bytes, FALSE) && bytes > 0;
    pending_ = false;
    std::vector<std::string> names;
    constexpr DWORD kNameAt = offsetof(FILE_NOTIFY_INFORMATION, FileName);
    for (DWORD offset = 0; known && offset + kNameAt <= bytes;) {
        const auto* record = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(
            reinterpret_cast<const char*>(records_) + offset);
        const DWORD length = std::min<DWORD>(record->FileNameLength, bytes - offset - kNameAt);
        names.push_back(Narrow(record->FileName, static_cast<int>(length / sizeof(WCHAR))));
        if (record->NextEntryOffset == 0) break;
        offset += record->NextEntryOffset;
    }
    // The next read is asked for first, so that nothing that changes while the handler runs is lost.
    const bool watching = Read();
    if (!watching) wait_->Stop();
    if (!known || !watching) changed_(std::nullopt);
    for (const std::string& name : names) changed_(name);
}

}  // namespace forms

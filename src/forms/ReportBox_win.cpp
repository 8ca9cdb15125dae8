#include "forms/ReportBox_win.h"

#include <memory>

#include "forms/Forms_win.h"

namespace forms {

namespace {

constexpr UINT kStyle = MB_OK | MB_ICONSTOP;  // a fatal report's
// How long Close waits for a box to go, in steps: it never holds the program up for longer.
constexpr DWORD kCloseStepMs = 10;
constexpr int kCloseSteps = 300;

DWORD WINAPI ShowReport(void* parameter) {
    const std::unique_ptr<std::string> text(static_cast<std::string*>(parameter));
    MsgBox(*text, kStyle);
    return 0;
}

}  // namespace

void ReportBox::Show(const std::string& text) {
    if (Showing() && text == text_) return;
    Close();
    auto copy = std::make_unique<std::string>(text);
    DWORD id = 0;
    const HANDLE thread = CreateThread(nullptr, 0, &ShowReport, copy.get(), 0, &id);
    if (!thread) {
        // The report all the same, though the program waits for its OK.
        MsgBox(text, kStyle);
        return;
    }
    copy.release();  // the thread's now
    thread_.reset(thread);
    threadId_ = id;
    text_ = text;
}

bool ReportBox::Showing() const noexcept {
    return thread_ && WaitForSingleObject(thread_.get(), 0) == WAIT_TIMEOUT;
}

void ReportBox::Close() noexcept {
    if (!thread_) return;
    // WM_QUIT ends a message box's loop, as it ends any modal loop. Until the box's thread has its
    // message queue the post fails, so it is posted again until the thread ends. A box that will
    // not go is left to itself.
    for (int step = 0; step < kCloseSteps && Showing(); ++step) {
        PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
        WaitForSingleObject(thread_.get(), kCloseStepMs);
    }
    thread_.reset();
}

}  // namespace forms

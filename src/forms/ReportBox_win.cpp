#include "forms/ReportBox_win.h"

#include <memory>

#include "forms/Forms_win.h"

namespace forms {

namespace {

constexpr UINT kStyle = MB_OK | MB_ICONSTOP;  // a fatal report's
// How long Close tries to reach a box's thread, in steps: it never holds the program up longer.
constexpr DWORD kPostStepMs = 10;
constexpr int kPostSteps = 100;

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
    // WM_QUIT ends a message box's loop, as it ends any modal loop. In the first moments of its
    // life the box's thread has no message queue to post to, so the post is tried again. The thread
    // then ends by itself, once its box has gone: nothing waits for that (under Wine without a
    // window manager, a window that had the focus takes two seconds to go).
    for (int step = 0; step < kPostSteps && Showing(); ++step) {
        if (PostThreadMessageA(threadId_, WM_QUIT, 0, 0)) break;
        Sleep(kPostStepMs);
    }
    thread_.reset();
}

}  // namespace forms

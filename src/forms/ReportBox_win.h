#pragma once
// The report of a failure the program lives through: the box a fatal report shows in, with the
// same caption, text, icon and button, but on a thread of its own, so that the program's windows
// go on working while it shows, and the program can take it away once it no longer holds.
#include <windows.h>

#include <string>

#include "forms/Owned_win.h"

namespace forms {

class ReportBox {
public:
    ReportBox() = default;
    ~ReportBox() { Close(); }
    ReportBox(const ReportBox&) = delete;
    ReportBox& operator=(const ReportBox&) = delete;

    // Shows `text` in place of the report showing; a report of the same text stays as it is.
    void Show(const std::string& text);
    // Takes the report away, if one shows, without waiting for it to go.
    void Close() noexcept;
    [[nodiscard]] bool Showing() const noexcept;

private:
    OwnedHandle thread_;
    DWORD threadId_ = 0;
    std::string text_;
};

}  // namespace forms

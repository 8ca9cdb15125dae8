#pragma once
// The Windows tool's text: UTF-8 inside, wide where the system takes it, and its output, which a
// console gets as wide characters (its own code page, the OEM one, would show another letter for an
// accented one) and a file or a pipe as UTF-8.
#include <windows.h>

#include <string>
#include <string_view>

namespace skin::text {

[[nodiscard]] std::wstring Wide(std::string_view utf8);
[[nodiscard]] std::string Utf8(std::wstring_view wide);

// Where the tool's output goes, told apart once: a handle is a console when GetConsoleMode takes it.
class Output {
public:
    explicit Output(HANDLE handle) noexcept;
    [[nodiscard]] bool ToConsole() const noexcept { return console_; }
    // Writes all of it; false if the handle would not take it.
    bool Write(std::string_view utf8) const noexcept;

private:
    HANDLE handle_;
    bool console_;
};

}  // namespace skin::text

#pragma once
// brivel-skin's command line and what it prints, as each system has them. Text inside the tool is
// bytes: UTF-8 on Windows, where the command line and the file system's names are wide and are
// carried so (Console_win.cpp); on Linux what the system gives, paths as they are
// (Console_posix.cpp). What it prints reaches a file or a pipe as those bytes, and a Windows console
// as the characters they spell, whatever the console's code page.
#include <string>
#include <string_view>
#include <vector>

namespace skin::console {

// The arguments the program was started with, its own name first.
[[nodiscard]] std::vector<std::string> Arguments(int argc, char** argv);

// Writes the text to the standard output as it is (no newline added).
void Print(std::string_view text) noexcept;

}  // namespace skin::console

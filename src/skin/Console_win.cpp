#include <windows.h>
// shellapi.h needs windows.h before it.
#include <shellapi.h>

#include <memory>

#include "skin/Console.h"
#include "skin/Text_win.h"

namespace skin::console {

std::vector<std::string> Arguments(int argc, char** argv) {
    // The wide command line: argv holds the names in the ANSI code page, where a letter outside it
    // is already lost.
    struct Free {
        void operator()(LPWSTR* list) const noexcept { LocalFree(list); }
    };
    int count = 0;
    const std::unique_ptr<LPWSTR[], Free> wide(CommandLineToArgvW(GetCommandLineW(), &count));
    if (!wide) return {argv, argv + argc};
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(skin::text::Utf8(wide[i]));
    return arguments;
}

void Print(std::string_view utf8) noexcept try {
    static const skin::text::Output output(GetStdHandle(STD_OUTPUT_HANDLE));
    // Lines end as Windows text does, as the C runtime's text mode wrote them before.
    std::string lines;
    for (const char c : utf8) {
        if (c == '\n') lines += '\r';
        lines += c;
    }
    (void)output.Write(lines);
} catch (...) {
    // No memory for the copy: nothing can be said.
}

}  // namespace skin::console

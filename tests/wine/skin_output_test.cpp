// brivel-skin's output on Windows: UTF-8 inside, a console told apart from a file or a pipe, and
// each written its own way (skin/Text_win.h).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "skin/Text_win.h"

namespace {

TEST(ToolText, Utf8AndWideAreEachOthersConversion) {
    struct Case {
        const char* utf8;
        const wchar_t* wide;
    };
    const Case cases[] = {
        {"", L""},
        {"skins\\trio", L"skins\\trio"},
        {"unz ip \xC3\xBC", L"unz ip \u00FC"},  // in the ANSI code page: 0xFC there
        {"\xCE\xA9mega", L"\u03A9mega"},        // outside it
        {"\xF0\x9F\x8E\xB5", L"\xD83C\xDFB5"},  // beyond the first plane: two wide characters
    };
    for (const Case& c : cases) {
        EXPECT_EQ(skin::text::Wide(c.utf8), c.wide) << c.utf8;
        EXPECT_EQ(skin::text::Utf8(c.wide), c.utf8) << c.utf8;
    }
}

// What a pipe's far end reads after the writer has written `text` into it.
std::string ThroughPipe(const skin::text::Output& output, HANDLE readEnd, const std::string& text) {
    EXPECT_TRUE(output.Write(text));
    std::string got(64, '\0');
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(readEnd, got.data(), static_cast<DWORD>(got.size()), &read, nullptr));
    got.resize(read);
    return got;
}

TEST(ToolText, APipeAndAFileGetTheUtf8Bytes) {
    const std::string line = "ok: Z:\\unz ip \xC3\xBC\\skin\r\n";
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
    {
        const skin::text::Output pipe(writeEnd);
        EXPECT_FALSE(pipe.ToConsole());
        EXPECT_EQ(ThroughPipe(pipe, readEnd, line), line);
    }
    CloseHandle(writeEnd);
    CloseHandle(readEnd);

    wchar_t folder[MAX_PATH] = L"";
    ASSERT_GT(GetTempPathW(MAX_PATH, folder), 0u);
    const std::wstring path = std::wstring(folder) + L"brivel-skin-output-\u00FC.txt";
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const skin::text::Output out(file);
    EXPECT_FALSE(out.ToConsole());
    EXPECT_TRUE(out.Write(line));
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    std::string got(64, '\0');
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(file, got.data(), static_cast<DWORD>(got.size()), &read, nullptr));
    got.resize(read);
    EXPECT_EQ(got, line);
    CloseHandle(file);
}

TEST(ToolText, AConsoleIsWrittenInWideCharacters) {
    // The screen buffer of the console this program has, or of one of its own when it has none
    // (a console program started with its output in a pipe may have none).
    auto open = [] {
        return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    };
    HANDLE console = open();
    if (console == INVALID_HANDLE_VALUE) {
        FreeConsole();
        if (AllocConsole()) console = open();
    }
    if (console == INVALID_HANDLE_VALUE) GTEST_SKIP() << "no console to write to: " << GetLastError();
    const skin::text::Output out(console);
    EXPECT_TRUE(out.ToConsole());
    CONSOLE_SCREEN_BUFFER_INFO before{};
    ASSERT_TRUE(GetConsoleScreenBufferInfo(console, &before));
    // Written where the cursor is, then read back from the screen: the characters, not their bytes.
    EXPECT_TRUE(out.Write("\xC3\xBC\xCE\xA9"));
    wchar_t shown[2] = {};
    DWORD read = 0;
    ASSERT_TRUE(ReadConsoleOutputCharacterW(console, shown, 2, before.dwCursorPosition, &read));
    EXPECT_EQ(std::wstring(shown, read), L"\u00FC\u03A9");
    CloseHandle(console);
}

}  // namespace

// A stand-in for the media player: a window of the player's class that writes every WM_COMMAND it
// receives to a log file, one line "wParam lParam" each, and can be told to misbehave.
//
//   stand_in_player.exe LOG [--hang-ms MS | --destroy-window | --end-process]
//
// LOG gets "ready" once the window exists. Each command is logged first, then:
//   --hang-ms MS      the player sleeps MS milliseconds without handling messages and logs
//                     "answering" when it wakes
//   --destroy-window  the player destroys its own window before it answers (the sender is still
//                     waiting), logs "destroyed" and ends once the answer is given
//   --end-process     the player's process ends before it answers, as in a crash: the window goes
//                     while the sender waits for an answer that never comes
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* g_log = nullptr;
DWORD g_hangMs = 0;
bool g_destroyWindow = false;
bool g_endProcess = false;

void Log(const char* line) {
    if (FILE* file = std::fopen(g_log, "a")) {
        std::fprintf(file, "%s\n", line);
        std::fclose(file);
    }
}

LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        char line[64];
        std::snprintf(line, sizeof line, "%llu %lld", static_cast<unsigned long long>(wParam),
                      static_cast<long long>(lParam));
        Log(line);
        if (g_hangMs) {
            Sleep(g_hangMs);
            Log("answering");
        }
        if (g_destroyWindow && DestroyWindow(hwnd)) Log("destroyed");
        if (g_endProcess) TerminateProcess(GetCurrentProcess(), 3);
        return 0;
    }
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: stand_in_player LOG [--hang-ms MS | --destroy-window | --end-process]\n");
        return 2;
    }
    g_log = argv[1];
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--hang-ms") == 0 && i + 1 < argc)
            g_hangMs = static_cast<DWORD>(std::atol(argv[++i]));
        else if (std::strcmp(argv[i], "--destroy-window") == 0)
            g_destroyWindow = true;
        else if (std::strcmp(argv[i], "--end-process") == 0)
            g_endProcess = true;
        else
            return 2;
    }

    WNDCLASSA wc{};
    wc.lpfnWndProc = Procedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "Winamp v1.x";
    if (!RegisterClassA(&wc)) return 1;
    if (!CreateWindowExA(0, wc.lpszClassName, "stand-in player", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr,
                         nullptr, wc.hInstance, nullptr))
        return 1;
    Log("ready");
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    return 0;
}

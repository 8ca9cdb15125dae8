// Answers questions about another program's memory from inside Wine, as that program's system
// sees it. Also the bench's keeper: it stays running between measurements, so that Wine's own
// services are already up when a measured program starts.
//
//   probe.exe     reads commands from stdin, one a line, and answers each with one line:
//     mem CLASS   "pid P pagefile BYTES private BYTES workingset BYTES" for the process owning the
//                 first top-level window of class CLASS, or "none"
//     quit        ends
#include <windows.h>
// psapi.h needs the types windows.h declares.
#include <psapi.h>

#include <cstdio>
#include <cstring>

int main() {
    char line[512];
    while (std::fgets(line, sizeof line, stdin)) {
        line[std::strcspn(line, "\r\n")] = '\0';
        if (std::strcmp(line, "quit") == 0) break;
        if (std::strncmp(line, "mem ", 4) == 0) {
            DWORD pid = 0;
            if (const HWND window = FindWindowA(line + 4, nullptr)) GetWindowThreadProcessId(window, &pid);
            PROCESS_MEMORY_COUNTERS_EX counters{};
            counters.cb = sizeof counters;
            bool ok = false;
            if (pid) {
                if (const HANDLE process =
                        OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid)) {
                    ok = K32GetProcessMemoryInfo(process,
                                                 reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                                 sizeof counters) != 0;
                    CloseHandle(process);
                }
            }
            if (ok)
                std::printf("pid %lu pagefile %llu private %llu workingset %llu\n", pid,
                            static_cast<unsigned long long>(counters.PagefileUsage),
                            static_cast<unsigned long long>(counters.PrivateUsage),
                            static_cast<unsigned long long>(counters.WorkingSetSize));
            else
                std::printf("none\n");
        } else {
            std::printf("unknown\n");
        }
        std::fflush(stdout);
    }
    return 0;
}

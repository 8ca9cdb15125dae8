// Looks at brivel from outside, as another program on the same desktop would, and prints what it
// sees as JSON, one object per line, for the end-to-end tests.
//
//   inspector window     one line per top-level "brivelForm" window, with all its descendants
//   inspector dialogs    one line per visible top-level dialog ("#32770"), with its controls
//   inspector press-ok   presses OK on every visible dialog that has one; prints how many
//   inspector usage      what the system counts against the process of the first "brivelForm"
//                        window: private bytes, pagefile bytes, working set, kernel handles (as
//                        the process's count and as entries in the system's handle table), GDI
//                        and USER objects (one line, or {"pid":0} when there is no such window)
//   inspector monitors   one line per monitor the system lists: its device name and rect
//   inspector display-change  sends WM_DISPLAYCHANGE, as the system does when the monitors
//                        change, to every top-level "brivelForm" window; prints how many
//   inspector serve      reads those commands from stdin, one per line, and answers each with
//                        its lines followed by a line "." (saves a Wine start per question)
#include <windows.h>
// psapi.h needs the types windows.h declares.
#include <psapi.h>
#include <winternl.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr,
                        nullptr);
    return out;
}

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

std::string Number(long long value) { return std::to_string(value); }
std::string Bool(bool value) { return value ? "true" : "false"; }
std::string Handle(HWND hwnd) { return Number(static_cast<long long>(reinterpret_cast<INT_PTR>(hwnd))); }

std::string ClassOf(HWND hwnd) {
    wchar_t name[256] = {};
    GetClassNameW(hwnd, name, 256);
    return Utf8(name);
}

std::string TextOf(HWND hwnd) {
    // The text the system keeps for the window: no message goes to its thread, which may be busy
    // or ending.
    std::vector<wchar_t> text(4096, L'\0');
    const int length = InternalGetWindowText(hwnd, text.data(), static_cast<int>(text.size()));
    return Utf8(std::wstring(text.data(), static_cast<size_t>(length > 0 ? length : 0)));
}

// [left, top, right, bottom]
std::string Rect(const RECT& r) {
    return "[" + Number(r.left) + "," + Number(r.top) + "," + Number(r.right) + "," + Number(r.bottom) + "]";
}

// The fields every window gets: screen rect, and the rect in the parent's client coordinates.
std::string Common(HWND hwnd) {
    RECT screen{};
    GetWindowRect(hwnd, &screen);
    RECT relative = screen;
    const HWND parent = GetAncestor(hwnd, GA_PARENT);
    const bool child = (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) != 0;
    if (child && parent) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&relative), 2);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    return "\"hwnd\":" + Handle(hwnd) + ",\"class\":" + Quoted(ClassOf(hwnd)) +
           ",\"text\":" + Quoted(TextOf(hwnd)) + ",\"pid\":" + Number(pid) +
           ",\"visible\":" + Bool(IsWindowVisible(hwnd)) +
           ",\"style\":" + Number(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE))) +
           ",\"exstyle\":" + Number(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE))) +
           ",\"id\":" + Number(GetDlgCtrlID(hwnd)) + ",\"parent\":" + Handle(child ? parent : nullptr) +
           ",\"rect\":" + Rect(screen) + ",\"relative\":" + Rect(relative);
}

std::vector<HWND> TopLevel(const wchar_t* className) {
    std::vector<HWND> found;
    for (HWND hwnd = FindWindowExW(nullptr, nullptr, className, nullptr); hwnd;
         hwnd = FindWindowExW(nullptr, hwnd, className, nullptr))
        found.push_back(hwnd);
    return found;
}

std::vector<HWND> Descendants(HWND hwnd) {
    std::vector<HWND> found;
    EnumChildWindows(
        hwnd,
        [](HWND child, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

std::string Children(HWND hwnd) {
    std::string out = "[";
    for (const HWND child : Descendants(hwnd)) {
        if (out.size() > 1) out += ",";
        out += "{" + Common(child) + "}";
    }
    return out + "]";
}

void Print(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
}

void Windows() {
    for (const HWND hwnd : TopLevel(L"brivelForm")) {
        const DWORD exstyle = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE));
        COLORREF key = 0;
        BYTE alpha = 0;
        DWORD flags = 0;
        const bool layered = GetLayeredWindowAttributes(hwnd, &key, &alpha, &flags) != FALSE;
        std::string line = "{" + Common(hwnd);
        line += ",\"owner\":" + Handle(GetWindow(hwnd, GW_OWNER));
        line += ",\"topmost\":" + Bool(exstyle & WS_EX_TOPMOST);
        line += ",\"toolwindow\":" + Bool(exstyle & WS_EX_TOOLWINDOW);
        line += ",\"appwindow\":" + Bool(exstyle & WS_EX_APPWINDOW);
        line += ",\"layered\":" + Bool(exstyle & WS_EX_LAYERED);
        if (layered) {
            line += ",\"key\":[" + Number(GetRValue(key)) + "," + Number(GetGValue(key)) + "," +
                    Number(GetBValue(key)) + "],\"alpha\":" + Number(alpha) + ",\"lwa\":" + Number(flags);
        } else {
            line += ",\"key\":null,\"alpha\":null,\"lwa\":null";
        }
        line += ",\"children\":" + Children(hwnd) + "}";
        Print(line);
    }
}

std::vector<HWND> VisibleDialogs() {
    std::vector<HWND> found;
    for (const HWND hwnd : TopLevel(L"#32770"))
        if (IsWindowVisible(hwnd)) found.push_back(hwnd);
    return found;
}

void Dialogs() {
    for (const HWND hwnd : VisibleDialogs())
        Print("{" + Common(hwnd) + ",\"children\":" + Children(hwnd) + "}");
}

void PressOk() {
    int pressed = 0;
    for (const HWND dialog : VisibleDialogs()) {
        const HWND ok = GetDlgItem(dialog, IDOK);
        if (!ok) continue;
        // What the button tells its dialog when clicked; posted, so the dialog's own thread ends
        // its modal loop and nothing here waits on it.
        const WPARAM clicked = MAKEWPARAM(IDOK, BN_CLICKED);
        if (PostMessageW(dialog, WM_COMMAND, clicked, reinterpret_cast<LPARAM>(ok))) ++pressed;
    }
    Print("{\"pressed\":" + Number(pressed) + "}");
}

// The handles of process pid in the system's handle table, or -1 when the table cannot be read.
// Wine keeps this table although its GetProcessHandleCount answers 0.
long long HandleTableCount(DWORD pid) {
    // SystemExtendedHandleInformation: full process ids, unlike the older 16-bit table.
    constexpr auto kExtendedHandles = static_cast<SYSTEM_INFORMATION_CLASS>(64);
    constexpr NTSTATUS kLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);
    struct Entry {
        PVOID object;
        ULONG_PTR pid;
        ULONG_PTR handle;
        ULONG access;
        USHORT backTrace;
        USHORT type;
        ULONG attributes;
        ULONG reserved;
    };
    struct Table {
        ULONG_PTR count;
        ULONG_PTR reserved;
        Entry entries[1];
    };
    using Query = NTSTATUS(NTAPI*)(SYSTEM_INFORMATION_CLASS, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (!query) return -1;
    std::vector<ULONG_PTR> buffer(4096);  // ULONG_PTR: aligned for the table
    NTSTATUS status;
    while ((status = query(kExtendedHandles, buffer.data(),
                           static_cast<ULONG>(buffer.size() * sizeof(ULONG_PTR)), nullptr)) ==
           kLengthMismatch)
        buffer.resize(buffer.size() * 2);
    if (status < 0) return -1;
    const auto* table = reinterpret_cast<const Table*>(buffer.data());
    long long count = 0;
    for (ULONG_PTR i = 0; i < table->count; ++i)
        if (table->entries[i].pid == pid) ++count;
    return count;
}

// Read from outside, through a process handle, as a task manager would: nothing is asked of the
// bar's own thread.
void Usage() {
    DWORD pid = 0;
    const std::vector<HWND> bars = TopLevel(L"brivelForm");
    if (!bars.empty()) GetWindowThreadProcessId(bars.front(), &pid);
    const HANDLE process =
        pid ? OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid) : nullptr;
    if (!process) {
        Print("{\"pid\":0}");
        return;
    }
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    const bool measured = GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                                               sizeof memory) != 0;
    DWORD handles = 0;
    const bool counted = GetProcessHandleCount(process, &handles) != 0;
    const long long table = HandleTableCount(pid);
    const DWORD gdi = GetGuiResources(process, GR_GDIOBJECTS);
    const DWORD user = GetGuiResources(process, GR_USEROBJECTS);
    CloseHandle(process);
    const auto figure = [](bool known, unsigned long long value) {
        return known ? Number(static_cast<long long>(value)) : std::string("null");
    };
    Print("{\"pid\":" + Number(pid) + ",\"private\":" + figure(measured, memory.PrivateUsage) +
          ",\"pagefile\":" + figure(measured, memory.PagefileUsage) + ",\"workingset\":" +
          figure(measured, memory.WorkingSetSize) + ",\"handles\":" + figure(counted, handles) +
          ",\"handle_table\":" + figure(table >= 0, static_cast<unsigned long long>(table)) +
          ",\"gdi\":" + Number(gdi) + ",\"user\":" + Number(user) + "}");
}

void Monitors() {
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, LPRECT, LPARAM) -> BOOL {
            MONITORINFOEXW info{};
            info.cbSize = sizeof info;
            if (GetMonitorInfoW(monitor, reinterpret_cast<MONITORINFO*>(&info)))
                Print("{\"name\":" + Quoted(Utf8(info.szDevice)) + ",\"rect\":" + Rect(info.rcMonitor) + "}");
            return TRUE;
        },
        0);
}

// What Windows sends every top-level window after the monitors change (Wine 8 sends nothing when
// its X server's monitors do): the bits per pixel, and the primary's size.
void DisplayChange() {
    const std::vector<HWND> bars = TopLevel(L"brivelForm");
    const LPARAM size = MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    for (const HWND bar : bars)
        SendMessageTimeoutW(bar, WM_DISPLAYCHANGE, 32, size, SMTO_NORMAL, 10000, nullptr);
    Print("{\"sent\":" + Number(static_cast<long long>(bars.size())) + "}");
}

bool Run(const std::string& command) {
    if (command == "window") {
        Windows();
    } else if (command == "dialogs") {
        Dialogs();
    } else if (command == "press-ok") {
        PressOk();
    } else if (command == "usage") {
        Usage();
    } else if (command == "monitors") {
        Monitors();
    } else if (command == "display-change") {
        DisplayChange();
    } else {
        Print("{\"error\":" + Quoted("unknown command: " + command) + "}");
        return false;
    }
    return true;
}

int Serve() {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, stdin)) {
        std::string command(buffer);
        while (!command.empty() &&
               (command.back() == '\n' || command.back() == '\r' || command.back() == ' '))
            command.pop_back();
        if (command.empty()) continue;
        if (command == "quit") break;
        Run(command);
        Print(".");
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs(
            "usage: inspector window | dialogs | press-ok | usage | monitors | display-change | serve\n",
            stderr);
        return 2;
    }
    const std::string command = argv[1];
    if (command == "serve") return Serve();
    const bool known = Run(command);
    std::fflush(stdout);
    return known ? 0 : 2;
}

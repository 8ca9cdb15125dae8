#pragma once
#include <windows.h>

namespace Slim {
// The text shown when the system refuses to trim the working set.
constexpr const char* kTrimFailed = "Memory management failed.";
// Asks the system to trim the working set of the process that owns the window.
void TrimWorkingSet(HWND hwnd);
}  // namespace Slim

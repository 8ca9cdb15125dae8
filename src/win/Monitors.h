#pragma once
// The monitors as the system lists them, for the core's choice of the bar's (core/Monitors.h).
#include <vector>

#include "core/Monitors.h"

namespace Monitors {
// Every monitor: its device name (\\.\DISPLAY2), the adapter's word for the monitor as its alias,
// its rectangle in desktop pixels, and its scale (its effective dots per inch / 96). Empty when
// the system lists none.
[[nodiscard]] std::vector<core::monitors::Monitor> List();
}  // namespace Monitors

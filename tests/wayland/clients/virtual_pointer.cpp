// The tests' pointer on a Wayland desktop: headless sway has no pointer until a client makes one.
// Reads one command a line on stdin and answers "ok" once the compositor has handled it (a
// roundtrip after the requests), so the harness knows the pointer is where it said:
//
//   move X Y      absolute, in the output's pixels (or the extent's)
//   extent W H    what move counts in from now on: the compositor maps it onto its layout's box, so
//                 with several outputs the harness gives the box's size and counts from its corner
//   down B / up B / click B   X's button numbers: 1, 2, 3 the left, middle and right buttons,
//                 4 and 5 one notch of the wheel up and down (on "down"; their "up" sends nothing)
//   wait MS
#include <linux/input-event-codes.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "Wayland.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

using Manager = testwl::Owned<zwlr_virtual_pointer_manager_v1, zwlr_virtual_pointer_manager_v1_destroy>;
using Pointer = testwl::Owned<zwlr_virtual_pointer_v1, zwlr_virtual_pointer_v1_destroy>;
using Output = testwl::Owned<wl_output, wl_output_destroy>;

constexpr wl_fixed_t kNotch = 15 * 256;  // what one wheel notch scrolls, as libinput's

struct Globals {
    Manager manager;
    Output output;
    std::int32_t width = 0, height = 0;  // the output's current mode, or the extent given
    // An extent given stays: the output's mode changing after it (a new scale) is news the
    // client reads only later, and must not take the harness's word back.
    bool extent = false;
};

void Mode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
          std::int32_t) {
    auto* globals = static_cast<Globals*>(data);
    if (flags & WL_OUTPUT_MODE_CURRENT && !globals->extent) {
        globals->width = width;
        globals->height = height;
    }
}
void Geometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
              const char*, const char*, std::int32_t) {}
void Done(void*, wl_output*) {}
void Scale(void*, wl_output*, std::int32_t) {}
void Text(void*, wl_output*, const char*) {}
const wl_output_listener kOutput{Geometry, Mode, Done, Scale, Text, Text};

void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        globals->manager.reset(static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1)));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0 && !globals->output) {
        globals->output.reset(
            static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 2)));
        wl_output_add_listener(globals->output.get(), &kOutput, globals);
    }
}
void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistry{Global, GlobalRemove};

[[nodiscard]] std::uint32_t Now() noexcept {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The evdev code of X's buttons 1 to 3, or 0.
[[nodiscard]] std::uint32_t EvdevButton(int button) noexcept {
    switch (button) {
        case 1:
            return BTN_LEFT;
        case 2:
            return BTN_MIDDLE;
        case 3:
            return BTN_RIGHT;
        default:
            return 0;
    }
}

// Presses or releases X's button; false for a button there is no such thing for.
[[nodiscard]] bool Button(zwlr_virtual_pointer_v1* pointer, int button, bool down) {
    if (button == 4 || button == 5) {
        if (down) {
            const int way = button == 4 ? -1 : 1;
            zwlr_virtual_pointer_v1_axis_source(pointer, WL_POINTER_AXIS_SOURCE_WHEEL);
            zwlr_virtual_pointer_v1_axis_discrete(pointer, Now(), WL_POINTER_AXIS_VERTICAL_SCROLL,
                                                  way * kNotch, way);
        }
    } else if (const std::uint32_t code = EvdevButton(button)) {
        zwlr_virtual_pointer_v1_button(
            pointer, Now(), code, down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    } else {
        return false;
    }
    zwlr_virtual_pointer_v1_frame(pointer);
    return true;
}

[[nodiscard]] bool Run(Globals& globals, zwlr_virtual_pointer_v1* pointer, const std::string& line) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "extent") {
        int width = 0, height = 0;
        if (!(words >> width >> height) || width <= 0 || height <= 0) return false;
        globals.width = width;
        globals.height = height;
        globals.extent = true;
        return true;
    }
    if (command == "move") {
        int x = 0, y = 0;
        if (!(words >> x >> y) || x < 0 || y < 0 || x > globals.width || y > globals.height) return false;
        zwlr_virtual_pointer_v1_motion_absolute(
            pointer, Now(), static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
            static_cast<std::uint32_t>(globals.width), static_cast<std::uint32_t>(globals.height));
        zwlr_virtual_pointer_v1_frame(pointer);
        return true;
    }
    int value = 0;
    if (!(words >> value)) return false;
    if (command == "down" || command == "up") return Button(pointer, value, command == "down");
    if (command == "click") return Button(pointer, value, true) && Button(pointer, value, false);
    if (command == "wait" && value >= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(value));
        return true;
    }
    return false;
}

}  // namespace

int main() {
    testwl::Display display = testwl::Connect();
    Globals globals;
    testwl::Registry registry{wl_display_get_registry(display.get())};
    wl_registry_add_listener(registry.get(), &kRegistry, &globals);
    testwl::Roundtrip(display.get());
    testwl::Roundtrip(display.get());  // the output's mode
    if (!globals.manager) testwl::Die("the compositor offers no zwlr_virtual_pointer_manager_v1");
    if (globals.width <= 0 || globals.height <= 0) testwl::Die("the compositor offers no output with a mode");
    Pointer pointer{zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.manager.get(), nullptr)};
    testwl::Roundtrip(display.get());
    std::cout << "ready " << globals.width << ' ' << globals.height << std::endl;

    for (std::string line; std::getline(std::cin, line);) {
        if (line.empty()) continue;
        const bool done = Run(globals, pointer.get(), line);
        testwl::Roundtrip(display.get());
        std::cout << (done ? "ok" : "error: " + line) << std::endl;
    }
    return 0;
}

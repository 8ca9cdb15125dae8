#pragma once
// Interim: the remote's interface; sends nothing.
#include <string>

namespace mpris {
enum class Command { Previous, Play, Pause, Stop, Next };
class Remote {
public:
    explicit Remote(std::string) {}
    void Execute(Command) noexcept {}
    int Fd() const noexcept { return -1; }
    short Events() const noexcept { return 0; }
    int TimeoutMs() const noexcept { return -1; }
    void Process() noexcept {}
};
}  // namespace mpris

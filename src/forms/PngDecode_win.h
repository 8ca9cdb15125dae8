#pragma once
// The Windows programs' PNG decoder (core::picture::PngDecoder) on the system's imaging component
// (WIC). COM and the component start the first time a PNG is decoded and end with the load that
// needed them (a PngSession): a skin of BMPs costs the bar nothing of them, and a bar at rest holds
// none of them.
#include <cstdint>
#include <memory>
#include <vector>

namespace forms {

class Imaging;

// While one lives on this thread, the component made for a load's first PNG serves its others (a
// skin has up to twelve pictures); without one, each decode starts and ends its own.
class PngSession {
public:
    PngSession() noexcept;
    ~PngSession();
    PngSession(const PngSession&) = delete;
    PngSession& operator=(const PngSession&) = delete;

    // The innermost session's component, made the first time it is asked for.
    [[nodiscard]] static const Imaging& Current();

private:
    PngSession* outer_;
    std::unique_ptr<Imaging> imaging_;
};

[[nodiscard]] bool DecodePng(const std::vector<std::uint8_t>& stream, std::uint32_t width,
                             std::uint32_t height, std::vector<std::uint8_t>& rgba);

}  // namespace forms

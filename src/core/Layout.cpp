#include "core/Layout.h"

#include <cstdio>

#include "core/Twips.h"

namespace core::layout {

std::optional<std::int16_t> HiddenTop(std::int16_t handleHeight, float barHeight) noexcept {
    const float hiddenTop = static_cast<float>(handleHeight) - barHeight;
    return twips::Round16(hiddenTop);
}

std::string HiddenTopOverflow(std::int16_t handleHeight, float barHeight) {
    char message[160];
    std::snprintf(message, sizeof message,
                  "Overflow: the hidden position (handle %d twips minus bar height %.10g twips) is "
                  "outside -32768..32767.",
                  handleHeight, static_cast<double>(barHeight));
    return message;
}

}  // namespace core::layout

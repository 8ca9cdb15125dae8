#pragma once
// A skin folder loaded as the bar loads it: the bitmaps by the bar's picture loader, the numbers by
// its INI reader, laid out by the forms layer's own twips-to-pixels conversion. Where the bar would
// stop at the first failure, this keeps each one as an error and goes on.
#include <string>
#include <vector>

#include "skin/SkinRules.h"

namespace SkinLoad {

struct Result {
    SkinRules::Bar bar;
    // Which kind of skin it is (once the background loaded), then the errors in the order the bar
    // meets them, then the warnings.
    std::vector<SkinRules::Issue> issues;
    [[nodiscard]] bool HasErrors() const noexcept;
};

// folder: the skin's folder, as the user names it.
[[nodiscard]] Result Load(const std::string& folder);

}  // namespace SkinLoad

#pragma once
// Pictures for the skin tool's tests, put together from parts.
#include "core/Compose.h"

namespace striptest {

// `a` with `b` to its right; as tall as `a`.
inline core::composer::Pixels Beside(const core::composer::Pixels& a, const core::composer::Pixels& b) {
    core::composer::Pixels p(a.width + b.width, a.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < p.width; ++x) p.at(x, y) = x < a.width ? a.at(x, y) : b.at(x - a.width, y);
    return p;
}

}  // namespace striptest

#include "core/Layout.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(HiddenTop, FitsInto16BitsOrIsReported) {
    struct Case {
        const char* what;
        std::int16_t handle;
        float height;
        std::optional<std::int16_t> expected;
    };
    const Case cases[] = {
        {"4 px handle on a 28 px bar at 15 twips per pixel", 60, 420.0f, -360},
        {"handle taller than the bar: below the screen's top", 600, 420.0f, 180},
        {"exactly the lowest 16-bit value", -32348, 420.0f, -32768},
        {"one twip past it", -32349, 420.0f, std::nullopt},
        {"a bar far taller than 16 bits", 60, 245760.0f, std::nullopt},
        {"a tie rounds to even, down", 1, 0.5f, 0},
        {"a tie rounds to even, up", 1, -0.5f, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(core::layout::HiddenTop(c.handle, c.height), c.expected) << c.what;
}

TEST(HiddenTop, OverflowReportNamesBothHeights) {
    EXPECT_EQ(core::layout::HiddenTopOverflow(-32760, 420.0f),
              "Overflow: the hidden position (handle -32760 twips minus bar height 420 twips) is outside "
              "-32768..32767.");
}

}  // namespace

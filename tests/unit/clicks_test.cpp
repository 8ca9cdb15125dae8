// The double-click that ends the bar: pairs of presses, each row a sequence and which press ends it.
#include "core/DoubleClick.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Press {
    int surface;
    unsigned button;
    int x, y;
    std::uint32_t ms;
};

TEST(DoubleClick, OnlyASecondLeftPressCloseInTimeAndPlaceOnTheSameSurface) {
    constexpr int kBackground = -1, kPlay = 3;
    struct Case {
        const char* what;
        std::vector<Press> presses;
        std::vector<bool> ends;
    };
    const Case cases[] = {
        {"two quick left presses", {{kBackground, 1, 10, 10, 0}, {kBackground, 1, 10, 10, 500}}, {false, true}},
        {"501 ms apart", {{kBackground, 1, 10, 10, 0}, {kBackground, 1, 10, 10, 501}}, {false, false}},
        {"2 pixels away either way", {{kBackground, 1, 10, 10, 0}, {kBackground, 1, 12, 8, 100}}, {false, true}},
        {"3 pixels away", {{kBackground, 1, 10, 10, 0}, {kBackground, 1, 13, 10, 100}}, {false, false}},
        {"on another surface", {{kBackground, 1, 10, 10, 0}, {kPlay, 1, 10, 10, 100}}, {false, false}},
        {"with the right button", {{kBackground, 3, 10, 10, 0}, {kBackground, 3, 10, 10, 100}}, {false, false}},
        {"a right press between breaks the pair",
         {{kBackground, 1, 10, 10, 0}, {kBackground, 3, 10, 10, 50}, {kBackground, 1, 10, 10, 100}},
         {false, false, false}},
        {"a third press starts over",
         {{kBackground, 1, 10, 10, 0}, {kBackground, 1, 10, 10, 100}, {kBackground, 1, 10, 10, 200},
          {kBackground, 1, 10, 10, 300}},
         {false, true, false, true}},
        {"server time that wraps", {{kBackground, 1, 10, 10, 0xFFFFFF00u}, {kBackground, 1, 10, 10, 0x10}},
         {false, true}},
    };
    for (const Case& c : cases) {
        core::clicks::DoubleClick rule;
        std::vector<bool> ends;
        for (const Press& p : c.presses) ends.push_back(rule.Press(p.surface, p.button, p.x, p.y, p.ms));
        EXPECT_EQ(ends, c.ends) << c.what;
    }
}

}  // namespace

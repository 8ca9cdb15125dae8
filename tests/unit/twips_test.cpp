#include "core/Twips.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct RoundCase {
    double value;
    int expected;
};

TEST(Round16, NearestWithTiesToEven) {
    const RoundCase cases[] = {
        {0.5, 0},         {1.5, 2},           {2.5, 2},         {-0.5, 0},          {-1.5, -2},
        {-2.5, -2},       {0.49999, 0},       {0.50001, 1},     {14.7, 15},         {-14.7, -15},
        {32767.4, 32767}, {-32768.4, -32768}, {32766.5, 32766}, {-32767.5, -32768}, {60.0, 60},
    };
    for (const RoundCase& c : cases) {
        const auto rounded = core::twips::Round16(c.value);
        ASSERT_TRUE(rounded.has_value()) << c.value;
        EXPECT_EQ(*rounded, c.expected) << c.value;
    }
}

TEST(Round16, OutsideTheSixteenBitRangeIsAnOverflow) {
    const double overflows[] = {
        32767.5,     32768.0, -32768.5001, -32769.0, 1e10, -1e300, std::numeric_limits<double>::infinity(),
        std::nan("")};
    for (const double value : overflows) EXPECT_FALSE(core::twips::Round16(value).has_value()) << value;
    // -32768.5 is a tie that rounds to the even -32768, so it still fits.
    EXPECT_EQ(core::twips::Round16(-32768.5), -32768);
}

TEST(Round16, MarginsThatCannotBeNegated) {
    EXPECT_FALSE(core::twips::CanBeNegated16(-32768));
    EXPECT_TRUE(core::twips::CanBeNegated16(-32767));
    EXPECT_TRUE(core::twips::CanBeNegated16(32767));
}

TEST(Twips, PerPixelFactorsOfCommonScreens) {
    EXPECT_DOUBLE_EQ(core::twips::PerPixel(96), 15.0);
    EXPECT_DOUBLE_EQ(core::twips::PerPixel(120), 12.0);
    EXPECT_DOUBLE_EQ(core::twips::PerPixel(144), 10.0);
    EXPECT_DOUBLE_EQ(core::twips::PerPixel(110), 1440.0 / 110);
}

TEST(Twips, SinglePrecisionPropertiesRejectWhatTheyCannotHold) {
    EXPECT_EQ(core::twips::ToSingle(400 * 15.0), 6000.0f);
    EXPECT_EQ(core::twips::ToSingle(0.1), 0.1f);
    EXPECT_EQ(core::twips::ToSingle(-3.0e38), -3.0e38f);
    EXPECT_FALSE(core::twips::ToSingle(1e39).has_value());
    EXPECT_FALSE(core::twips::ToSingle(-1e39).has_value());
    EXPECT_FALSE(core::twips::ToSingle(std::nan("")).has_value());
}

TEST(Twips, PixelsAreTheNearestWholePixelAndStayInRange) {
    struct Case {
        double twipsValue, perPixel;
        int pixels;
    };
    const Case cases[] = {
        {6000, 15, 400},
        {-360, 15, -24},
        {-315, 1440.0 / 110, -24},
        {52, 1440.0 / 110, 4},
        {7, 15, 0},
        {8, 15, 1},
        {-8, 15, -1},
        {300, 12, 25},
        {1e30, 15, 1 << 30},
        {-1e30, 15, -(1 << 30)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::twips::ToPixels(c.twipsValue, c.perPixel), c.pixels) << c.twipsValue;
}

}  // namespace

// Number keys: the value as read, converted by the caller's conversion, into twips; and the report
// of each kind of refusal, which every platform shows word for word.
#include "core/IniNumbers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

core::numbers::Number Comma(const std::string& text) { return core::numbers::Parse(text, ','); }

core::ininumbers::Value Key(const char* text) { return {"/skins/t/skin.ini", "ops", "handle", text}; }

TEST(IniNumbers, ValuesInTwipsWithTheCallersDecimalSeparator) {
    EXPECT_FLOAT_EQ(*core::ininumbers::Twips(Key("2,5"), &Comma, 15.0).value, 37.5f);
    EXPECT_EQ(*core::ininumbers::Twips16(Key("2,5"), &Comma, 15.0).value, 38);  // 37.5 ties to even
    EXPECT_EQ(*core::ininumbers::Twips16(Key("2,3"), &Comma, 15.0).value, 34);  // 34.5 ties to even
    EXPECT_EQ(*core::ininumbers::Margin16(Key("-2184,4"), &Comma, 15.0).value, -32766);
    // The lowest 16-bit value fits a height, not a margin, which is also used negated.
    EXPECT_EQ(*core::ininumbers::Twips16(Key("-2184,55"), &Comma, 15.0).value, -32768);
}

TEST(IniNumbers, EachRefusalNamesTheFileSectionKeyAndValue) {
    struct Case {
        const char* text;
        int kind;  // 0 Twips, 1 Twips16, 2 Margin16
        const char* detail;
    };
    const Case cases[] = {
        {"2.5", 0, "Type mismatch in /skins/t/skin.ini, section [ops], key handle = \"2.5\": not a number."},
        {"", 1, "Type mismatch in /skins/t/skin.ini, section [ops], key handle = \"\": not a number."},
        {"1e400", 0, "Overflow in /skins/t/skin.ini, section [ops], key handle = \"1e400\": the number is too "
                     "large."},
        {"1e300", 0, "Overflow in /skins/t/skin.ini, section [ops], key handle = \"1e300\": 1.5e+301 twips is "
                     "beyond the range of a position."},
        {"99999", 1, "Overflow in /skins/t/skin.ini, section [ops], key handle = \"99999\": 1499985 twips is "
                     "outside -32768..32767."},
        {"-2184,55", 2, "Overflow in /skins/t/skin.ini, section [ops], key handle = \"-2184,55\": -32768 twips "
                        "cannot be negated in 16 bits."},
    };
    for (const Case& c : cases) {
        const core::ininumbers::Value value = Key(c.text);
        const std::string report = c.kind == 0   ? core::ininumbers::Twips(value, &Comma, 15.0).report
                                   : c.kind == 1 ? core::ininumbers::Twips16(value, &Comma, 15.0).report
                                                 : core::ininumbers::Margin16(value, &Comma, 15.0).report;
        EXPECT_EQ(report, c.detail) << c.text;
    }
}

}  // namespace

#include "core/Numbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

namespace {

using core::numbers::Conversion;

struct Case {
    std::string text;
    char separator;
    Conversion status;
    double value;  // for Ok
};

const char* Name(Conversion status) {
    switch (status) {
        case Conversion::Ok:
            return "Ok";
        case Conversion::TypeMismatch:
            return "TypeMismatch";
        case Conversion::Overflow:
            return "Overflow";
    }
    return "?";
}

void ExpectAll(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const std::string shown = "\"" + (c.text.size() > 40 ? c.text.substr(0, 20) + "..." : c.text) +
                                  "\" with '" + c.separator + "'";
        const core::numbers::Number number = core::numbers::Parse(c.text, c.separator);
        EXPECT_STREQ(Name(number.status), Name(c.status)) << shown;
        if (c.status == Conversion::Ok) {
            EXPECT_EQ(number.value, c.value) << shown;
            EXPECT_EQ(std::signbit(number.value), std::signbit(c.value)) << shown;
        } else {
            EXPECT_EQ(number.value, 0) << shown;
        }
    }
}

TEST(Numbers, WhatTheWindowsConversionCallsANumber) {
    ExpectAll({
        {"40", '.', Conversion::Ok, 40},
        {" 40 ", '.', Conversion::Ok, 40},
        {"\t40\r\n", '.', Conversion::Ok, 40},
        {"+4", '.', Conversion::Ok, 4},
        {"-2184.54", '.', Conversion::Ok, -2184.54},
        {"1e3", '.', Conversion::Ok, 1000},
        {"1E+3", '.', Conversion::Ok, 1000},
        {"12e-1", '.', Conversion::Ok, 1.2},
        {"1.5", '.', Conversion::Ok, 1.5},
        {".5", '.', Conversion::Ok, 0.5},
        {"5.", '.', Conversion::Ok, 5},
        {"1.e3", '.', Conversion::Ok, 1000},
        {"-.5e1", '.', Conversion::Ok, -5},
        {"00012", '.', Conversion::Ok, 12},
        {"-0", '.', Conversion::Ok, -0.0},
        {"1e0000000000000000000000000000000000000003", '.', Conversion::Ok, 1000},
    });
}

TEST(Numbers, TheDecimalSeparatorIsTheLocalesOwn) {
    ExpectAll({
        {"1,5", ',', Conversion::Ok, 1.5},
        {"-2184,54", ',', Conversion::Ok, -2184.54},
        {",5", ',', Conversion::Ok, 0.5},
        {"1,5e2", ',', Conversion::Ok, 150},
        // The other locale's separator is no separator (nor, here, a thousands separator).
        {"1.5", ',', Conversion::TypeMismatch, 0},
        {"1,5", '.', Conversion::TypeMismatch, 0},
        {"1,000", '.', Conversion::TypeMismatch, 0},
    });
}

TEST(Numbers, AnythingElseIsATypeMismatch) {
    std::vector<Case> cases;
    for (const char* text :
         {"",     " ",     "abc", "12abc", "12px", "nan",  "NaN", "inf", "-inf", "infinity", "1.2.3",
          "--1",  "+-4",   "- 4", "+",     "-",    ".",    "1e",  "1e+", "1e-",  "e3",       "1.5e",
          "1e 3", "1e3.5", "4 0", "1 000", "0x10", "&H10", "$5",  "5-",  "(5)",  "1_0",      "1d3"})
        cases.push_back({text, '.', Conversion::TypeMismatch, 0});
    cases.push_back({std::string("1\0"
                                 "2",
                                 3),
                     '.', Conversion::TypeMismatch, 0});
    ExpectAll(cases);
}

TEST(Numbers, BeyondADoubleIsAnOverflowAndBelowItZero) {
    ExpectAll({
        {"1e400", '.', Conversion::Overflow, 0},
        {"-1e400", '.', Conversion::Overflow, 0},
        {"2e308", '.', Conversion::Overflow, 0},
        {"1e99999999999999999999", '.', Conversion::Overflow, 0},
        {std::string(400, '1'), '.', Conversion::Overflow, 0},
        {std::string(309, '9'), '.', Conversion::Overflow, 0},
        {"0." + std::string(400, '0') + "1e800", '.', Conversion::Overflow, 0},
        // Hundreds of digits are no overflow by themselves.
        {std::string(254, '9'), '.', Conversion::Ok, 1e254},
        {std::string(308, '9'), '.', Conversion::Ok, 1e308},
        {std::string(300, '0') + "5", '.', Conversion::Ok, 5},
        {"1" + std::string(400, '0') + "e-400", '.', Conversion::Ok, 1},
        {"1.7976931348623157e308", '.', Conversion::Ok, DBL_MAX},
        // Too small for a double reads as zero, keeping its sign.
        {"1e-400", '.', Conversion::Ok, 0},
        {"-1e-400", '.', Conversion::Ok, -0.0},
        {"0." + std::string(400, '0') + "5", '.', Conversion::Ok, 0},
        {"0e99999999999", '.', Conversion::Ok, 0},
        {"1e-320", '.', Conversion::Ok, 1e-320},
    });
}

}  // namespace

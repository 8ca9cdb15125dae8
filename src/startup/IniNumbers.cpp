#include "IniNumbers.h"

#include <cstdio>
#include <string>

#include "../forms/Forms_win.h"
#include "../forms/RuntimeError.h"
#include "../core/Twips.h"
#include "ReadWrite.h"

namespace IniNumbers {

namespace {

struct Value {
    const char* section;
    const char* key;
    std::string text;
};

Value ReadValue(const char* section, const char* key) {
    return {section, key, ReadWrite::ReadIni(section, key)};
}

[[noreturn]] void Fail(const char* what, const Value& value, const std::string& detail) {
    throw forms::RuntimeError(std::string(what) + " in " + ReadWrite::IniFile + ", section [" +
                              value.section + "], key " + value.key + " = \"" + value.text + "\": " + detail);
}

double ToNumber(const Value& value) {
    const forms::Number number = forms::CDbl(value.text);
    if (number.status == forms::Conversion::Overflow) Fail("Overflow", value, "the number is too large.");
    if (number.status != forms::Conversion::Ok) Fail("Type mismatch", value, "not a number.");
    return number.value;
}

std::string Twips(double twipsValue) {
    char text[64];
    std::snprintf(text, sizeof text, "%.10g twips", twipsValue);
    return text;
}

}  // namespace

double Read(const char* section, const char* key) { return ToNumber(ReadValue(section, key)); }

float ReadTwips(const char* section, const char* key, double twipsPerPixel) {
    const Value value = ReadValue(section, key);
    const double product = ToNumber(value) * twipsPerPixel;
    const auto single = twips::ToSingle(product);
    if (!single) Fail("Overflow", value, Twips(product) + " is beyond the range of a position.");
    return *single;
}

namespace {
std::int16_t ToTwips16(const Value& value, double twipsPerPixel) {
    const double product = ToNumber(value) * twipsPerPixel;
    const auto rounded = twips::Round16(product);
    if (!rounded) Fail("Overflow", value, Twips(product) + " is outside -32768..32767.");
    return *rounded;
}
}  // namespace

std::int16_t ReadTwips16(const char* section, const char* key, double twipsPerPixel) {
    return ToTwips16(ReadValue(section, key), twipsPerPixel);
}

std::int16_t ReadMargin16(const char* section, const char* key, double twipsPerPixel) {
    const Value value = ReadValue(section, key);
    const std::int16_t margin = ToTwips16(value, twipsPerPixel);
    if (!twips::CanBeNegated16(margin))
        Fail("Overflow", value, "-32768 twips cannot be negated in 16 bits.");
    return margin;
}

}  // namespace IniNumbers

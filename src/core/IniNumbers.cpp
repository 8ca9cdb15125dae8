#include "core/IniNumbers.h"

#include <cstdio>

#include "core/Twips.h"

namespace core::ininumbers {

std::string Report(const char* what, const Value& value, const std::string& detail) {
    return std::string(what) + " in " + value.file + ", section [" + value.section + "], key " + value.key +
           " = \"" + value.text + "\": " + detail;
}

namespace {

std::string Twips(double twipsValue) {
    char text[64];
    std::snprintf(text, sizeof text, "%.10g twips", twipsValue);
    return text;
}

// The value × twipsPerPixel, or the report of a value that is no number.
Read<double> Product(const Value& value, Converter convert, double twipsPerPixel) {
    const numbers::Number number = convert(value.text);
    if (number.status == numbers::Conversion::Overflow)
        return {std::nullopt, Report("Overflow", value, "the number is too large.")};
    if (number.status != numbers::Conversion::Ok)
        return {std::nullopt, Report("Type mismatch", value, "not a number.")};
    return {number.value * twipsPerPixel, {}};
}

}  // namespace

Read<float> Twips(const Value& value, Converter convert, double twipsPerPixel) {
    const Read<double> product = Product(value, convert, twipsPerPixel);
    if (!product.value) return {std::nullopt, product.report};
    const auto single = twips::ToSingle(*product.value);
    if (!single)
        return {std::nullopt,
                Report("Overflow", value, Twips(*product.value) + " is beyond the range of a position.")};
    return {*single, {}};
}

Read<std::int16_t> Twips16(const Value& value, Converter convert, double twipsPerPixel) {
    const Read<double> product = Product(value, convert, twipsPerPixel);
    if (!product.value) return {std::nullopt, product.report};
    const auto rounded = twips::Round16(*product.value);
    if (!rounded)
        return {std::nullopt, Report("Overflow", value, Twips(*product.value) + " is outside -32768..32767.")};
    return {*rounded, {}};
}

Read<std::int16_t> Margin16(const Value& value, Converter convert, double twipsPerPixel) {
    Read<std::int16_t> margin = Twips16(value, convert, twipsPerPixel);
    if (margin.value && !twips::CanBeNegated16(*margin.value))
        return {std::nullopt, Report("Overflow", value, "-32768 twips cannot be negated in 16 bits.")};
    return margin;
}

}  // namespace core::ininumbers

#pragma once
// Number keys of the INI files: the text as read, the platform's locale-aware conversion, then
// pixels to twips. Anything that is not a number, or does not fit where it goes, is refused with a
// report naming the file, section, key and value, in the one wording every platform shows.
#include <cstdint>
#include <optional>
#include <string>

#include "core/Numbers.h"

namespace core::ininumbers {

// One key's value as read, and where it was read from.
struct Value {
    std::string file;
    std::string section;
    std::string key;
    std::string text;
};

// Each platform's conversion of INI text to a number (its user's decimal separator).
using Converter = numbers::Number (*)(const std::string& text);

// A number, or the report of why there is none.
template <typename T>
struct Read {
    std::optional<T> value;
    std::string report;
};

// The report on a value: what went wrong ("Type mismatch", "Overflow"), then where and why.
[[nodiscard]] std::string Report(const char* what, const Value& value, const std::string& detail);

// value × twipsPerPixel, for a single-precision window or control property.
[[nodiscard]] Read<float> Twips(const Value& value, Converter convert, double twipsPerPixel);
// value × twipsPerPixel rounded (ties to even) into a signed 16-bit member.
[[nodiscard]] Read<std::int16_t> Twips16(const Value& value, Converter convert, double twipsPerPixel);
// As Twips16, for a margin that is also used negated: -32768 has no 16-bit negation.
[[nodiscard]] Read<std::int16_t> Margin16(const Value& value, Converter convert, double twipsPerPixel);

}  // namespace core::ininumbers

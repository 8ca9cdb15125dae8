#pragma once
// INI text to a number, the way the Windows bar's locale-aware conversion reads it. No platform
// headers: the Linux bar converts its number keys with this, and it is tested natively.
#include <string_view>

namespace core::numbers {

enum class Conversion { Ok, TypeMismatch, Overflow };

struct Number {
    Conversion status;
    double value;  // 0 unless Ok
};

// Spaces around, one sign, digits with `decimalSeparator` between them, an exponent (e or E, a
// sign, digits). Nothing else is a number: "", "abc", "12abc", "1.2.3", "nan", "inf", "0x10" are
// TypeMismatch. A number beyond a double ("1e400", 400 digits) is Overflow; one too small for a
// double is 0.
[[nodiscard]] Number Parse(std::string_view text, char decimalSeparator);

}  // namespace core::numbers

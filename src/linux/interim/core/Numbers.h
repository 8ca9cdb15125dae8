#pragma once
// Interim: INI text to a number.
#include <string_view>

namespace numbers {
enum class Conversion { Ok, TypeMismatch, Overflow };
struct Number {
    Conversion status;
    double value;
};
Number Parse(std::string_view text, char decimalSeparator);
}  // namespace numbers

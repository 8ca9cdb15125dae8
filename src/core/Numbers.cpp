#include "core/Numbers.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>

// The Windows bar converts with OLE Automation (VarR8FromStr under the user's locale). Its
// grammar is wider than the one here, which leaves out what no skin or settings file needs:
// thousands separators ("1,000"), hexadecimal and octal ("&H10", "&O17"), currency symbols
// ("$5"), a trailing sign or parentheses for a negative number ("5-", "(5)"), a sign followed by
// spaces or by a second sign ("- 4", "+-4"). Those are TypeMismatch here. It is also less exact:
// this conversion rounds correctly, so a number at the very edge of the double range (such as
// 1.7976931348623157e308) is Ok here.

namespace core::numbers {

namespace {

constexpr Number kTypeMismatch{Conversion::TypeMismatch, 0};

bool IsSpace(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view text) noexcept {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view Digits(std::string_view text, std::size_t& at) noexcept {
    const std::size_t begin = at;
    while (at < text.size() && IsDigit(text[at])) ++at;
    return text.substr(begin, at - begin);
}

// Where the leading digit sits, as a power of ten (1234 -> 3, 0.05 -> -2), for telling a number
// too large for a double from one too small. The exponent saturates: both ends are far beyond
// what a double holds.
std::int64_t DecimalMagnitude(std::string_view whole, std::string_view fraction, bool negativeExponent,
                              std::string_view exponent) noexcept {
    std::int64_t power = 0;
    for (const char digit : exponent) {
        power = power * 10 + (digit - '0');
        if (power > 1'000'000'000) break;
    }
    if (negativeExponent) power = -power;
    const std::size_t first = whole.find_first_not_of('0');
    if (first != std::string_view::npos) return static_cast<std::int64_t>(whole.size() - first) - 1 + power;
    const std::size_t firstFraction = fraction.find_first_not_of('0');
    if (firstFraction == std::string_view::npos) return 0;  // zero: never out of range
    return -static_cast<std::int64_t>(firstFraction) - 1 + power;
}

}  // namespace

Number Parse(std::string_view text, char decimalSeparator) {
    text = Trim(text);
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    const std::string_view whole = Digits(text, at);
    std::string_view fraction;
    if (at < text.size() && text[at] == decimalSeparator) fraction = Digits(text, ++at);
    if (whole.empty() && fraction.empty()) return kTypeMismatch;
    bool negativeExponent = false;
    std::string_view exponent;
    const bool hasExponent = at < text.size() && (text[at] == 'e' || text[at] == 'E');
    if (hasExponent) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) negativeExponent = text[at++] == '-';
        exponent = Digits(text, at);
        if (exponent.empty()) return kTypeMismatch;
    }
    if (at != text.size()) return kTypeMismatch;

    // The same number as std::from_chars reads it, whatever the separator and the C locale.
    std::string plain;
    plain.reserve(text.size() + 3);
    if (negative) plain += '-';
    plain += whole.empty() ? std::string_view("0") : whole;
    if (!fraction.empty()) plain.append(".").append(fraction);
    if (hasExponent) plain.append(negativeExponent ? "e-" : "e").append(exponent);

    double value = 0;
    const char* const end = plain.data() + plain.size();
    const std::from_chars_result read = std::from_chars(plain.data(), end, value);
    if (read.ec == std::errc::result_out_of_range) {
        if (DecimalMagnitude(whole, fraction, negativeExponent, exponent) > 0)
            return {Conversion::Overflow, 0};
        return {Conversion::Ok, negative ? -0.0 : 0.0};
    }
    if (read.ec != std::errc() || read.ptr != end) return kTypeMismatch;
    return {Conversion::Ok, value};
}

}  // namespace core::numbers

#include "core/Numbers.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace numbers {

Number Parse(std::string_view text, char separator) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    std::string plain;
    for (const char c : text) {
        if (c == separator)
            plain += '.';
        else if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == 'e' || c == 'E')
            plain += c;
        else
            return {Conversion::TypeMismatch, 0};
    }
    if (plain.empty()) return {Conversion::TypeMismatch, 0};
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(plain.c_str(), &end);
    if (end != plain.c_str() + plain.size()) return {Conversion::TypeMismatch, 0};
    if (errno == ERANGE && std::isinf(value)) return {Conversion::Overflow, 0};
    return {Conversion::Ok, value};
}

}  // namespace numbers

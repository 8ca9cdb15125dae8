#include "IniFile.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdio>
#include <memory>

#include "../core/Numbers.h"
#include "../core/Twips.h"
#include "Fatal.h"

namespace linuxbar {

namespace {

// The user's decimal separator, without changing the program's own locale (its messages keep
// the C locale's point, as the Windows bar's do).
char DecimalSeparator() {
    static const char separator = [] {
        char found = '.';
        if (const locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0))) {
            const char* radix = nl_langinfo_l(RADIXCHAR, user);
            if (radix && radix[0] && !radix[1]) found = radix[0];
            freelocale(user);
        }
        return found;
    }();
    return separator;
}

std::string Twips(double twipsValue) {
    char text[64];
    std::snprintf(text, sizeof text, "%.10g twips", twipsValue);
    return text;
}

struct Value {
    const char* section;
    const char* key;
    std::string text;
};

[[noreturn]] void Fail(const std::string& file, const char* what, const Value& value,
                       const std::string& detail) {
    throw Fatal(std::string(what) + " in " + file + ", section [" + value.section + "], key " + value.key +
                " = \"" + value.text + "\": " + detail);
}

double ToNumber(const std::string& file, const Value& value) {
    const numbers::Number number = numbers::Parse(value.text, DecimalSeparator());
    if (number.status == numbers::Conversion::Overflow)
        Fail(file, "Overflow", value, "the number is too large.");
    if (number.status != numbers::Conversion::Ok) Fail(file, "Type mismatch", value, "not a number.");
    return number.value;
}

std::int16_t ToTwips16(const std::string& file, const Value& value, double twipsPerPixel) {
    const double product = ToNumber(file, value) * twipsPerPixel;
    const auto rounded = twips::Round16(product);
    if (!rounded) Fail(file, "Overflow", value, Twips(product) + " is outside -32768..32767.");
    return *rounded;
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {
    // stdio rather than a stream: the bar then never sets up the C++ streams and their locales.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path_.c_str(), "rb"), &std::fclose);
    if (!in) return;  // every key reads "1"
    std::string bytes;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, in.get())) > 0;) bytes.append(chunk, n);
    profile_ = ini::Parse(bytes);
}

std::string IniFile::Read(const char* section, const char* key) const { return profile_.Get(section, key); }

std::optional<std::string> IniFile::Find(const char* section, const char* key) const {
    return profile_.Find(section, key);
}

double IniFile::ReadNumber(const char* section, const char* key) const {
    return ToNumber(path_, {section, key, Read(section, key)});
}

float IniFile::ReadTwips(const char* section, const char* key, double twipsPerPixel) const {
    const Value value{section, key, Read(section, key)};
    const double product = ToNumber(path_, value) * twipsPerPixel;
    const auto single = twips::ToSingle(product);
    if (!single) Fail(path_, "Overflow", value, Twips(product) + " is beyond the range of a position.");
    return *single;
}

std::int16_t IniFile::ReadTwips16(const char* section, const char* key, double twipsPerPixel) const {
    return ToTwips16(path_, {section, key, Read(section, key)}, twipsPerPixel);
}

std::int16_t IniFile::ReadMargin16(const char* section, const char* key, double twipsPerPixel) const {
    const Value value{section, key, Read(section, key)};
    const std::int16_t margin = ToTwips16(path_, value, twipsPerPixel);
    if (!twips::CanBeNegated16(margin))
        Fail(path_, "Overflow", value, "-32768 twips cannot be negated in 16 bits.");
    return margin;
}

}  // namespace linuxbar

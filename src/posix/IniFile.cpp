#include "posix/IniFile.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdio>
#include <memory>

namespace posix {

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

}  // namespace

core::numbers::Number ToNumber(const std::string& text) {
    return core::numbers::Parse(text, DecimalSeparator());
}

IniFile::IniFile(std::string path) : path_(std::move(path)) {
    // stdio rather than a stream: the bar then never sets up the C++ streams and their locales.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path_.c_str(), "rb"), &std::fclose);
    if (!in) return;  // every key reads "1"
    std::string bytes;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, in.get())) > 0;) bytes.append(chunk, n);
    profile_ = core::ini::Parse(bytes);
}

std::string IniFile::Read(const char* section, const char* key) const { return profile_.Get(section, key); }

std::optional<std::string> IniFile::Find(const char* section, const char* key) const {
    return profile_.Find(section, key);
}

}  // namespace posix

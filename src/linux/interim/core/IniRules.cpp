#include "core/IniRules.h"

#include <strings.h>

namespace ini {

namespace {
std::string Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return std::string(s);
}
bool Same(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}
}  // namespace

std::optional<std::string> Profile::Find(std::string_view section, std::string_view key) const {
    for (const Entry& e : entries)
        if (Same(e.section, section) && Same(e.key, key)) return e.value;
    return std::nullopt;
}

std::string Profile::Get(std::string_view section, std::string_view key) const {
    return Find(section, key).value_or("1");
}

Profile Parse(std::string_view bytes) {
    std::string text;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            if (bytes[i + 1] == 0) text += bytes[i];
    } else {
        text = std::string(bytes);
    }
    Profile profile;
    std::string section;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = Trim(std::string_view(text).substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            section = Trim(std::string_view(line).substr(1, line.find(']') - 1));
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string value = Trim(std::string_view(line).substr(eq + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        if (value.size() > 254) value.resize(254);
        profile.entries.push_back({section, Trim(std::string_view(line).substr(0, eq)), value});
    }
    return profile;
}

}  // namespace ini

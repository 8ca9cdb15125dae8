#pragma once
// Interim: INI files read as the Windows bar's reader does.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ini {
class Profile {
public:
    // The value, or "1" when the section or key is missing.
    [[nodiscard]] std::string Get(std::string_view section, std::string_view key) const;
    [[nodiscard]] std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    struct Entry {
        std::string section, key, value;
    };
    std::vector<Entry> entries;
};
Profile Parse(std::string_view fileBytes);
}  // namespace ini

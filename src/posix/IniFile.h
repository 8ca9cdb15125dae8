#pragma once
// One INI file read as the Windows bar reads it: a missing file, section or key reads "1".
#include <optional>
#include <string>
#include <vector>

#include "core/IniRules.h"
#include "core/Numbers.h"

namespace posix {

class IniFile {
public:
    explicit IniFile(std::string path);  // reads the file now, if it is there

    [[nodiscard]] const std::string& Path() const noexcept { return path_; }
    [[nodiscard]] std::string Read(const char* section, const char* key) const;
    [[nodiscard]] std::optional<std::string> Find(const char* section, const char* key) const;
    [[nodiscard]] std::vector<core::ini::SectionKeys> Sections() const { return profile_.Sections(); }

private:
    std::string path_;
    core::ini::Profile profile_;
};

// INI text to a number with the user's decimal separator, the program's own locale left alone.
[[nodiscard]] core::numbers::Number ToNumber(const std::string& text);

}  // namespace posix

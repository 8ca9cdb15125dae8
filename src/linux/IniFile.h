#pragma once
// One INI file read as the Windows bar reads it: a missing file, section or key reads "1". Number
// keys are converted with the user's decimal separator and turned into twips; anything that is not
// a number, or does not fit where it goes, is fatal and reported with the file, section, key and
// value, in the Windows bar's words.
#include <cstdint>
#include <optional>
#include <string>

#include "../core/IniRules.h"

namespace linuxbar {

class IniFile {
public:
    explicit IniFile(std::string path);  // reads the file now, if it is there

    [[nodiscard]] const std::string& Path() const noexcept { return path_; }
    [[nodiscard]] std::string Read(const char* section, const char* key) const;
    [[nodiscard]] std::optional<std::string> Find(const char* section, const char* key) const;

    [[nodiscard]] double ReadNumber(const char* section, const char* key) const;
    // value × twipsPerPixel, for a single-precision position or size.
    [[nodiscard]] float ReadTwips(const char* section, const char* key, double twipsPerPixel) const;
    // value × twipsPerPixel rounded (ties to even) into a signed 16-bit member.
    [[nodiscard]] std::int16_t ReadTwips16(const char* section, const char* key, double twipsPerPixel) const;
    // As ReadTwips16, for a margin that is also used negated: -32768 has no 16-bit negation.
    [[nodiscard]] std::int16_t ReadMargin16(const char* section, const char* key,
                                            double twipsPerPixel) const;

private:
    std::string path_;
    ini::Profile profile_;
};

}  // namespace linuxbar

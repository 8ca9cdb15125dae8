#pragma once
// Number keys of the INI files: ReadIni, the locale-aware conversion, then pixels to twips.
// Anything that is not a number, or does not fit where it goes, is fatal and reported with the
// file, section, key and value.
#include <cstdint>

namespace IniNumbers {

[[nodiscard]] double Read(const char* section, const char* key);
// value × twipsPerPixel, for a single-precision window or control property.
[[nodiscard]] float ReadTwips(const char* section, const char* key, double twipsPerPixel);
// value × twipsPerPixel rounded (ties to even) into a signed 16-bit member.
[[nodiscard]] std::int16_t ReadTwips16(const char* section, const char* key, double twipsPerPixel);
// As ReadTwips16, for a margin that is also used negated: -32768 has no 16-bit negation.
[[nodiscard]] std::int16_t ReadMargin16(const char* section, const char* key, double twipsPerPixel);

}  // namespace IniNumbers

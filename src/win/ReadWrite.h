#pragma once
// The current INI file and reading string values from it.
#include <string>

namespace ReadWrite {

// Full path of the current INI file; every ReadIni reads from whatever it names at that moment.
extern std::string IniFile;

// IniFile = the program folder + "\" + name.
void SetIniFile(const std::string& name);
// IniFile = path, unchanged.
void SetIniPath(const std::string& path);
// The value of key in section of IniFile; "1" when the file, section or key is missing.
[[nodiscard]] std::string ReadIni(const std::string& section, const std::string& key);

}  // namespace ReadWrite

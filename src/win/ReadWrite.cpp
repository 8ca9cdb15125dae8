#include "win/ReadWrite.h"

#include "forms/Forms_win.h"

namespace ReadWrite {

std::string IniFile;

void SetIniFile(const std::string& name) { IniFile = forms::App::Path() + "\\" + name; }

void SetIniPath(const std::string& path) { IniFile = path; }

std::string ReadIni(const std::string& section, const std::string& key) {
    return forms::ReadProfileString(IniFile, section, key);
}

}  // namespace ReadWrite

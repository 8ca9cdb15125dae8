#include "ReadWrite.h"

#include <windows.h>

#include "../forms/Forms_win.h"

namespace ReadWrite {

std::string IniFile;

void SetIniFile(const std::string& name) { IniFile = forms::App::Path() + "\\" + name; }

void SetIniPath(const std::string& path) { IniFile = path; }

std::string ReadIni(const std::string& section, const std::string& key) {
    constexpr DWORD kSize = 255;  // values come back cut to 254 characters
    std::string buffer(kSize, ' ');
    const DWORD length =
        GetPrivateProfileStringA(section.c_str(), key.c_str(), "1", buffer.data(), kSize, IniFile.c_str());
    buffer.resize(length);
    return buffer;
}

}  // namespace ReadWrite

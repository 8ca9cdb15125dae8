#pragma once
// Interim: where settings.ini and the skins are.
#include <functional>
#include <string>

namespace places {
struct Inputs {
    std::string xdgConfigHome;   // "" when unset
    std::string home;            // "" when unset
    std::string programFolder;   // no slash at its end
    std::string installedSkins;  // the skins that come with an installed bar
    std::function<bool(const std::string&)> exists;
};
// The settings.ini to read; when none exists, the first place looked at.
std::string SettingsFile(const Inputs& in);
// The folder of the named skin, ending in a slash; when none exists, the first place looked at.
std::string SkinFolder(const Inputs& in, const std::string& settingsFile, const std::string& skin);
}  // namespace places

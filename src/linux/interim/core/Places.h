#pragma once
// Interim: where the Linux bar finds its settings.ini and its skins.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace places {

struct Environment {
    std::string configHome;      // $XDG_CONFIG_HOME; "" when unset
    std::string home;            // $HOME; "" when unset
    std::string programFolder;   // the folder the running program is in
    std::string installedSkins;  // the skins installed with the program; "" when there are none
};

using Exists = std::function<bool(const std::string& path)>;

struct Paths {
    std::string settings;
    bool settingsFound = false;
    std::vector<std::string> skinFolders;
};

[[nodiscard]] std::string ConfigFolder(const Environment& environment);
[[nodiscard]] Paths Find(const Environment& environment, const Exists& exists);
[[nodiscard]] std::string SkinFolder(const Paths& paths, std::string_view name, const Exists& exists);
[[nodiscard]] std::string Join(std::string_view folder, std::string_view name);

}  // namespace places

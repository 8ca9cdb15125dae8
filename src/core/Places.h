#pragma once
// Where the Linux bar finds its settings.ini and its skins. No platform headers: the environment
// and the file system come in as values and a callback, so the rule is tested natively.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace core::places {

struct Environment {
    std::string configHome;      // $XDG_CONFIG_HOME; "" when unset
    std::string home;            // $HOME; "" when unset
    std::string programFolder;   // the folder the running program is in
    std::string configDirs;      // $XDG_CONFIG_DIRS, folders split by ':'; "" when unset (/etc/xdg)
    std::string dataHome;        // $XDG_DATA_HOME; "" when unset ($HOME/.local/share)
    std::string dataDirs;        // $XDG_DATA_DIRS, folders split by ':'; "" when unset (installedData)
    std::string installedData;   // the share folder of the program's install prefix (/usr/share)
};

// Whether a file or folder is there.
using Exists = std::function<bool(const std::string& path)>;

struct Paths {
    // The settings.ini to read. When there is none (settingsFound false, every key reads 1), the
    // first place one is looked for, for reports to name.
    std::string settings;
    bool settingsFound = false;
    // Folders holding skin folders, in the order they are searched: skins/ beside the settings.ini
    // found; the user's own (ConfigFolder()/skins, $XDG_DATA_HOME/brivel/skins); brivel/skins in
    // each of the system's data folders ($XDG_DATA_DIRS, where a package puts the shipped skins);
    // skins/ beside the program. Each folder once.
    std::vector<std::string> skinFolders;
};

// $XDG_CONFIG_HOME/brivel when that is an absolute path (the XDG rule), else $HOME/.config/brivel;
// "" when there is no home either.
[[nodiscard]] std::string ConfigFolder(const Environment& environment);

// settings.ini in ConfigFolder(), else beside the program, else in brivel/ of each of the system's
// configuration folders ($XDG_CONFIG_DIRS; where a package puts the settings every user starts with).
[[nodiscard]] Paths Find(const Environment& environment, const Exists& exists);

// The folder of the skin `name`: in the first of skinFolders that holds it, else where the first
// of them would hold it (so that the missing-file report names that place). An empty name is the
// skins folder itself, as on Windows.
[[nodiscard]] std::string SkinFolder(const Paths& paths, std::string_view name, const Exists& exists);

// `folder` + "/" + `name`, without doubling a slash; `folder` alone when `name` is empty.
[[nodiscard]] std::string Join(std::string_view folder, std::string_view name);

}  // namespace core::places

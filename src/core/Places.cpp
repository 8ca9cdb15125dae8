#include "core/Places.h"

#include <algorithm>

namespace core::places {

namespace {

constexpr std::string_view kSettings = "settings.ini";
constexpr std::string_view kSkins = "skins";
constexpr std::string_view kSystemConfig = "/etc/xdg";

// The absolute folders of a ':'-separated XDG list; `fallback` when the list is empty. The XDG
// rule: a folder that is not absolute is skipped.
std::vector<std::string_view> Folders(std::string_view list, std::string_view fallback) {
    if (list.empty()) list = fallback;
    std::vector<std::string_view> folders;
    for (std::size_t from = 0; from <= list.size();) {
        const std::size_t colon = std::min(list.find(':', from), list.size());
        const std::string_view folder = list.substr(from, colon - from);
        if (!folder.empty() && folder.front() == '/') folders.push_back(folder);
        from = colon + 1;
    }
    return folders;
}

// $XDG_DATA_HOME/brivel when that is absolute, else $HOME/.local/share/brivel; "" with neither.
std::string DataFolder(const Environment& environment) {
    if (!environment.dataHome.empty() && environment.dataHome.front() == '/')
        return Join(environment.dataHome, "brivel");
    if (!environment.home.empty()) return Join(Join(environment.home, ".local/share"), "brivel");
    return {};
}

// A folder as a path to compare: without the slashes at its end.
std::string_view Trimmed(std::string_view folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    return folder;
}

// The folder part of a file's path.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

std::string Join(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (name.empty()) return path;
    if (!path.empty() && path.back() != '/') path += '/';
    return path.append(name);
}

std::string ConfigFolder(const Environment& environment) {
    if (!environment.configHome.empty() && environment.configHome.front() == '/')
        return Join(environment.configHome, "brivel");
    if (!environment.home.empty()) return Join(Join(environment.home, ".config"), "brivel");
    return {};
}

Paths Find(const Environment& environment, const Exists& exists) {
    std::vector<std::string> candidates;
    const std::string config = ConfigFolder(environment);
    if (!config.empty()) candidates.push_back(Join(config, kSettings));
    candidates.push_back(Join(environment.programFolder, kSettings));
    for (std::string_view dir : Folders(environment.configDirs, kSystemConfig))
        candidates.push_back(Join(Join(dir, "brivel"), kSettings));

    Paths paths;
    const auto addSkins = [&paths](const std::string& folder) {
        for (const std::string& known : paths.skinFolders)
            if (Trimmed(known) == Trimmed(folder)) return;
        paths.skinFolders.push_back(folder);
    };
    paths.settings = candidates.front();
    for (const std::string& candidate : candidates) {
        if (!exists(candidate)) continue;
        paths.settings = candidate;
        paths.settingsFound = true;
        addSkins(Join(FolderOf(candidate), kSkins));
        break;
    }
    if (!config.empty()) addSkins(Join(config, kSkins));
    if (const std::string data = DataFolder(environment); !data.empty()) addSkins(Join(data, kSkins));
    for (std::string_view dir : Folders(environment.dataDirs, environment.installedData))
        addSkins(Join(Join(dir, "brivel"), kSkins));
    addSkins(Join(environment.programFolder, kSkins));
    return paths;
}

std::string SkinFolder(const Paths& paths, std::string_view name, const Exists& exists) {
    for (const std::string& folder : paths.skinFolders) {
        std::string skin = Join(folder, name);
        if (exists(skin)) return skin;
    }
    return paths.skinFolders.empty() ? std::string(name) : Join(paths.skinFolders.front(), name);
}

}  // namespace core::places

#include "core/Places.h"

#include <algorithm>

namespace places {

namespace {

constexpr std::string_view kSettings = "settings.ini";
constexpr std::string_view kSkins = "skins";
constexpr std::string_view kSystemConfig = "/etc/xdg";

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
    // The XDG rule: unset or empty means /etc/xdg, and a folder that is not absolute is skipped.
    const std::string_view dirs = environment.configDirs.empty() ? kSystemConfig : environment.configDirs;
    for (std::size_t from = 0; from <= dirs.size();) {
        const std::size_t colon = std::min(dirs.find(':', from), dirs.size());
        const std::string_view dir = dirs.substr(from, colon - from);
        if (!dir.empty() && dir.front() == '/') candidates.push_back(Join(Join(dir, "brivel"), kSettings));
        from = colon + 1;
    }

    Paths paths;
    paths.settings = candidates.front();
    for (const std::string& candidate : candidates) {
        if (!exists(candidate)) continue;
        paths.settings = candidate;
        paths.settingsFound = true;
        paths.skinFolders.push_back(Join(FolderOf(candidate), kSkins));
        break;
    }
    if (!environment.installedSkins.empty()) paths.skinFolders.push_back(environment.installedSkins);
    if (paths.skinFolders.empty()) paths.skinFolders.push_back(Join(environment.programFolder, kSkins));
    return paths;
}

std::string SkinFolder(const Paths& paths, std::string_view name, const Exists& exists) {
    for (const std::string& folder : paths.skinFolders) {
        std::string skin = Join(folder, name);
        if (exists(skin)) return skin;
    }
    return paths.skinFolders.empty() ? std::string(name) : Join(paths.skinFolders.front(), name);
}

}  // namespace places

#include "core/Places.h"

namespace places {

std::string Join(std::string_view folder, std::string_view name) {
    if (name.empty()) return std::string(folder);
    std::string joined(folder);
    if (joined.empty() || joined.back() != '/') joined += '/';
    return joined + std::string(name);
}

std::string ConfigFolder(const Environment& e) {
    if (!e.configHome.empty() && e.configHome[0] == '/') return Join(e.configHome, "brivel");
    return e.home.empty() ? "" : Join(e.home, ".config/brivel");
}

Paths Find(const Environment& e, const Exists& exists) {
    Paths paths;
    const std::string config = ConfigFolder(e);
    for (const std::string& folder : {config, e.programFolder}) {
        if (folder.empty() || !exists(Join(folder, "settings.ini"))) continue;
        paths.settings = Join(folder, "settings.ini");
        paths.settingsFound = true;
        paths.skinFolders.push_back(Join(folder, "skins"));
        break;
    }
    if (!paths.settingsFound)
        paths.settings = Join(config.empty() ? e.programFolder : config, "settings.ini");
    if (!e.installedSkins.empty()) paths.skinFolders.push_back(e.installedSkins);
    if (paths.skinFolders.empty()) paths.skinFolders.push_back(Join(e.programFolder, "skins"));
    return paths;
}

std::string SkinFolder(const Paths& paths, std::string_view name, const Exists& exists) {
    for (const std::string& folder : paths.skinFolders)
        if (exists(Join(folder, name))) return Join(folder, name);
    return Join(paths.skinFolders.front(), name);
}

}  // namespace places

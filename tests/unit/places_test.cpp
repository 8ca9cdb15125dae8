#include "core/Places.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using places::Environment;

// A file system of the paths given, and the folders above them.
places::Exists FileSystem(const std::vector<std::string>& files) {
    std::set<std::string> there;
    for (const std::string& file : files)
        for (std::size_t slash = file.size(); slash != std::string::npos && slash > 0;
             slash = file.find_last_of('/', slash - 1))
            there.insert(file.substr(0, slash));
    return [there](const std::string& path) { return there.count(path) > 0; };
}

// The system's folders are elsewhere unless a case says where.
Environment Env(std::string configHome, std::string home, std::string configDirs = "/nonexistent") {
    return {std::move(configHome), std::move(home), "/opt/brivel", "/usr/share/brivel/skins",
            std::move(configDirs)};
}

TEST(Places, SettingsInTheConfigFolderThenBesideTheProgramThenTheSystems) {
    struct Case {
        const char* name;
        Environment environment;
        std::vector<std::string> files;
        std::string settings;
        bool found;
        std::vector<std::string> skinFolders;
    };
    const std::vector<std::string> installed = {"/usr/share/brivel/skins"};
    const Case cases[] = {
        {"$XDG_CONFIG_HOME",
         Env("/cfg", "/home/u"),
         {"/cfg/brivel/settings.ini", "/home/u/.config/brivel/settings.ini", "/opt/brivel/settings.ini"},
         "/cfg/brivel/settings.ini",
         true,
         {"/cfg/brivel/skins", "/usr/share/brivel/skins"}},
        {"~/.config without $XDG_CONFIG_HOME",
         Env("", "/home/u"),
         {"/home/u/.config/brivel/settings.ini", "/opt/brivel/settings.ini"},
         "/home/u/.config/brivel/settings.ini",
         true,
         {"/home/u/.config/brivel/skins", "/usr/share/brivel/skins"}},
        {"a relative $XDG_CONFIG_HOME counts for nothing",
         Env("cfg", "/home/u"),
         {"cfg/brivel/settings.ini", "/home/u/.config/brivel/settings.ini"},
         "/home/u/.config/brivel/settings.ini",
         true,
         {"/home/u/.config/brivel/skins", "/usr/share/brivel/skins"}},
        {"with $XDG_CONFIG_HOME set, ~/.config is not looked in",
         Env("/cfg", "/home/u"),
         {"/home/u/.config/brivel/settings.ini", "/opt/brivel/settings.ini"},
         "/opt/brivel/settings.ini",
         true,
         {"/opt/brivel/skins", "/usr/share/brivel/skins"}},
        {"beside the program",
         Env("", ""),
         {"/opt/brivel/settings.ini"},
         "/opt/brivel/settings.ini",
         true,
         {"/opt/brivel/skins", "/usr/share/brivel/skins"}},
        {"trailing slashes",
         Env("/cfg/", "/home/u/"),
         {"/cfg/brivel/settings.ini"},
         "/cfg/brivel/settings.ini",
         true,
         {"/cfg/brivel/skins", "/usr/share/brivel/skins"}},
        {"the system's: $XDG_CONFIG_DIRS in order, after the user's and the program's",
         Env("/cfg", "/home/u", "relative:/etc/a::/etc/b/"),
         {"/etc/b/brivel/settings.ini", "/etc/a/brivel/settings.ini", "relative/brivel/settings.ini"},
         "/etc/a/brivel/settings.ini",
         true,
         {"/etc/a/brivel/skins", "/usr/share/brivel/skins"}},
        {"the system's second folder",
         Env("/cfg", "/home/u", "/etc/a:/etc/b/"),
         {"/etc/b/brivel/settings.ini"},
         "/etc/b/brivel/settings.ini",
         true,
         {"/etc/b/brivel/skins", "/usr/share/brivel/skins"}},
        {"the system's last: the program's first",
         Env("", "", "/etc/a"),
         {"/etc/a/brivel/settings.ini", "/opt/brivel/settings.ini"},
         "/opt/brivel/settings.ini",
         true,
         {"/opt/brivel/skins", "/usr/share/brivel/skins"}},
        {"$XDG_CONFIG_DIRS unset is /etc/xdg",
         Env("/cfg", "/home/u", ""),
         {"/etc/xdg/brivel/settings.ini"},
         "/etc/xdg/brivel/settings.ini",
         true,
         {"/etc/xdg/brivel/skins", "/usr/share/brivel/skins"}},
        {"$XDG_CONFIG_DIRS set: /etc/xdg is not looked in",
         Env("/cfg", "/home/u", "/etc/a"),
         {"/etc/xdg/brivel/settings.ini"},
         "/cfg/brivel/settings.ini",
         false,
         installed},
        {"none: the config folder's is named",
         Env("/cfg", "/home/u"),
         {},
         "/cfg/brivel/settings.ini",
         false,
         installed},
        {"none and no home: the program's is named",
         Env("", ""),
         {},
         "/opt/brivel/settings.ini",
         false,
         installed},
    };
    for (const Case& c : cases) {
        const places::Paths paths = places::Find(c.environment, FileSystem(c.files));
        EXPECT_EQ(paths.settings, c.settings) << c.name;
        EXPECT_EQ(paths.settingsFound, c.found) << c.name;
        EXPECT_EQ(paths.skinFolders, c.skinFolders) << c.name;
    }
}

TEST(Places, WithoutInstalledSkinsTheProgramsOwn) {
    Environment environment = Env("", "/home/u");
    environment.installedSkins.clear();
    const places::Paths none = places::Find(environment, FileSystem({}));
    EXPECT_EQ(none.skinFolders, std::vector<std::string>{"/opt/brivel/skins"});
    const places::Paths configured =
        places::Find(environment, FileSystem({"/home/u/.config/brivel/settings.ini"}));
    EXPECT_EQ(configured.skinFolders, std::vector<std::string>{"/home/u/.config/brivel/skins"});
}

TEST(Places, ASkinBesideTheSettingsThenInstalled) {
    places::Paths paths;
    paths.skinFolders = {"/home/u/.config/brivel/skins", "/usr/share/brivel/skins"};
    const std::string mine = "/home/u/.config/brivel/skins/", installed = "/usr/share/brivel/skins/";
    const places::Exists exists = FileSystem({mine + "mine/bg.bmp", mine + "default/bg.bmp",
                                              installed + "default/bg.bmp", installed + "trio/bg.bmp"});
    struct Case {
        const char* skin;
        std::string folder;
    };
    const Case cases[] = {
        {"mine", "/home/u/.config/brivel/skins/mine"},
        {"default", "/home/u/.config/brivel/skins/default"},  // the user's copy first
        {"trio", "/usr/share/brivel/skins/trio"},
        {"absent", "/home/u/.config/brivel/skins/absent"},  // named where the user would put it
        {"", "/home/u/.config/brivel/skins"},
    };
    for (const Case& c : cases) EXPECT_EQ(places::SkinFolder(paths, c.skin, exists), c.folder) << c.skin;
}

TEST(Places, JoinAddsOneSlash) {
    EXPECT_EQ(places::Join("/a", "b"), "/a/b");
    EXPECT_EQ(places::Join("/a/", "b"), "/a/b");
    EXPECT_EQ(places::Join("/", "b"), "/b");
    EXPECT_EQ(places::Join("/a", ""), "/a");
    EXPECT_EQ(places::Join("", "b"), "b");
}

}  // namespace

#include "core/Places.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using core::places::Environment;

// A file system of the paths given, and the folders above them.
core::places::Exists FileSystem(const std::vector<std::string>& files) {
    std::set<std::string> there;
    for (const std::string& file : files)
        for (std::size_t slash = file.size(); slash != std::string::npos && slash > 0;
             slash = file.find_last_of('/', slash - 1))
            there.insert(file.substr(0, slash));
    return [there](const std::string& path) { return there.count(path) > 0; };
}

// The system's folders are elsewhere unless a case says where.
Environment Env(std::string configHome, std::string home, std::string configDirs = "/nonexistent") {
    Environment environment;
    environment.configHome = std::move(configHome);
    environment.home = std::move(home);
    environment.programFolder = "/opt/brivel";
    environment.configDirs = std::move(configDirs);
    environment.installedData = "/usr/share";
    return environment;
}

TEST(Places, SettingsInTheConfigFolderThenBesideTheProgramThenTheSystems) {
    struct Case {
        const char* name;
        Environment environment;
        std::vector<std::string> files;
        std::string settings;
        bool found;
        std::string firstSkins;  // the first folder skins are looked up in
    };
    const Case cases[] = {
        {"$XDG_CONFIG_HOME",
         Env("/cfg", "/home/u"),
         {"/cfg/brivel/settings.ini", "/home/u/.config/brivel/settings.ini", "/opt/brivel/settings.ini"},
         "/cfg/brivel/settings.ini",
         true,
         "/cfg/brivel/skins"},
        {"~/.config without $XDG_CONFIG_HOME",
         Env("", "/home/u"),
         {"/home/u/.config/brivel/settings.ini", "/opt/brivel/settings.ini"},
         "/home/u/.config/brivel/settings.ini",
         true,
         "/home/u/.config/brivel/skins"},
        {"a relative $XDG_CONFIG_HOME counts for nothing",
         Env("cfg", "/home/u"),
         {"cfg/brivel/settings.ini", "/home/u/.config/brivel/settings.ini"},
         "/home/u/.config/brivel/settings.ini",
         true,
         "/home/u/.config/brivel/skins"},
        {"with $XDG_CONFIG_HOME set, ~/.config is not looked in",
         Env("/cfg", "/home/u"),
         {"/home/u/.config/brivel/settings.ini", "/opt/brivel/settings.ini"},
         "/opt/brivel/settings.ini",
         true,
         "/opt/brivel/skins"},
        {"beside the program",
         Env("", ""),
         {"/opt/brivel/settings.ini"},
         "/opt/brivel/settings.ini",
         true,
         "/opt/brivel/skins"},
        {"trailing slashes",
         Env("/cfg/", "/home/u/"),
         {"/cfg/brivel/settings.ini"},
         "/cfg/brivel/settings.ini",
         true,
         "/cfg/brivel/skins"},
        {"the system's: $XDG_CONFIG_DIRS in order, after the user's and the program's",
         Env("/cfg", "/home/u", "relative:/etc/a::/etc/b/"),
         {"/etc/b/brivel/settings.ini", "/etc/a/brivel/settings.ini", "relative/brivel/settings.ini"},
         "/etc/a/brivel/settings.ini",
         true,
         "/etc/a/brivel/skins"},
        {"the system's second folder",
         Env("/cfg", "/home/u", "/etc/a:/etc/b/"),
         {"/etc/b/brivel/settings.ini"},
         "/etc/b/brivel/settings.ini",
         true,
         "/etc/b/brivel/skins"},
        {"the system's last: the program's first",
         Env("", "", "/etc/a"),
         {"/etc/a/brivel/settings.ini", "/opt/brivel/settings.ini"},
         "/opt/brivel/settings.ini",
         true,
         "/opt/brivel/skins"},
        {"$XDG_CONFIG_DIRS unset is /etc/xdg",
         Env("/cfg", "/home/u", ""),
         {"/etc/xdg/brivel/settings.ini"},
         "/etc/xdg/brivel/settings.ini",
         true,
         "/etc/xdg/brivel/skins"},
        {"$XDG_CONFIG_DIRS set: /etc/xdg is not looked in",
         Env("/cfg", "/home/u", "/etc/a"),
         {"/etc/xdg/brivel/settings.ini"},
         "/cfg/brivel/settings.ini",
         false,
         "/cfg/brivel/skins"},
        {"none: the config folder's is named",
         Env("/cfg", "/home/u"),
         {},
         "/cfg/brivel/settings.ini",
         false,
         "/cfg/brivel/skins"},
        {"none and no home: the program's is named",
         Env("", ""),
         {},
         "/opt/brivel/settings.ini",
         false,
         "/usr/share/brivel/skins"},
    };
    for (const Case& c : cases) {
        const core::places::Paths paths = core::places::Find(c.environment, FileSystem(c.files));
        EXPECT_EQ(paths.settings, c.settings) << c.name;
        EXPECT_EQ(paths.settingsFound, c.found) << c.name;
        ASSERT_FALSE(paths.skinFolders.empty()) << c.name;
        EXPECT_EQ(paths.skinFolders.front(), c.firstSkins) << c.name;
    }
}

TEST(Places, SkinsBesideTheSettingsThenTheUsersThenTheSystemsThenBesideTheProgram) {
    struct Case {
        const char* name;
        Environment environment;
        std::vector<std::string> files;
        std::vector<std::string> skinFolders;
    };
    const auto with = [](Environment environment, std::string dataHome, std::string dataDirs) {
        environment.dataHome = std::move(dataHome);
        environment.dataDirs = std::move(dataDirs);
        return environment;
    };
    const Case cases[] = {
        {"the package's: the user's first, the shipped ones in the prefix's share folder",
         Env("", "/home/u"),
         {"/home/u/.config/brivel/settings.ini"},
         {"/home/u/.config/brivel/skins", "/home/u/.local/share/brivel/skins", "/usr/share/brivel/skins",
          "/opt/brivel/skins"}},
        {"settings beside the program: its skins first, and once",
         Env("/cfg", "/home/u"),
         {"/opt/brivel/settings.ini"},
         {"/opt/brivel/skins", "/cfg/brivel/skins", "/home/u/.local/share/brivel/skins",
          "/usr/share/brivel/skins"}},
        {"the system's settings: their skins, then the user's",
         Env("/cfg", "/home/u", "/etc/a"),
         {"/etc/a/brivel/settings.ini"},
         {"/etc/a/brivel/skins", "/cfg/brivel/skins", "/home/u/.local/share/brivel/skins",
          "/usr/share/brivel/skins", "/opt/brivel/skins"}},
        {"$XDG_DATA_HOME and $XDG_DATA_DIRS in order; relative ones skipped; /usr/share not looked in",
         with(Env("/cfg", "/home/u"), "/dh", "relative:/d/a::/d/b/"),
         {},
         {"/cfg/brivel/skins", "/dh/brivel/skins", "/d/a/brivel/skins", "/d/b/brivel/skins",
          "/opt/brivel/skins"}},
        {"a relative $XDG_DATA_HOME is ~/.local/share; a folder named twice is looked in once",
         with(Env("/cfg", "/home/u"), "dh", "/home/u/.local/share/:/cfg"),
         {},
         {"/cfg/brivel/skins", "/home/u/.local/share/brivel/skins", "/opt/brivel/skins"}},
        {"no home and no settings: the system's and the program's",
         Env("", ""),
         {},
         {"/usr/share/brivel/skins", "/opt/brivel/skins"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::places::Find(c.environment, FileSystem(c.files)).skinFolders, c.skinFolders)
            << c.name;
}

TEST(Places, ASkinBesideTheSettingsThenInstalled) {
    core::places::Paths paths;
    paths.skinFolders = {"/home/u/.config/brivel/skins", "/usr/share/brivel/skins"};
    const std::string mine = "/home/u/.config/brivel/skins/", installed = "/usr/share/brivel/skins/";
    const core::places::Exists exists = FileSystem({mine + "mine/bg.bmp", mine + "default/bg.bmp",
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
    for (const Case& c : cases)
        EXPECT_EQ(core::places::SkinFolder(paths, c.skin, exists), c.folder) << c.skin;
}

TEST(Places, JoinAddsOneSlash) {
    EXPECT_EQ(core::places::Join("/a", "b"), "/a/b");
    EXPECT_EQ(core::places::Join("/a/", "b"), "/a/b");
    EXPECT_EQ(core::places::Join("/", "b"), "/b");
    EXPECT_EQ(core::places::Join("/a", ""), "/a");
    EXPECT_EQ(core::places::Join("", "b"), "b");
}

}  // namespace

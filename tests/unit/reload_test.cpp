#include "core/Reload.h"

#include <gtest/gtest.h>

namespace {

TEST(Reload, OnlyTheFilesTheBarReadsInTheFoldersItReadsThemFrom) {
    struct Case {
        const char* name;
        bool settingsFolder, skinFolder, ignoreCase;
        bool matters;
    };
    const Case cases[] = {
        {"settings.ini", true, false, false, true},
        {"settings.ini", false, true, false, false},  // a skin's own settings.ini is never read
        {"skin.ini", true, false, false, false},
        {"skin.ini", false, true, false, true},
        {"bg.bmp", false, true, false, true},
        {"next.bmp", false, true, false, true},
        {"prev.bmp", true, true, false, true},  // the skins folder itself as the skin
        {"settings.ini", true, true, false, true},
        {"hover.bmp", false, true, false, false},
        {"bg.bmp~", false, true, false, false},  // an editor's backup
        {".skin.ini.swp", false, true, false, false},
        {"BG.BMP", false, true, false, false},
        {"BG.BMP", false, true, true, true},
        {"Settings.INI", true, false, true, true},
        {"bg.bm", false, true, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reload::Matters(c.name, c.settingsFolder, c.skinFolder, c.ignoreCase), c.matters)
            << c.name << " settings folder " << c.settingsFolder << " skin folder " << c.skinFolder;
}

}  // namespace

#pragma once
#include <memory>
#include <string>

#include "forms/ReportBox_win.h"
#include "forms/SkinWatch_win.h"
#include "win/frmMain.h"

namespace gen_brivel {

// What lives for the whole run: the bar window, and what loading it again needs.
struct Program {
    std::unique_ptr<frmMain> Form;
    std::string AppDir;    // ends in the path separator
    std::string Settings;  // settings.ini's path
    std::unique_ptr<forms::SkinWatch> Watch;
    forms::ReportBox Report;  // why the last load failed, while that holds
};

// Reads the settings, loads the skin, lays out the bar and shows it; then watches its files.
void Main(Program& program);

// Loads the bar again as Main did, into a new bar that takes the old one's place only once all of
// it has loaded. A failure is reported in a box, as at start, but the old bar stays and runs on.
void Reload(Program& program);

}  // namespace gen_brivel

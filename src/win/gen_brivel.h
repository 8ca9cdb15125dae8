#pragma once
#include <memory>

#include "win/frmMain.h"

namespace gen_brivel {

// What lives for the whole run: the bar window.
struct Program {
    std::unique_ptr<frmMain> Form;
};

// Reads the settings, loads the skin, lays out the bar and shows it.
void Main(Program& program);

}  // namespace gen_brivel

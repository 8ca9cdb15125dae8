// brivel-skin: a skin author's companion to the bar. It loads a skin folder with the bar's own
// code, reports everything that would stop the bar or look wrong, and draws the bar as it will be
// seen. Plain text on stdout (UTF-8 on Windows, a console's own characters there; on Linux the
// paths' bytes as they are, skin/Console.h); exit status 0 (fine), 1 (the bar would refuse the
// skin), 2 (usage).
#include <exception>
#include <string>
#include <vector>

#include "skin/Console.h"
#include "skin/ImageFile.h"
#include "skin/SkinLoad.h"
#include "skin/SkinRules.h"

namespace {

constexpr int kFine = 0;
constexpr int kRefused = 1;
constexpr int kUsage = 2;

constexpr const char* kUsageText =
    "usage: brivel-skin check DIR\n"
    "       brivel-skin preview DIR OUT.png\n"
    "\n"
    "check    Says which kind of skin DIR is (\"ok: ... alpha skin\" or \"ok: ... colour-key\n"
    "         skin\") and, when nothing stops brivel, what it read from each picture (\"ok:\"\n"
    "         lines too: sizes, frames, where each button sits); then prints every problem,\n"
    "         one a line, each starting with \"error:\" (brivel would stop with this report)\n"
    "         or \"warning:\" (it loads, but looks or works wrong; the line says what to do).\n"
    "         Exits 1 if there is an error, 0 otherwise.\n"
    "preview  Draws the bar as it will be seen into OUT (.png or .bmp): shown, with each\n"
    "         button held in turn, then the strip left at the top of the screen when it is\n"
    "         hidden; see-through pixels over a checkerboard. An alpha skin gets two more\n"
    "         columns to the right: the same bar over a light and over a dark desktop. If\n"
    "         check finds errors, prints them, draws nothing and exits 1.\n"
    "\n"
    "Exit status 2: the command line is wrong.\n";

void Line(const std::string& text) { skin::console::Print(text + "\n"); }

int Usage(const std::string& problem) {
    if (!problem.empty()) Line("brivel-skin: " + problem + "\n");
    skin::console::Print(kUsageText);
    return kUsage;
}

skin::load::Result Report(const std::string& folder) {
    skin::load::Result result = skin::load::LoadHere(folder);
    for (const skin::rules::Issue& issue : result.issues) Line(skin::rules::Line(issue));
    return result;
}

int Check(const std::string& folder) { return Report(folder).HasErrors() ? kRefused : kFine; }

int Preview(const std::string& folder, const std::string& out, skin::image::Format format) {
    const skin::load::Result result = Report(folder);
    if (result.HasErrors()) return kRefused;
    const std::string failure = skin::image::Save(out, skin::rules::Preview(result.bar), format);
    if (failure.empty()) return kFine;
    Line("error: " + out + ": cannot write the picture: " + failure);
    return kRefused;
}

int Run(const std::vector<std::string>& argv) {
    const std::size_t argc = argv.size();
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "-h" || command == "--help" || command == "/?" || command == "help") {
        skin::console::Print(kUsageText);
        return kFine;
    }
    if (command == "check") {
        if (argc != 3) return Usage("check takes one skin folder");
        return Check(argv[2]);
    }
    if (command == "preview") {
        if (argc != 4) return Usage("preview takes a skin folder and a picture to write");
        const auto format = skin::image::FormatOf(argv[3]);
        if (!format) return Usage("the picture's name must end in .png or .bmp");
        return Preview(argv[2], argv[3], *format);
    }
    if (command.empty()) return Usage("");
    return Usage("unknown command \"" + command + "\"");
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(skin::console::Arguments(argc, argv));
    } catch (const std::exception& error) {
        Line(std::string("error: ") + error.what());
        return kRefused;
    }
}

// brivel-skin: a skin author's companion to the bar. It loads a skin folder with the bar's own
// code, reports everything that would stop the bar or look wrong, and draws the bar as it will be
// seen. Plain text on stdout (UTF-8 on Windows, a console's own characters there; on Linux the
// paths' bytes as they are, skin/Console.h); exit status 0 (fine), 1 (the bar would refuse the
// skin), 2 (usage).
#include <charconv>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "skin/Console.h"
#include "skin/ImageFile.h"
#include "skin/SkinLoad.h"
#include "skin/SkinRules.h"
#include "skin/Watch.h"

namespace {

constexpr int kFine = 0;
constexpr int kRefused = 1;
constexpr int kUsage = 2;

constexpr const char* kUsageText =
    "usage: brivel-skin check DIR\n"
    "       brivel-skin preview DIR OUT.png\n"
    "       brivel-skin watch DIR OUT.png\n"
    "       (each with --scale F after it)\n"
    "\n"
    "check    Says which kind of skin DIR is (\"ok: ... alpha skin\" or \"ok: ... colour-key\n"
    "         skin\") and, when nothing stops brivel, what it read from each picture (\"ok:\"\n"
    "         lines too: sizes, frames, where each button sits); then prints every problem,\n"
    "         one a line, each starting with \"error:\" (brivel would stop with this report)\n"
    "         or \"warning:\" (it loads, but looks or works wrong; the line says what to do).\n"
    "         Exits 1 if there is an error, 0 otherwise.\n"
    "preview  Draws the bar as it will be seen into OUT (.png or .bmp): shown, with each\n"
    "         button held in turn, then the strip left at the top of the screen when it is\n"
    "         hidden; see-through pixels over a checkerboard. An alpha skin gets three more\n"
    "         columns to the right: the same bar over a light and over a dark desktop, and\n"
    "         without a compositor (a pixel there where its alpha is 128 or more, in its own\n"
    "         colour). If check finds errors, prints them, draws nothing and exits 1.\n"
    "watch    Checks and previews DIR into OUT as preview does, then again each time one of\n"
    "         its files is saved, until Ctrl+C; prints the first check's lines, then only what\n"
    "         changed: new lines as check prints them, \"fixed: <line>\" for a problem gone,\n"
    "         \"gone: <line>\" for an ok line gone, or \"no change\". A save with an error\n"
    "         leaves OUT as it was. A folder deleted or renamed away is waited for. Exits 0.\n"
    "--scale  At the monitor scale F (such as 2 or 1.5, from 1 to 8): check also says what the\n"
    "         bar is drawn from there (its @2x pictures, or blocks of its pixels) and warns of\n"
    "         each button edge that falls between screen pixels; preview draws the bar at F.\n"
    "\n"
    "Exit status 2: the command line is wrong.\n";

void Line(const std::string& text) { skin::console::Print(text + "\n"); }

int Usage(const std::string& problem) {
    if (!problem.empty()) Line("brivel-skin: " + problem + "\n");
    skin::console::Print(kUsageText);
    return kUsage;
}

// Once nothing stops the bar, what it is at the scale asked for follows the check's lines.
skin::load::Result Judged(const std::string& folder, std::optional<double> factor) {
    skin::load::Result result = skin::load::LoadHere(folder);
    if (factor && !result.HasErrors()) {
        const auto scaled = skin::rules::JudgeScale(result.bar, result.iniFile, *factor);
        result.issues.insert(result.issues.end(), scaled.begin(), scaled.end());
    }
    return result;
}

skin::load::Result Report(const std::string& folder, std::optional<double> factor) {
    skin::load::Result result = Judged(folder, factor);
    for (const skin::rules::Issue& issue : result.issues) Line(skin::rules::Line(issue));
    return result;
}

int Check(const std::string& folder, std::optional<double> factor) {
    return Report(folder, factor).HasErrors() ? kRefused : kFine;
}

int Preview(const std::string& folder, const std::string& out, skin::image::Format format,
            std::optional<double> factor) {
    const skin::load::Result result = Report(folder, factor);
    if (result.HasErrors()) return kRefused;
    const std::string failure =
        skin::image::Save(out, skin::rules::Preview(result.bar, factor.value_or(1)), format);
    if (failure.empty()) return kFine;
    Line("error: " + out + ": cannot write the picture: " + failure);
    return kRefused;
}

// A preview that cannot be written is one more error of the check, said once, fixed once it is.
int Watch(const std::string& given, const std::string& out, skin::image::Format format,
          std::optional<double> factor) {
    // The folder the check reads (a name that is no folder here is a skin found where the bar finds
    // it), followed from then on, even while it is not there.
    const std::string ini = Judged(given, factor).iniFile;
    const std::string folder = ini.substr(0, ini.size() - std::string_view("skin.ini").size());
    skin::watch::Changes changes;
    skin::watch::Follow(folder, [&](bool there) {
        skin::load::Result result;
        if (there)
            result = Judged(folder, factor);
        else
            result.issues.push_back({skin::rules::Severity::Error, skin::watch::Gone(folder)});
        if (!result.HasErrors()) {
            const std::string failure =
                skin::image::Save(out, skin::rules::Preview(result.bar, factor.value_or(1)), format);
            if (!failure.empty())
                result.issues.push_back(
                    {skin::rules::Severity::Error, out + ": cannot write the picture: " + failure});
        }
        for (const std::string& line : changes.Next(result.issues)) Line(line);
    });
    return kFine;
}

// "--scale F" taken out of the arguments: F, or nothing when it is not there; false when it is
// there but F is no scale the bars draw (a number from 1 to 8, with a '.' for its fraction).
bool TakeScale(std::vector<std::string>& argv, std::optional<double>& factor) {
    for (std::size_t i = 1; i < argv.size(); ++i) {
        if (argv[i] != "--scale") continue;
        if (i + 1 >= argv.size()) return false;
        const std::string& text = argv[i + 1];
        double value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size() || !(value >= 1 && value <= 8))
            return false;
        factor = value;
        argv.erase(argv.begin() + static_cast<std::ptrdiff_t>(i),
                   argv.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        return true;
    }
    return true;
}

int Run(std::vector<std::string> argv) {
    std::optional<double> factor;
    if (!TakeScale(argv, factor)) return Usage("--scale takes a number from 1 to 8, such as 2 or 1.5");
    const std::size_t argc = argv.size();
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "-h" || command == "--help" || command == "/?" || command == "help") {
        skin::console::Print(kUsageText);
        return kFine;
    }
    if (command == "check") {
        if (argc != 3) return Usage("check takes one skin folder");
        return Check(argv[2], factor);
    }
    if (command == "preview") {
        if (argc != 4) return Usage("preview takes a skin folder and a picture to write");
        const auto format = skin::image::FormatOf(argv[3]);
        if (!format) return Usage("the picture's name must end in .png or .bmp");
        return Preview(argv[2], argv[3], *format, factor);
    }
    if (command == "watch") {
        if (argc != 4) return Usage("watch takes a skin folder and a picture to write");
        const auto format = skin::image::FormatOf(argv[3]);
        if (!format) return Usage("the picture's name must end in .png or .bmp");
        return Watch(argv[2], argv[3], *format, factor);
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

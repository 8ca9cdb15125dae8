// The skin tool's whole check of a skin folder, on a fake system whose files live in memory: the
// slips skin authors make, each against the exact lines check prints, and the same skin once the
// slip is fixed against the lines of a clean skin.
#include "skin/SkinLoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BmpFiles.h"
#include "Strips.h"
#include "core/IniRules.h"

namespace {

using striptest::Beside;

using skin::rules::Pixels;
using skin::rules::Rgb;

// ---- the fake system -------------------------------------------------------------------------------

// Its files by path, Windows style.
std::map<std::string, std::vector<std::uint8_t>>& Files() {
    static std::map<std::string, std::vector<std::uint8_t>> files;
    return files;
}

bool IsFolder(const std::string& path) {
    const std::string inside = path + "\\";
    const auto next = Files().lower_bound(inside);
    return next != Files().end() && next->first.compare(0, inside.size(), inside) == 0;
}

core::picture::FileBytes Read(const std::string& path, std::uint64_t mostBytes) {
    const auto file = Files().find(path);
    if (file == Files().end())
        return {IsFolder(path) ? core::picture::FileBytes::Outcome::Folder
                               : core::picture::FileBytes::Outcome::NotFound,
                {}};
    const auto& bytes = file->second;
    return {core::picture::FileBytes::Outcome::Read,
            {bytes.begin(),
             bytes.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(bytes.size(), mostBytes))}};
}

core::numbers::Number Number(const std::string& text) { return core::numbers::Parse(text, '.'); }

std::string Text(const std::string& path) {
    const auto& bytes = Files().at(path);
    return {bytes.begin(), bytes.end()};
}

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t\r") + 1 - first);
}

class Fake final : public skin::load::Platform {
public:
    Fake() noexcept : Platform(&Number, &Read) {}

    Kind KindOf(const std::string& path) override {
        return Files().count(path) ? Kind::File : IsFolder(path) ? Kind::Folder : Kind::Missing;
    }
    std::string FullFolder(const std::string& given) override { return given + "\\"; }
    std::string ReadIni(const std::string& file, const char* section, const char* key) override {
        return Files().count(file) ? core::ini::Parse(Text(file)).Get(section, key)
                                   : std::string(core::ini::kMissing);
    }
    // As Windows lists them: the first section of a name, each line's name before its '=', no
    // comment lines.
    std::vector<skin::rules::Section> SectionsOf(const std::string& file) override {
        std::vector<skin::rules::Section> sections;
        bool reading = false;
        std::string text = Text(file);
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = std::min(text.find('\n', at), text.size());
            const std::string line = Trim(text.substr(at, end - at));
            at = end + 1;
            if (line.empty() || line[0] == ';') continue;
            if (line[0] == '[') {
                const std::string name = line.substr(1, line.find(']') - 1);
                reading = std::none_of(sections.begin(), sections.end(),
                                       [&](const skin::rules::Section& s) { return s.name == name; });
                if (reading) sections.push_back({name, {}});
            } else if (reading) {
                sections.back().keys.push_back(Trim(line.substr(0, line.find('='))));
            }
        }
        return sections;
    }
    core::startup::Screen Screen() override { return {15, 15}; }  // 96 dots per inch
    Rgb ButtonFace() override { return {240, 240, 240}; }
};

std::vector<std::uint8_t> Bmp(const Pixels& p) {
    bmpfiles::Header header;
    header.width = p.width;
    header.height = -p.height;  // top-down
    const std::size_t stride = (static_cast<std::size_t>(p.width) * 3 + 3) / 4 * 4;
    bmpfiles::Bytes rows(stride * static_cast<std::size_t>(p.height));
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const Rgb c = p.at(x, y);
            std::uint8_t* at = &rows[y * stride + static_cast<std::size_t>(x) * 3];
            at[0] = c.b, at[1] = c.g, at[2] = c.r;
        }
    return bmpfiles::Build(header, rows);
}

// A 32-bit picture whose alpha channel is 0 everywhere: a fourth byte nobody wrote.
std::vector<std::uint8_t> BmpWithZeroAlpha(const Pixels& p) {
    const std::size_t count = static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height);
    bmpfiles::Bytes rows;
    for (const Rgb c : p.rgb) rows.insert(rows.end(), {c.b, c.g, c.r, 0});
    return bmpfiles::Build(bmpfiles::WithAlpha(p.width, -p.height, std::vector<std::uint8_t>(count, 0)),
                           rows);
}

// ---- the skin ------------------------------------------------------------------------------------

constexpr Rgb kKey = skin::rules::kSeeThrough;
constexpr Rgb kFill{40, 44, 52}, kOutline{12, 13, 16};
constexpr int kWidth = 120, kHeight = 16;
const std::string kFolder = "C:\\skins\\mine";
const std::string kIni = kFolder + "\\skin.ini";

// A frame of a button: a rounded outline around its face, its corners the bar's fill.
Pixels Frame(int w, Rgb face) {
    Pixels p(w, 12, kFill);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < w; ++x) {
            const int dx = std::max({2 - x, 0, x - (w - 3)}), dy = std::max({2 - y, 0, y - (p.height - 3)});
            if (dx * dx + dy * dy > 4) continue;
            const bool edge = x == 0 || y == 0 || x == w - 1 || y == p.height - 1 || dx * dx + dy * dy > 1;
            p.at(x, y) = edge ? kOutline : face;
        }
    return p;
}

Pixels Strip(int normalWidth = 16, int pressedWidth = 16) {
    return Beside(Frame(normalWidth, {90, 96, 110}), Frame(pressedWidth, {60, 64, 74}));
}

// The three pixels of each of the bar's corners that are see-through, and the three beside them.
const std::vector<std::pair<int, int>> kCorners = [] {
    std::vector<std::pair<int, int>> corners;
    for (const int x : {0, kWidth - 1})
        for (const int y : {0, kHeight - 1})
            for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}})
                corners.push_back({x == 0 ? dx : x - dx, y == 0 ? dy : y - dy});
    return corners;
}();
const std::vector<std::pair<int, int>> kBesideCorners = [] {
    std::vector<std::pair<int, int>> beside;
    for (const int x : {0, kWidth - 1})
        for (const int y : {0, kHeight - 1})
            for (const auto& [dx, dy] : {std::pair{2, 0}, {1, 1}, {0, 2}})
                beside.push_back({x == 0 ? dx : x - dx, y == 0 ? dy : y - dy});
    return beside;
}();

const char* const kCleanIni =
    "[pos]\nprevX=6\nprevY=2\npauseX=28\npauseY=2\nstopX=50\nstopY=2\nplayX=72\nplayY=2\nnextX=94\nnextY=2\n"
    "[ops]\nhandle=4\n";

// A colour-key skin as an author starts from: a dark bar with an outline and cut corners, five
// buttons in a row.
struct Skin {
    Pixels bg;
    Pixels strips[core::buttons::kCount];
    std::optional<std::string> ini = kCleanIni;  // nothing: no skin.ini
    std::vector<std::string> without;            // bitmaps left out
    std::vector<std::string> zeroAlpha;          // strips written 32-bit with alpha 0, by file name
    std::map<std::string, std::vector<std::uint8_t>> more;  // other files, by name

    Skin() : bg(kWidth, kHeight, kFill) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1) bg.at(x, y) = kOutline;
        Paint(kCorners, kKey);
        for (Pixels& s : strips) s = Strip();
    }
    void Paint(const std::vector<std::pair<int, int>>& where, Rgb colour) {
        for (const auto& [x, y] : where) bg.at(x, y) = colour;
    }
    void Replace(const std::string& from, const std::string& to) {
        ini->replace(ini->find(from), from.size(), to);
    }
    void Write() const {
        Files().clear();
        Files()[kFolder + "\\bg.bmp"] = Bmp(bg);
        for (int i = 0; i < core::buttons::kCount; ++i) {
            const std::string name = core::buttons::kButtons[i].bitmap;
            const bool zero = std::find(zeroAlpha.begin(), zeroAlpha.end(), name) != zeroAlpha.end();
            Files()[kFolder + "\\" + name] = zero ? BmpWithZeroAlpha(strips[i]) : Bmp(strips[i]);
        }
        for (const auto& [name, bytes] : more) Files()[kFolder + "\\" + name] = bytes;
        for (const std::string& name : without) Files().erase(kFolder + "\\" + name);
        if (ini) Files()[kIni] = {ini->begin(), ini->end()};
    }
};

std::vector<std::string> Check(const Skin& skin, const std::string& folder = kFolder) {
    skin.Write();
    Fake fake;
    std::vector<std::string> lines;
    for (const skin::rules::Issue& issue : skin::load::Load(fake, folder).issues)
        lines.push_back(skin::rules::Line(issue));
    return lines;
}

// ---- the lines -----------------------------------------------------------------------------------

const std::string kKind = "ok: " + kFolder + ": colour-key skin (pure magenta is see-through)";

struct Place {
    int x = 0, y = 2, frameWidth = 16;
};

// The kind line and what was read from each file.
std::vector<std::string> Read(int handleRows = 4, std::map<std::string, Place> places = {}) {
    std::vector<std::string> lines = {
        kKind, "ok: " + kFolder + "\\bg.bmp: 120 x 16 pixels; when hidden, its bottom " +
                   std::to_string(handleRows) + (handleRows == 1 ? " row stays" : " rows stay") +
                   " on screen"};
    for (int i = 0; i < core::buttons::kCount; ++i) {
        const std::string name = core::buttons::kButtons[i].name;
        Place place{6 + 22 * i};
        if (places.count(name)) place = places[name];
        lines.push_back("ok: " + kFolder + "\\" + name + ".bmp: " + std::to_string(2 * place.frameWidth) +
                        " x 12 pixels, two frames of " + std::to_string(place.frameWidth) + " x 12; the " +
                        name + " button at (" + std::to_string(place.x) + ", " + std::to_string(place.y) +
                        ")");
    }
    return lines;
}

std::vector<std::string> Plus(std::vector<std::string> lines, const std::vector<std::string>& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

TEST(SkinCheck, ACleanSkinSaysWhatItReadFromEachFile) { EXPECT_EQ(Check(Skin()), Read()); }

TEST(SkinCheck, EachSlipIsOneLineThatTheFixSilences) {
    const std::string bg = "warning: " + kFolder + "\\bg.bmp: ",
                      prev = "warning: " + kFolder + "\\prev.bmp: ";
    const std::string ini = "warning: " + kIni;
    const std::string mismatch = "error: Type mismatch in " + kIni + ", section ";
    struct Slip {
        const char* what;
        std::function<void(Skin&)> slip;
        std::vector<std::string> lines;
        std::function<void(Skin&)> fix;
    };
    const Slip slips[] = {
        {"a rim blended part-way towards magenta",
         [](Skin& s) {
             s.Paint(kBesideCorners, {121, 7, 122});
         },
         Plus(Read(),
              {bg + "12 pixels beside see-through ones are tinted towards magenta (the first at (2, 0), "
                    "(121,7,122), lies 45 % of the way from (12,13,16) beside it to the key): they show as a "
                    "pink fringe; blend edges towards the bar's own colours, not towards magenta"}),
         [](Skin& s) { s.Paint(kBesideCorners, kOutline); }},
        {"the key as colour reduction writes it",
         [](Skin& s) {
             s.Paint(kCorners, {254, 0, 254});
         },
         Plus(Read(),
              {bg + "12 opaque pixels are nearly magenta (the first at (0, 0)): (254,0,254) is not the key: "
                    "the key is exactly 255,0,255; paint them 255,0,255 to see through, or a colour well "
                    "away from magenta"}),
         [](Skin& s) { s.Paint(kCorners, kKey); }},
        {"a strip that holds one frame",
         [](Skin& s) {
             s.strips[0] = Frame(16, {90, 96, 110});
         },
         Plus(
             Read(4, {{"prev", {6, 2, 8}}}),
             {prev +
              "it looks like one frame cut in two: its picture runs on across the middle (columns 7 and 8), "
              "where the normal frame should end and the pressed one begin; put the two frames side by side, "
              "each 8 pixels wide"}),
         [](Skin& s) { s.strips[0] = Strip(); }},
        {"frames of different widths", [](Skin& s) { s.strips[0] = Strip(14, 18); },
         Plus(Read(),
              {prev + "its frames seem to meet at column 14, not in the middle at column 16: the normal "
                      "frame looks 14 pixels wide and the pressed one 18, but the bar shows halves of 16; "
                      "make both frames 16 pixels wide"}),
         [](Skin& s) { s.strips[0] = Strip(); }},
        {"a comment after a number",
         [](Skin& s) { s.Replace("prevX=6\n", "prevX = 6 ; moved\n"); },
         {kKind, mismatch +
                     "[pos], key prevX = \"6 ; moved\": not a number. Comments go on a line of their own: "
                     "the bar reads \"; moved\" as part of the value."},
         [](Skin& s) { s.Replace("prevX = 6 ; moved\n", "; moved from prevX=23\nprevX = 6\n"); }},
        {"a # comment after a number",
         [](Skin& s) { s.Replace("handle=4\n", "handle=4 # rows\n"); },
         {kKind, mismatch +
                     "[ops], key handle = \"4 # rows\": not a number. Comments go on a line of their own: "
                     "the bar reads \"# rows\" as part of the value."},
         [](Skin& s) { s.Replace("handle=4 # rows\n", "# rows\nhandle=4\n"); }},
        {"three misspelt keys",
         [](Skin& s) {
             s.Replace("pauseX", "pasueX");
             s.Replace("stopY", "stpoY");
             s.Replace("handle", "handel");
         },
         Plus(Read(1, {{"pause", {1, 2}}, {"stop", {50, 1}}}),
              {ini + ", section [pos], key pasueX: the bar never reads this key (did you mean pauseX?): "
                     "pauseX is "
                     "missing, so it reads 1",
               ini +
                   ", section [pos], key stpoY: the bar never reads this key (did you mean stopY?): stopY is "
                   "missing, so it reads 1",
               ini + ", section [ops], key handel: the bar never reads this key (did you mean handle?): "
                     "handle is "
                     "missing, so it reads 1"}),
         [](Skin& s) {
             s.Replace("pasueX", "pauseX");
             s.Replace("stpoY", "stopY");
             s.Replace("handel", "handle");
         }},
        {"no skin.ini", [](Skin& s) { s.ini.reset(); },
         Plus(
             Read(
                 1,
                 {{"prev", {1, 1}}, {"pause", {1, 1}}, {"stop", {1, 1}}, {"play", {1, 1}}, {"next", {1, 1}}}),
             {ini +
              ": no such file, so every key reads 1: each button sits at (1, 1) and the handle is 1 pixel"}),
         [](Skin& s) { s.ini = kCleanIni; }},
        {"no section [ops]", [](Skin& s) { s.Replace("[ops]\nhandle=4\n", ""); },
         Plus(Read(1), {ini + ", section [ops]: missing, so each of its keys reads 1"}),
         [](Skin& s) { *s.ini += "[ops]\nhandle=4\n"; }},
        {"a misspelt section", [](Skin& s) { s.Replace("[ops]", "[opts]"); },
         Plus(Read(1),
              {ini + ", section [opts]: the bar never reads this section (did you mean [ops]?): [ops] is "
                     "missing, so each of its keys reads 1"}),
         [](Skin& s) { s.Replace("[opts]", "[ops]"); }},
        {"a PNG beside its BMP",
         [](Skin& s) {
             s.more["stop.png"] = {0x89, 'P', 'N', 'G'};
         },
         Plus(Read(), {"warning: " + kFolder +
                       "\\stop.png: not read: the bars draw stop.bmp beside it instead (a BMP comes before a "
                       "PNG of the same name); remove the file you do not mean"}),
         [](Skin& s) { s.more.clear(); }},
        {"strips whose alpha channel is 0 everywhere",
         [](Skin& s) {
             s.zeroAlpha = {"stop.bmp", "next.bmp"};
         },
         Plus(Read(),
              {"warning: " + kFolder +
               "\\stop.bmp, next.bmp: the alpha channel is 0 everywhere, so the bars ignore it and draw "
               "the pictures opaque, with whatever colour the transparent parts hold (often a black "
               "box); export the alpha where the picture should show, or save without an alpha "
               "channel (24-bit) what is meant to be opaque"}),
         [](Skin& s) { s.zeroAlpha.clear(); }},
        {"cut corners flattened to black by an export without alpha",
         [](Skin& s) {
             s.Paint(kCorners, {0, 0, 0});
         },
         Plus(Read(), {bg + "no pixel of it is see-through (no pure magenta, no alpha) and its corners are "
                            "black, as an export without alpha leaves transparent art: the bar shows as a "
                            "full rectangle; export with alpha (a 32-bit BMP with alpha, or a PNG), or paint "
                            "the see-through parts 255,0,255"}),
         [](Skin& s) { s.Paint(kCorners, kKey); }},
        {"a missing bitmap",
         [](Skin& s) { s.without = {"play.bmp"}; },
         {kKind, "error: File not found: " + kFolder + "\\play.bmp"},
         [](Skin& s) { s.without.clear(); }},
    };
    for (const Slip& s : slips) {
        Skin skin;
        s.slip(skin);
        EXPECT_EQ(Check(skin), s.lines) << s.what;
        s.fix(skin);
        EXPECT_EQ(Check(skin), Read()) << s.what << ", fixed";
    }
}

TEST(SkinCheck, AFolderThatIsNotThereIsReportedInTheBarsWords) {
    EXPECT_EQ(Check(Skin(), "C:\\skins\\nosuch"),
              std::vector<std::string>{"error: File not found: C:\\skins\\nosuch\\bg.bmp"});
    EXPECT_EQ(Check(Skin(), kFolder + "\\bg.bmp"),  // a file, not a folder
              std::vector<std::string>{"error: File not found: " + kFolder + "\\bg.bmp\\bg.bmp"});
}

}  // namespace

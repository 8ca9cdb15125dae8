#include "skin/SkinRules.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string_view>
#include <utility>

namespace SkinRules {

using composer::Compose;
using composer::Composable;
using composer::Frame;
using composer::FrameSource;
using composer::Intersection;
using composer::Source;
using composer::WindowSource;
using buttons::kCount;

bool NearMagenta(Rgb c) noexcept {
    return c != kSeeThrough && 255 - c.r <= kNearMagenta && c.g <= kNearMagenta && 255 - c.b <= kNearMagenta;
}

std::string Line(const Issue& issue) {
    switch (issue.severity) {
        case Severity::Error:
            return "error: " + issue.text;
        case Severity::Warning:
            return "warning: " + issue.text;
        case Severity::Note:
            break;
    }
    return "ok: " + issue.text;
}

namespace {

void Warn(std::vector<Issue>& issues, std::string text) {
    issues.push_back({Severity::Warning, std::move(text)});
}

std::string Plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string At(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

std::string Size(int w, int h) { return std::to_string(w) + " x " + std::to_string(h); }

// By alpha: the key's in a colour-key picture, its own in one with alpha.
bool AllSeeThrough(const Pixels& p) {
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.AlphaAt(x, y) != 0) return false;
    return true;
}

// What a button's container shows as the bar draws it: in an alpha skin with each pixel's alpha
// (the strip's, or opaque face colour), in a colour-key one with the key alone.
Pixels Shown(const Bar& bar, const Button& b, bool held) {
    Pixels frame = Frame(b, held, bar.buttonFace);
    if (!bar.AlphaSkin()) return frame;
    frame.alpha.resize(frame.rgb.size());
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const Source s = FrameSource(b, 0, held, x, y);
            frame.alpha[static_cast<std::size_t>(y) * frame.width + x] =
                s.part == Source::kButtonFace ? 255 : b.strip->AlphaAt(s.x, s.y);
        }
    return frame;
}

std::string BaseName(const std::string& path) { return path.substr(path.find_last_of("\\/") + 1); }

Rect Area(const Bar& bar) { return {0, 0, bar.background->width, bar.background->height}; }

// ---- pink fringes ------------------------------------------------------------------------------

struct Fringe {
    std::set<std::pair<int, int>> seen;
    int firstX = 0, firstY = 0;
};

// Nearly magenta pixels of `region` beside a see-through pixel of the same picture, by the part
// and the pixel of its bitmap they come from: source(x, y).
template <typename SourceOf>
void FindFringes(const Pixels& pixels, const Rect& region, SourceOf&& source,
                 std::map<int, Fringe>& fringes) {
    for (int y = region.top; y < region.bottom; ++y) {
        for (int x = region.left; x < region.right; ++x) {
            if (!NearMagenta(pixels.at(x, y))) continue;
            bool beside = false;
            for (int dy = -1; dy <= 1 && !beside; ++dy)
                for (int dx = -1; dx <= 1 && !beside; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    beside = nx >= 0 && ny >= 0 && nx < pixels.width && ny < pixels.height &&
                             pixels.at(nx, ny) == kSeeThrough;
                }
            if (!beside) continue;
            const Source s = source(x, y);
            if (s.part == Source::kButtonFace) continue;
            Fringe& fringe = fringes[s.part];
            if (fringe.seen.empty()) fringe.firstX = s.x, fringe.firstY = s.y;
            fringe.seen.insert({s.x, s.y});
        }
    }
}

void JudgeFringes(const Bar& bar, std::vector<Issue>& issues) {
    // With alpha the key is not what is cut out: edges blend by alpha, and the preview shows them.
    if (bar.AlphaSkin()) return;
    std::map<int, Fringe> fringes;
    if (Composable(bar)) {
        // The shown bar, then each button held: only its container changes.
        FindFringes(
            Compose(bar, -1), Area(bar), [&](int x, int y) { return WindowSource(bar, -1, x, y); }, fringes);
        for (int i = 0; i < kCount; ++i)
            FindFringes(
                Compose(bar, i), Intersection(bar.buttons[i].box, Area(bar)),
                [&](int x, int y) { return WindowSource(bar, i, x, y); }, fringes);
    } else {
        // Each bitmap that loaded, on its own.
        if (bar.background)
            FindFringes(
                *bar.background, Area(bar),
                [](int x, int y) {
                    return Source{Source::kBackground, x, y};
                },
                fringes);
        for (int i = 0; i < kCount; ++i) {
            const Button& b = bar.buttons[i];
            if (!b.strip) continue;
            for (const bool held : {false, true})
                FindFringes(
                    Frame(b, held, bar.buttonFace), {0, 0, b.box.Width(), b.box.Height()},
                    [&](int x, int y) { return FrameSource(b, i, held, x, y); }, fringes);
        }
    }
    for (const auto& [part, fringe] : fringes) {
        const std::string& file = part == Source::kBackground ? bar.backgroundFile : bar.buttons[part].file;
        const int count = static_cast<int>(fringe.seen.size());
        Warn(issues, file + ": " + Plural(count, "pixel", "pixels") + " beside see-through ones " +
                         (count == 1 ? "is" : "are") + " nearly magenta (red and blue " +
                         std::to_string(255 - kNearMagenta) + " or more, green " +
                         std::to_string(kNearMagenta) + " or less; the first at " +
                         At(fringe.firstX, fringe.firstY) + "): " + (count == 1 ? "it shows" : "they show") +
                         " as a pink fringe");
    }
}

// ---- see-through buttons over a solid bar ----------------------------------------------------------

// A button's container is a window of its own over the bar: where its strip is the key, the desktop
// shows, not the background under it. An alpha skin blends the strip over the background instead.
void JudgeHoles(const Bar& bar, std::vector<Issue>& issues) {
    if (!bar.background || bar.AlphaSkin()) return;
    const Rect area = Area(bar);
    for (int i = 0; i < kCount; ++i) {
        const Button& b = bar.buttons[i];
        if (!b.strip || !b.placed) continue;
        const Rect inside = Intersection(b.box, area);
        Fringe holes;  // by the strip's pixel, each once
        for (const bool held : {false, true})
            for (int y = inside.top; y < inside.bottom; ++y)
                for (int x = inside.left; x < inside.right; ++x) {
                    if (composer::ButtonAt(bar, x, y) != i) continue;  // a later button lies over it
                    const Source s = FrameSource(b, i, held, x - b.box.left, y - b.box.top);
                    if (s.part != i || b.strip->at(s.x, s.y) != kSeeThrough) continue;
                    if (bar.background->at(x, y) == kSeeThrough) continue;
                    if (holes.seen.empty()) holes.firstX = s.x, holes.firstY = s.y;
                    holes.seen.insert({s.x, s.y});
                }
        const int count = static_cast<int>(holes.seen.size());
        if (count == 0) continue;
        Warn(issues, b.file + ": " + Plural(count, "see-through pixel", "see-through pixels") +
                         " of the button " + (count == 1 ? "lies" : "lie") +
                         " over solid background (the first at " +
                         At(holes.firstX, holes.firstY) +
                         "): the desktop shows through the bar there; make it an alpha skin (32-bit "
                         "pictures with alpha, bg.bmp among them), or paint the background into the strip");
    }
}

// ---- layout ------------------------------------------------------------------------------------

std::string Describe(int index, const Rect& box) {
    return "the " + std::string(buttons::kButtons[index].name) + " button at " + At(box.left, box.top) + ", " +
           Size(box.Width(), box.Height()) + " pixels,";
}

void JudgeLayout(const Bar& bar, const std::string& iniFile, std::vector<Issue>& issues) {
    auto placed = [&](int i) { return bar.buttons[i].strip && bar.buttons[i].placed; };
    if (bar.background) {
        const Rect area = Area(bar);
        for (int i = 0; i < kCount; ++i) {
            if (!placed(i)) continue;
            const Rect& box = bar.buttons[i].box;
            const Rect inside = Intersection(box, area);
            const bool wholly = inside.Empty();
            if (!wholly && inside.Width() == box.Width() && inside.Height() == box.Height()) continue;
            const std::string name = buttons::kButtons[i].name;
            const std::string keys = ", section [pos], keys " + name + "X, " + name + "Y: ";
            Warn(issues, iniFile + keys + Describe(i, box) + " is " + (wholly ? "wholly" : "partly") +
                             " outside the " + Size(area.Width(), area.Height()) +
                             " background: " + (wholly ? "it cannot be seen" : "it is cut off"));
        }
    }
    for (int i = 0; i < kCount; ++i)
        for (int j = i + 1; j < kCount; ++j) {
            if (!placed(i) || !placed(j)) continue;
            if (Intersection(bar.buttons[i].box, bar.buttons[j].box).Empty()) continue;
            Warn(issues, iniFile + ", section [pos]: " + Describe(i, bar.buttons[i].box) + " and " +
                             Describe(j, bar.buttons[j].box) + " overlap: " + buttons::kButtons[j].name +
                             " is drawn over " + buttons::kButtons[i].name);
        }
}

}  // namespace

// ---- the preview ---------------------------------------------------------------------------------

Rgb Checker(int x, int y) noexcept { return kCheckerColours[(x / kCheckerSquare + y / kCheckerSquare) % 2]; }

int HandleRows(const Bar& bar) noexcept {
    const int rows = bar.background->height;
    return std::clamp(rows + std::min(bar.hiddenTop, 0), 0, rows);
}

namespace {

// a x b / 255, rounded, as the composer scales.
int Scale(int a, int b) noexcept {
    const int t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// A premultiplied pixel over an opaque colour.
Rgb OverOpaque(std::uint32_t p, Rgb under) noexcept {
    const int keep = 255 - static_cast<int>(p >> 24);
    const auto channel = [&](int shift, std::uint8_t u) {
        const int own = static_cast<int>(p >> shift & 0xFF);
        return static_cast<std::uint8_t>(std::min(255, own + Scale(u, keep)));
    };
    return {channel(16, under.r), channel(8, under.g), channel(0, under.b)};
}

}  // namespace

Pixels Preview(const Bar& bar) {
    const int w = bar.background->width, h = bar.background->height;
    const int handleRows = HandleRows(bar);
    constexpr int kBarRows = 1 + kCount;
    const bool alpha = bar.AlphaSkin();
    const int columns = alpha ? 3 : 1;
    Pixels sheet(columns * w + (columns - 1) * kPreviewGap, kBarRows * (h + kPreviewGap) + handleRows,
                 kPreviewGapColour);
    auto put = [&](int held, int fromRow, int rows, int top) {
        if (!alpha) {
            const Pixels window = Compose(bar, held);
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < w; ++x) {
                    const Rgb c = window.at(x, fromRow + y);
                    sheet.at(x, top + y) = c == kSeeThrough ? Checker(x, top + y) : c;
                }
            return;
        }
        const std::vector<std::uint32_t> window = composer::ComposePremultiplied(bar, held);
        for (int column = 0; column < columns; ++column) {
            const int left = column * (w + kPreviewGap);
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < w; ++x) {
                    const Rgb desktop =
                        column == 0 ? Checker(left + x, top + y) : kPreviewDesktops[column - 1];
                    sheet.at(left + x, top + y) =
                        OverOpaque(window[static_cast<std::size_t>(fromRow + y) * w + x], desktop);
                }
        }
    };
    for (int row = 0; row < kBarRows; ++row) put(row - 1, 0, h, row * (h + kPreviewGap));
    put(-1, h - handleRows, handleRows, kBarRows * (h + kPreviewGap));
    return sheet;
}

std::optional<Issue> KindOf(const Bar& bar, const std::string& folder) {
    if (!bar.background) return std::nullopt;
    if (bar.AlphaSkin())
        return Issue{Severity::Note,
                     folder + ": alpha skin (per-pixel alpha from " + BaseName(bar.backgroundFile) + ")"};
    return Issue{Severity::Note, folder + ": colour-key skin (pure magenta is see-through)"};
}

// ---- judging -----------------------------------------------------------------------------------

std::vector<Issue> JudgePictures(const Bar& bar, const std::string& iniFile) {
    std::vector<Issue> issues;
    if (bar.background && AllSeeThrough(*bar.background))
        Warn(issues, bar.backgroundFile +
                         ": every pixel is pure magenta, so the whole background is see-through: only the "
                         "buttons show, and there is nothing to double-click to end the bar");
    const bool alphaSkin = bar.AlphaSkin();
    for (const Button& b : bar.buttons) {
        if (!b.strip) continue;
        if (bar.background && !alphaSkin && b.strip->HasAlpha())
            Warn(issues, b.file + ": its alpha is not used: " + BaseName(bar.backgroundFile) +
                             " has none, so this is a colour-key skin, where only pure magenta is "
                             "see-through");
        const int width = b.strip->width;
        if (width % 2 != 0) {
            const int columns = std::min(b.box.Width(), b.pressed.right) - std::max(0, b.pressed.left);
            std::string text = b.file + ": the strip is " + std::to_string(width) +
                               " pixels wide, an odd number, so its frames are not equal halves: the button "
                               "is " +
                               std::to_string(b.box.Width()) + " pixels wide";
            if (columns < b.box.Width())
                text += " and its pressed frame shows only " + Plural(columns, "column", "columns") +
                        " of the strip";
            Warn(issues, text);
        }
        const Pixels normal = Shown(bar, b, false);
        const Pixels pressed = Shown(bar, b, true);
        const std::string gone =
            alphaSkin ? " is wholly see-through (alpha 0 or pure magenta)" : " is all pure magenta";
        if (AllSeeThrough(normal))
            Warn(issues, b.file + ": the normal frame" + gone +
                             ", so the button is see-through: it cannot be seen or clicked");
        if (AllSeeThrough(pressed))
            Warn(issues, b.file + ": the pressed frame" + gone + ", so the button vanishes while held");
        else if (normal == pressed)
            Warn(issues, b.file +
                             ": the pressed frame is the same as the normal frame: holding the button shows "
                             "no change");
    }
    JudgeFringes(bar, issues);
    JudgeHoles(bar, issues);
    JudgeLayout(bar, iniFile, issues);
    return issues;
}

std::vector<Issue> JudgeHandle(const std::string& iniFile, const std::string& handleText,
                               std::int16_t handleHeight, std::int16_t hiddenTop, int barRows) {
    std::vector<Issue> issues;
    const std::string key = iniFile + ", section [ops], key handle = \"" + handleText + "\": ";
    if (handleHeight <= 0)
        Warn(issues, key + "no row of the bar stays on screen when it is hidden");
    else if (hiddenTop >= 0)
        Warn(issues,
             key + "the bar is " + std::to_string(barRows) + " pixels tall, so it never slides out of view");
    return issues;
}

// ---- skin.ini's names ----------------------------------------------------------------------------

namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// The names the bar looks up match without regard to case.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

}  // namespace

int Distance(const std::string& a, const std::string& b) {
    const std::size_t n = a.size(), m = b.size();
    std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1));
    for (std::size_t i = 0; i <= n; ++i) d[i][0] = static_cast<int>(i);
    for (std::size_t j = 0; j <= m; ++j) d[0][j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= n; ++i)
        for (std::size_t j = 1; j <= m; ++j) {
            const int cost = Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && Lower(a[i - 1]) == Lower(b[j - 2]) && Lower(a[i - 2]) == Lower(b[j - 1]))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[n][m];
}

namespace {

struct Known {
    const char* section;
    std::vector<const char*> keys;
};

// What the bar reads from skin.ini, in the order it reads it.
const std::vector<Known> kSkinKeys = [] {
    Known positions{buttons::kPositionSection, {}};
    for (const buttons::Button& b : buttons::kButtons) positions.keys.push_back(b.keyX);
    for (const buttons::Button& b : buttons::kButtons) positions.keys.push_back(b.keyY);
    return std::vector<Known>{positions, {"ops", {"handle"}}};
}();
// What it reads from settings.ini instead: a skin cannot set these.
const std::vector<Known> kSettingsKeys = {{"gen", {"skin", "padding"}}, {"pos", {"x"}}};

const Known* Find(const std::vector<Known>& table, const std::string& section) {
    for (const Known& known : table)
        if (SameName(section, known.section)) return &known;
    return nullptr;
}

bool Holds(const Known* known, const std::string& key) {
    return known && std::any_of(known->keys.begin(), known->keys.end(),
                                [&](const char* k) { return SameName(key, k); });
}

// The closest of the names, when it is close enough to be a slip of the keyboard.
std::optional<std::string> Closest(const std::string& name, const std::vector<const char*>& names) {
    constexpr int kSlip = 2;
    std::optional<std::string> best;
    int bestDistance = kSlip + 1;
    for (const char* candidate : names) {
        const int d = Distance(name, candidate);
        if (d < bestDistance) best = candidate, bestDistance = d;
    }
    return best;
}

std::string SectionHint(const std::string& section) {
    if (Find(kSettingsKeys, section))
        return " (it reads [" + section + "] from settings.ini, not from the skin)";
    std::vector<const char*> names;
    for (const Known& known : kSkinKeys) names.push_back(known.section);
    if (const auto closest = Closest(section, names)) return " (did you mean [" + *closest + "]?)";
    return "";
}

std::string KeyHint(const std::string& section, const std::string& key, const Known& known) {
    if (Holds(Find(kSettingsKeys, section), key))
        return " (it reads " + key + " from settings.ini, not from the skin)";
    for (const Known& other : kSkinKeys)
        if (&other != &known && Holds(&other, key))
            return " (it reads " + key + " from section [" + other.section + "])";
    if (const auto closest = Closest(key, known.keys)) return " (did you mean " + *closest + "?)";
    return "";
}

}  // namespace

std::vector<Issue> JudgeKeys(const std::string& iniFile, const std::vector<Section>& sections) {
    std::vector<Issue> issues;
    for (const Section& section : sections) {
        const std::string where = iniFile + ", section [" + section.name + "]";
        const Known* known = Find(kSkinKeys, section.name);
        if (!known) {
            Warn(issues, where + ": the bar never reads this section" + SectionHint(section.name));
            continue;
        }
        for (auto key = section.keys.begin(); key != section.keys.end(); ++key) {
            const auto same = [&](const std::string& k) { return SameName(k, *key); };
            if (std::any_of(section.keys.begin(), key, same)) continue;  // told at its first line
            if (!Holds(known, *key)) {
                Warn(issues, where + ", key " + *key + ": the bar never reads this key" +
                                 KeyHint(section.name, *key, *known));
                continue;
            }
            const auto count = std::count_if(key, section.keys.end(), same);
            if (count > 1)
                Warn(issues, where + ", key " + *key + ": appears " + std::to_string(count) +
                                 " times; the bar reads the first");
        }
    }
    for (const Known& known : kSkinKeys) {
        const std::string where = iniFile + ", section [" + known.section + "]";
        const auto section = std::find_if(sections.begin(), sections.end(),
                                          [&](const Section& s) { return SameName(s.name, known.section); });
        if (section == sections.end()) {
            Warn(issues, where + ": missing, so each of its keys reads 1");
            continue;
        }
        for (const char* key : known.keys)
            if (std::none_of(section->keys.begin(), section->keys.end(),
                             [&](const std::string& k) { return SameName(k, key); }))
                Warn(issues, where + ", key " + key + ": missing, so it reads 1");
    }
    return issues;
}

}  // namespace SkinRules

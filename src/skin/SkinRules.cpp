#include "skin/SkinRules.h"

#include <algorithm>
#include <bitset>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "core/Startup.h"

namespace skin::rules {

using core::buttons::kCount;
using core::composer::Composable;
using core::composer::Compose;
using core::composer::Frame;
using core::composer::FrameSource;
using core::composer::Intersection;
using core::composer::Source;
using core::composer::WindowSource;

bool NearlyKey(Rgb c) noexcept {
    return c != kSeeThrough && 255 - c.r <= kKeySlip && c.g <= kKeySlip && 255 - c.b <= kKeySlip;
}

std::optional<double> TowardsKey(Rgb pixel, Rgb beside) noexcept {
    // The way from `beside` to the key, and the pixel's step from `beside`.
    const double wayR = 255 - beside.r, wayG = -beside.g, wayB = 255 - beside.b;
    const double stepR = pixel.r - beside.r, stepG = pixel.g - beside.g, stepB = pixel.b - beside.b;
    const double way = wayR * wayR + wayG * wayG + wayB * wayB;
    if (way == 0) return std::nullopt;
    const double along = (stepR * wayR + stepG * wayG + stepB * wayB) / way;
    if (along <= 0) return std::nullopt;
    const double alongLength = along * std::sqrt(way);
    const double off =
        std::sqrt(std::max(0.0, stepR * stepR + stepG * stepG + stepB * stepB - alongLength * alongLength));
    if (alongLength < kTintStep || off > alongLength / 4) return std::nullopt;
    return std::min(along, 1.0);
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

// ---- colours next to the key ----------------------------------------------------------------

// Pixels of one bitmap, each once, and the first found.
struct Found {
    std::set<std::pair<int, int>> seen;
    int firstX = 0, firstY = 0;
    void Add(int x, int y) {
        if (seen.empty()) firstX = x, firstY = y;
        seen.insert({x, y});
    }
    [[nodiscard]] int Count() const { return static_cast<int>(seen.size()); }
};

std::string Colour(Rgb c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// Whether a picture's pixels are see-through by the key alone: every picture of a colour-key skin,
// and the strips without alpha of an alpha skin.
bool Keyed(const Bar& bar, const Pixels& picture) { return !bar.AlphaSkin() || !picture.HasAlpha(); }

void JudgeNearlyKey(const std::string& file, const Pixels& picture, std::vector<Issue>& issues) {
    Found found;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (NearlyKey(picture.at(x, y))) found.Add(x, y);
    const int count = found.Count();
    if (count == 0) return;
    const std::string colour = Colour(picture.at(found.firstX, found.firstY));
    Warn(issues, file + ": " + Plural(count, "opaque pixel is", "opaque pixels are") +
                     " nearly magenta (the first at " + At(found.firstX, found.firstY) + "): " + colour +
                     " is not the key: the key is exactly 255,0,255; paint " + (count == 1 ? "it" : "them") +
                     " 255,0,255 to see through, or a colour well away from magenta");
}

struct Fringe : Found {
    Rgb colour, beside;  // the first one's, and the bar's colour next to it
    double tint = 0;
};

bool BesideSeeThrough(const Pixels& pixels, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < pixels.width && ny < pixels.height &&
                pixels.at(nx, ny) == kSeeThrough)
                return true;
        }
    return false;
}

bool Alike(Rgb p, Rgb q) {
    return std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) <= kUnlike;
}

// Pixels of `region` beside a see-through pixel of the same picture that lie on the way from the
// bar's colour next to them to the key, by the part and the pixel of its bitmap they come from:
// source(x, y). The bar's colour is a neighbour from the same bitmap, within two pixels, the one
// from which the pixel lies farthest on that way. A colour such a neighbour away from see-through
// pixels has too is the picture's own (grey beside green lies between green and magenta), and a
// nearly-key pixel is told as such instead.
template <typename SourceOf>
void FindFringes(const Pixels& pixels, const Rect& region, SourceOf&& source,
                 std::map<int, Fringe>& fringes) {
    constexpr int kReach = 2;
    for (int y = region.top; y < region.bottom; ++y) {
        for (int x = region.left; x < region.right; ++x) {
            const Rgb c = pixels.at(x, y);
            if (c == kSeeThrough || NearlyKey(c) || !BesideSeeThrough(pixels, x, y)) continue;
            const Source s = source(x, y);
            if (s.part == Source::kButtonFace) continue;
            double tint = 0;
            Rgb beside;
            bool own = false;
            for (int ny = std::max(0, y - kReach); ny <= std::min(pixels.height - 1, y + kReach) && !own;
                 ++ny)
                for (int nx = std::max(0, x - kReach); nx <= std::min(pixels.width - 1, x + kReach) && !own;
                     ++nx) {
                    const Rgb q = pixels.at(nx, ny);
                    if ((nx == x && ny == y) || q == kSeeThrough || NearlyKey(q) ||
                        source(nx, ny).part != s.part)
                        continue;
                    own = Alike(q, c) && !BesideSeeThrough(pixels, nx, ny);
                    const auto t = TowardsKey(c, q);
                    if (t && *t > tint) tint = *t, beside = q;
                }
            if (own || tint < kFringeTint) continue;
            Fringe& fringe = fringes[s.part];
            if (fringe.seen.empty()) fringe.colour = c, fringe.beside = beside, fringe.tint = tint;
            fringe.Add(s.x, s.y);
        }
    }
}

// Each keyed strip of an alpha skin on its own: the composer cuts its key out and lays the rest
// opaque over the background, so edges blended onto the key ring the button with pink.
void FindKeyedStripFringes(const Bar& bar, std::map<int, Fringe>& fringes) {
    for (int i = 0; i < kCount; ++i) {
        const Button& b = bar.buttons[i];
        if (!b.strip || b.strip->HasAlpha()) continue;
        for (const bool held : {false, true})
            FindFringes(
                Frame(b, held, bar.buttonFace), {0, 0, b.box.Width(), b.box.Height()},
                [&](int x, int y) { return FrameSource(b, i, held, x, y); }, fringes);
    }
}

void JudgeFringes(const Bar& bar, std::vector<Issue>& issues) {
    std::map<int, Fringe> fringes;
    if (bar.AlphaSkin()) {
        // Where alpha cuts the picture out, edges blend by alpha and the preview shows them; only
        // the strips without alpha go by the key.
        FindKeyedStripFringes(bar, fringes);
    } else if (Composable(bar)) {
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
        const int count = fringe.Count();
        const long percent = std::min(99L, std::lround(fringe.tint * 100));  // all the way is the key
        Warn(issues, file + ": " + Plural(count, "pixel", "pixels") + " beside see-through ones " +
                         (count == 1 ? "is" : "are") + " tinted towards magenta (the first at " +
                         At(fringe.firstX, fringe.firstY) + ", " + Colour(fringe.colour) + ", lies " +
                         std::to_string(percent) + " % of the way from " + Colour(fringe.beside) +
                         " beside it to the key): " + (count == 1 ? "it shows" : "they show") +
                         " as a pink fringe; blend edges towards the bar's own colours, not towards magenta");
    }
}

// ---- a strip's two frames --------------------------------------------------------------------------

// A strip as its frames are told apart: see-through by its alpha in an alpha skin, by the key
// otherwise.
struct Strip {
    const Pixels& pixels;
    bool byAlpha;

    [[nodiscard]] bool SeeThrough(int x, int y) const {
        return byAlpha ? pixels.AlphaAt(x, y) == 0 : pixels.at(x, y) == kSeeThrough;
    }
    [[nodiscard]] static bool Unlike(Rgb p, Rgb q) { return !Alike(p, q); }
    [[nodiscard]] bool Unlike(int x1, int y1, int x2, int y2) const {
        const bool a = SeeThrough(x1, y1), b = SeeThrough(x2, y2);
        if (a || b) return a != b;
        return Unlike(pixels.at(x1, y1), pixels.at(x2, y2));
    }
    // The share of rows in which columns a and b are unlike, b moved by up to a row either way.
    [[nodiscard]] double Differ(int a, int b) const {
        double least = 1;
        for (int dy = -1; dy <= 1; ++dy) {
            int rows = 0, unlike = 0;
            for (int y = std::max(0, -dy); y < std::min(pixels.height, pixels.height - dy); ++y, ++rows)
                unlike += Unlike(a, y, b, y + dy);
            least = std::min(least, static_cast<double>(unlike) / rows);
        }
        return least;
    }
    // The share of rows in which column a's pixel is unlike b's in the same row and in the rows
    // above and below: where a picture's slanted edges run on from one column into the next.
    [[nodiscard]] double Unmatched(int a, int b) const {
        int unmatched = 0;
        for (int y = 0; y < pixels.height; ++y) {
            bool matched = false;
            for (int by = std::max(0, y - 1); by <= std::min(pixels.height - 1, y + 1) && !matched; ++by)
                matched = !Unlike(a, y, b, by);
            unmatched += !matched;
        }
        return static_cast<double>(unmatched) / pixels.height;
    }
};

// The first and one past the last column of a frame's drawing, relative to the frame; nothing when
// it draws nothing. The drawing is what is not see-through, in a strip with see-through pixels, or
// else what is unlike the strip's top-left pixel, the colour the frame is drawn on.
std::optional<std::pair<int, int>> Drawing(const Strip& s, int left, int width, bool onKey) {
    std::optional<std::pair<int, int>> columns;
    for (int x = left; x < left + width; ++x)
        for (int y = 0; y < s.pixels.height; ++y) {
            const bool drawn =
                !s.SeeThrough(x, y) && (onKey || Strip::Unlike(s.pixels.at(x, y), s.pixels.at(0, 0)));
            if (!drawn) continue;
            if (!columns) columns = {x - left, x - left + 1};
            columns->second = x - left + 1;
            break;
        }
    return columns;
}

// Whether the two halves of a strip are two frames of one button: the strip's first column is a
// frame's left end and its last a frame's right end, so the columns either side of the middle
// should look like one or the other. If not, and two columns elsewhere do, the frames meet there:
// they differ in width. If the picture instead runs on across the middle, it is one frame cut in two.
// With the ends in place, the drawings in the halves should match in width and place.
void JudgeFrames(const Bar& bar, const Button& b, std::vector<Issue>& issues) {
    const Pixels& p = *b.strip;
    const int w = p.width, half = w / 2;
    if (w % 2 != 0 || half < kFewestFrameColumns || p.height < kFewestFrameColumns) return;
    const Strip s{p, bar.AlphaSkin()};
    const auto leftEnd = [&](int x) { return s.Differ(0, x); };
    const auto rightEnd = [&](int x) { return s.Differ(x, w - 1); };
    const std::string file = b.file + ": ";

    if (std::min(leftEnd(half), rightEnd(half - 1)) <= kAlikeRows) {
        bool onKey = false;
        for (int y = 0; y < p.height && !onKey; ++y)
            for (int x = 0; x < w && !onKey; ++x) onKey = s.SeeThrough(x, y);
        const auto normal = Drawing(s, 0, half, onKey), pressed = Drawing(s, half, half, onKey);
        if (!normal || !pressed) return;
        const int widthChange =
            std::abs((pressed->second - pressed->first) - (normal->second - normal->first));
        const double centreMove =
            std::abs((pressed->first + pressed->second) - (normal->first + normal->second)) / 2.0;
        const bool resized = widthChange > kFrameWidthSlip, moved = centreMove > kFrameCentreSlip;
        if (!resized && !moved) return;
        const auto span = [](const std::pair<int, int>& c) {
            return std::to_string(c.first) + " to " + std::to_string(c.second - 1);
        };
        Warn(issues, file + "the normal frame's drawing takes columns " + span(*normal) +
                         " of its half and the pressed frame's " + span(*pressed) + ": the button " +
                         (resized && moved ? "changes size and jumps sideways"
                          : resized        ? "changes size"
                                           : "jumps sideways") +
                         " when held; draw both the same width, in the same place of their halves");
        return;
    }

    // Where else the frames could meet, the nearest the middle first.
    for (int away = 2; away <= half / 2; ++away)
        for (const int meet : {half - away, half + away})
            if (std::max(leftEnd(meet), rightEnd(meet - 1)) <= kAlikeRows) {
                Warn(issues, file + "its frames seem to meet at column " + std::to_string(meet) +
                                 ", not in the middle at column " + std::to_string(half) +
                                 ": the normal frame looks " + std::to_string(meet) +
                                 " pixels wide and the pressed one " + std::to_string(w - meet) +
                                 ", but the bar shows halves of " + std::to_string(half) +
                                 "; make both frames " + std::to_string(half) + " pixels wide");
                return;
            }

    // One frame cut in two: something is drawn at the middle, and the columns there are the inside
    // of one picture, not the ends of two frames. Either they run on into each other, one of them also
    // into its neighbour further in (a bevelled pair shows two alike ends, each unlike its face); or
    // each is like some column further inside its half and unlike the end of its frame (a glyph's
    // edge may fall on the middle).
    int drawn = 0;
    for (int y = 0; y < p.height; ++y) drawn += !s.SeeThrough(half - 1, y) || !s.SeeThrough(half, y);
    const auto alike = [&](int a, int b) { return s.Unmatched(a, b) <= kAlikeRows; };
    const auto inside = [&](int column, int from, int to, int end) {
        if (alike(column, end)) return false;
        for (int x = from; x < to; ++x)
            if (alike(column, x)) return true;
        return false;
    };
    const bool runsOn = alike(half - 1, half) && (alike(half - 2, half - 1) || alike(half, half + 1));
    const bool within = inside(half - 1, 2, half - 2, 0) && inside(half, half + 2, w - 2, w - 1);
    if (2 * drawn >= p.height && (runsOn || within))
        Warn(issues, file +
                         "it looks like one frame cut in two: its picture runs on across the middle "
                         "(columns " +
                         std::to_string(half - 1) + " and " + std::to_string(half) +
                         "), where the normal frame should end and the pressed one begin; put the two frames "
                         "side by side, each " +
                         std::to_string(half) + " pixels wide");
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
        Found holes;  // by the strip's pixel
        for (const bool held : {false, true})
            for (int y = inside.top; y < inside.bottom; ++y)
                for (int x = inside.left; x < inside.right; ++x) {
                    if (core::composer::ButtonAt(bar, x, y) != i) continue;  // a later button lies over it
                    const Source s = FrameSource(b, i, held, x - b.box.left, y - b.box.top);
                    if (s.part != i || b.strip->at(s.x, s.y) != kSeeThrough) continue;
                    if (bar.background->at(x, y) == kSeeThrough) continue;
                    holes.Add(s.x, s.y);
                }
        const int count = holes.Count();
        if (count == 0) continue;
        Warn(issues, b.file + ": " + Plural(count, "see-through pixel", "see-through pixels") +
                         " of the button " + (count == 1 ? "lies" : "lie") +
                         " over solid background (the first at " + At(holes.firstX, holes.firstY) +
                         "): the desktop shows through the bar there; make it an alpha skin (32-bit "
                         "pictures with alpha, bg.bmp among them), or paint the background into the strip");
    }
}

// ---- layout ------------------------------------------------------------------------------------

std::string Describe(int index, const Rect& box) {
    return "the " + std::string(core::buttons::kButtons[index].name) + " button at " + At(box.left, box.top) +
           ", " + Size(box.Width(), box.Height()) + " pixels,";
}

void JudgeLayout(const Bar& bar, const std::string& iniFile, const Defaulted& defaulted,
                 std::vector<Issue>& issues) {
    auto placed = [&](int i) { return bar.buttons[i].strip && bar.buttons[i].placed && !defaulted[i]; };
    if (bar.background) {
        const Rect area = Area(bar);
        for (int i = 0; i < kCount; ++i) {
            if (!placed(i)) continue;
            const Rect& box = bar.buttons[i].box;
            const Rect inside = Intersection(box, area);
            const bool wholly = inside.Empty();
            if (!wholly && inside.Width() == box.Width() && inside.Height() == box.Height()) continue;
            const std::string name = core::buttons::kButtons[i].name;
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
                             Describe(j, bar.buttons[j].box) +
                             " overlap: " + core::buttons::kButtons[j].name + " is drawn over " +
                             core::buttons::kButtons[i].name);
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

// A premultiplied pixel's own colour, as the X11 bar draws it without a compositor.
Rgb Straight(std::uint32_t p) noexcept {
    const std::uint32_t a = p >> 24;
    const auto channel = [&](int shift) {
        if (a == 0) return std::uint8_t{0};
        return static_cast<std::uint8_t>(
            std::min<std::uint32_t>(255, ((p >> shift & 0xFF) * 255 + a / 2) / a));
    };
    return {channel(16), channel(8), channel(0)};
}

}  // namespace

core::composer::Rect BarSize(const Bar& bar, double factor) noexcept {
    return {0, 0, static_cast<int>(std::lround(bar.background->width * factor)),
            static_cast<int>(std::lround(bar.background->height * factor))};
}

Pixels Preview(const Bar& bar, double factor) {
    const core::composer::Rect size = BarSize(bar, factor);
    const core::scale::View view(bar, factor, size.right, size.bottom);
    const int w = size.right, h = size.bottom;
    const int handleRows = std::clamp(h + std::min(view.HiddenTop(), 0), 0, h);
    constexpr int kBarRows = 1 + kCount;
    const bool alpha = bar.AlphaSkin();
    const int columns = alpha ? 4 : 1;
    Pixels sheet(columns * w + (columns - 1) * kPreviewGap, kBarRows * (h + kPreviewGap) + handleRows,
                 kPreviewGapColour);
    auto put = [&](int held, int fromRow, int rows, int top) {
        if (!alpha) {
            const Pixels window = view.Compose(held);
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < w; ++x) {
                    const Rgb c = window.at(x, fromRow + y);
                    sheet.at(x, top + y) = c == kSeeThrough ? Checker(x, top + y) : c;
                }
            return;
        }
        const std::vector<std::uint32_t> window = view.ComposePremultiplied(held);
        for (int column = 0; column < columns; ++column) {
            const int left = column * (w + kPreviewGap);
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < w; ++x) {
                    const std::uint32_t p = window[static_cast<std::size_t>(fromRow + y) * w + x];
                    Rgb& to = sheet.at(left + x, top + y);
                    if (column == 3)
                        to = (p >> 24) >= kSolidAlpha ? Straight(p) : Checker(left + x, top + y);
                    else
                        to = OverOpaque(
                            p, column == 0 ? Checker(left + x, top + y) : kPreviewDesktops[column - 1]);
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

std::vector<Issue> JudgePictures(const Bar& bar, const std::string& iniFile, const Defaulted& defaulted,
                                 const Files& files) {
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
                             (files.background.unusedAlpha
                                  ? "'s alpha channel is 0 everywhere, so it is drawn opaque and"
                                  : " has none, so") +
                             " this is a colour-key skin, where only pure magenta is see-through");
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
        if (!AllSeeThrough(normal) && !AllSeeThrough(pressed) && !(normal == pressed))
            JudgeFrames(bar, b, issues);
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
    if (bar.background && Keyed(bar, *bar.background))
        JudgeNearlyKey(bar.backgroundFile, *bar.background, issues);
    for (const Button& b : bar.buttons)
        if (b.strip && Keyed(bar, *b.strip)) JudgeNearlyKey(b.file, *b.strip, issues);
    JudgeFringes(bar, issues);
    JudgeHoles(bar, issues);
    JudgeLayout(bar, iniFile, defaulted, issues);
    return issues;
}

namespace {

// The files of one line: the first as given, the others by name, as they lie in the same folder.
std::string Names(const std::vector<std::string>& files) {
    std::string names;
    for (const std::string& file : files) names += names.empty() ? file : ", " + BaseName(file);
    return names;
}

// A picture that was read, with what was read for it.
struct Read {
    const Pixels* pixels;
    const FileFacts* facts;
    std::string file;
};

// Every picture that loaded: the background, its @2x, then each strip and its @2x.
std::vector<Read> Pictures(const Bar& bar, const Files& files) {
    std::vector<Read> read;
    const auto add = [&](const std::optional<Pixels>& p, const FileFacts& facts, const std::string& file) {
        if (p) read.push_back({&*p, &facts, facts.file.empty() ? file : facts.file});
    };
    add(bar.background, files.background, bar.backgroundFile);
    add(bar.backgroundTwice, files.backgroundTwice, core::startup::TwicePath(bar.backgroundFile));
    for (int i = 0; i < kCount; ++i) {
        const Button& b = bar.buttons[i];
        add(b.strip, files.strips[i], b.file);
        add(b.stripTwice, files.stripsTwice[i], core::startup::TwicePath(b.file));
    }
    return read;
}

bool HasKey(const Pixels& p) { return std::find(p.rgb.begin(), p.rgb.end(), kSeeThrough) != p.rgb.end(); }

// What transparent parts become in an export without alpha, as most editors store them.
bool BlackCorners(const Pixels& p) {
    constexpr Rgb kBlack{0, 0, 0};
    const int right = p.width - 1, bottom = p.height - 1;
    return p.at(0, 0) == kBlack && p.at(right, 0) == kBlack && p.at(0, bottom) == kBlack &&
           p.at(right, bottom) == kBlack;
}

// Strips without alpha in an alpha skin whose edges were blended onto the key: nearly-key pixels,
// or a fringe, as JudgePictures tells them.
std::vector<std::string> FlattenedOntoKey(const Bar& bar) {
    std::vector<std::string> strips;
    if (!bar.AlphaSkin()) return strips;
    std::map<int, Fringe> fringes;
    FindKeyedStripFringes(bar, fringes);
    for (int i = 0; i < kCount; ++i) {
        const Button& b = bar.buttons[i];
        if (!b.strip || b.strip->HasAlpha()) continue;
        const bool nearly = std::any_of(b.strip->rgb.begin(), b.strip->rgb.end(), NearlyKey);
        if (nearly || fringes.count(i)) strips.push_back(b.file);
    }
    return strips;
}

bool Premultiplied(const Pixels& p) {
    int coloured = 0;
    std::bitset<256> levels;  // the alphas of those counted
    for (std::size_t i = 0; i < p.rgb.size(); ++i) {
        const int a = p.alpha[i];
        if (a == 0 || a == 255) continue;
        const Rgb c = p.rgb[i];
        const int brightest = std::max({c.r, c.g, c.b});
        if (brightest > a) return false;  // a straight colour: premultiplied ones never pass alpha
        if (a >= kSolidAlpha || brightest < kSomeColour) continue;
        ++coloured;
        levels.set(static_cast<std::size_t>(a));
    }
    return coloured >= kPremultipliedFew && static_cast<int>(levels.count()) >= kPremultipliedLevels;
}

int Faint(const Pixels& p) {
    return static_cast<int>(std::count_if(p.alpha.begin(), p.alpha.end(),
                                          [](std::uint8_t a) { return a > 0 && a < kFaintAlpha; }));
}

}  // namespace

std::vector<Issue> JudgeExports(const Bar& bar, const Files& files) {
    std::vector<Issue> issues;
    const std::vector<Read> pictures = Pictures(bar, files);
    const auto several = [](const std::vector<std::string>& names, const char* one, const char* many) {
        return std::string(names.size() == 1 ? one : many);
    };

    std::vector<std::string> unread, drawn;
    for (const Read& r : pictures)
        if (!r.facts->unreadPng.empty()) unread.push_back(r.facts->unreadPng), drawn.push_back(r.file);
    if (!unread.empty()) {
        std::string bmps;
        for (const std::string& file : drawn) bmps += (bmps.empty() ? "" : ", ") + BaseName(file);
        Warn(issues, Names(unread) + ": not read: the bars draw " + bmps + " beside " +
                         several(unread, "it", "them") +
                         " instead (a BMP comes before a PNG of the same name); remove the " +
                         several(unread, "file", "files") + " you do not mean");
    }

    std::vector<std::string> unused;
    for (const Read& r : pictures)
        if (r.facts->unusedAlpha) unused.push_back(r.file);
    if (!unused.empty())
        Warn(issues, Names(unused) + ": the alpha channel is 0 everywhere, so the bars ignore it and draw " +
                         several(unused, "the picture", "the pictures") +
                         " opaque, with whatever colour the transparent parts hold (often a black box); "
                         "export the alpha where the picture should show, or save without an alpha "
                         "channel (24-bit) what is meant to be opaque");

    // An export may flatten transparency onto black, white or any palette colour, and a rectangle
    // may be meant: black corners, the common slip, are told as such, any other as a question. Pixels
    // nearly the key already have their line (JudgePictures), saying to paint them the key.
    if (bar.background && !bar.AlphaSkin() && !files.background.unusedAlpha && !HasKey(*bar.background)) {
        const std::string none =
            bar.backgroundFile + ": no pixel of it is see-through (no pure magenta, no alpha)";
        const char* remedy =
            "export with alpha (a 32-bit BMP with alpha, or a PNG), or paint the see-through parts 255,0,255";
        if (BlackCorners(*bar.background))
            Warn(issues, none +
                             " and its corners are black, as an export without alpha leaves transparent "
                             "art: the bar shows as a full rectangle; " +
                             remedy);
        else if (std::none_of(bar.background->rgb.begin(), bar.background->rgb.end(), NearlyKey))
            Warn(issues, none + ": the bar shows as a full rectangle; if it should have a shape, " + remedy);
    }

    const std::vector<std::string> keyed = FlattenedOntoKey(bar);
    if (!keyed.empty())
        Warn(issues,
             Names(keyed) + ": no alpha channel in an alpha skin, so only pure magenta is see-through " +
                 "and edges blended onto magenta ring the " + several(keyed, "button", "buttons") +
                 " with pink; export " + several(keyed, "it", "them") +
                 " with alpha (a 32-bit BMP with alpha, or a PNG), see-through parts transparent, as " +
                 BaseName(bar.backgroundFile) + " is");

    if (!bar.AlphaSkin()) return issues;  // alpha is not drawn: JudgePictures says so
    std::vector<std::string> premultiplied, faint;
    for (const Read& r : pictures) {
        if (!r.pixels->HasAlpha()) continue;
        if (Premultiplied(*r.pixels)) premultiplied.push_back(r.file);
        const int count = Faint(*r.pixels), all = r.pixels->width * r.pixels->height;
        if (count * kFaintShare > all)
            faint.push_back(r.file + " (" + std::to_string(count) + " of " + std::to_string(all) +
                            " pixels)");
    }
    if (!premultiplied.empty())
        Warn(issues, Names(premultiplied) +
                         ": the colours look premultiplied by alpha (no semi-transparent " +
                         "pixel is brighter than its alpha): the bars take straight alpha, so every soft "
                         "edge is drawn too dark, a dark halo; export with straight (not premultiplied) "
                         "alpha");
    if (!faint.empty())
        Warn(issues, Names(faint) + ": nearly invisible pixels (alpha 1 to " +
                         std::to_string(kFaintAlpha - 1) +
                         "): the bar takes clicks on them though nobody sees them, and where windows are "
                         "not composited (Windows without composition, Wine) the box around them shows, "
                         "black; set their alpha to 0");
    return issues;
}

std::vector<Issue> Summary(const Bar& bar, const Files& files) {
    std::vector<Issue> notes;
    const auto size = [](const Pixels& p) {
        return Size(p.width, p.height) + " pixels" + (p.HasAlpha() ? " with alpha" : "");
    };
    // A @2x picture is told with its picture, drawn from scale 2 on, by the file read (the BMP's
    // @2x name first, whichever file its picture was read from).
    const auto twice = [&](const std::string& file, const std::optional<Pixels>& p, const FileFacts& facts,
                           const std::string& more) {
        if (!p) return std::string();
        const std::string read = facts.file.empty() ? core::startup::TwicePath(file) : facts.file;
        return "; its @2x, " + BaseName(read) + ": " + size(*p) + more;
    };
    if (bar.background) {
        const int rows = HandleRows(bar);
        notes.push_back(
            {Severity::Note,
             bar.backgroundFile + ": " + size(*bar.background) + "; when hidden, " +
                 (rows == 0 ? std::string("no row") : "its bottom " + Plural(rows, "row", "rows")) +
                 (rows <= 1 ? " stays" : " stay") + " on screen" +
                 twice(bar.backgroundFile, bar.backgroundTwice, files.backgroundTwice, "")});
    }
    for (int i = 0; i < kCount; ++i) {
        const Button& b = bar.buttons[i];
        if (!b.strip) continue;
        notes.push_back(
            {Severity::Note, b.file + ": " + size(*b.strip) + ", two frames of " +
                                 Size(b.box.Width(), b.box.Height()) + "; the " +
                                 core::buttons::kButtons[i].name + " button at " + At(b.box.left, b.box.top) +
                                 twice(b.file, b.stripTwice, files.stripsTwice[i],
                                       ", two frames of " + Size(2 * b.box.Width(), 2 * b.box.Height()))});
    }
    return notes;
}

std::vector<Issue> JudgeTwice(const Bar& bar, const Files& files) {
    std::vector<Issue> issues;
    const auto judge = [&](const std::string& file, const std::optional<Pixels>& one,
                           const std::optional<Pixels>& twice, const FileFacts& oneFacts,
                           const FileFacts& twiceFacts) {
        if (!one || !twice || one->HasAlpha() == twice->HasAlpha()) return;
        const std::string name = BaseName(file);
        // An alpha channel that is 0 everywhere is in the file, but drawn as none: say so.
        const std::string twiceFile =
            twiceFacts.file.empty() ? core::startup::TwicePath(file) : twiceFacts.file;
        const char* const zero = " 0 everywhere (drawn opaque)";
        const std::string what = twice->HasAlpha()
                                     ? "it has an alpha channel and " + name +
                                           (oneFacts.unusedAlpha ? "'s is" + std::string(zero) : " has none")
                                     : (twiceFacts.unusedAlpha ? "its alpha channel is" + std::string(zero)
                                                               : std::string("it has no alpha channel")) +
                                           " and " + name + " has one";
        Warn(issues, twiceFile + ": " + what +
                         ", so the bar looks different at scale 1 and at 2 and above; save both alike");
    };
    judge(bar.backgroundFile, bar.background, bar.backgroundTwice, files.background, files.backgroundTwice);
    for (int i = 0; i < kCount; ++i) {
        const Button& b = bar.buttons[i];
        judge(b.file, b.strip, b.stripTwice, files.strips[i], files.stripsTwice[i]);
    }
    return issues;
}

namespace {

// A factor as the user wrote it, without trailing zeros: 1.5, 2, 1.25.
std::string Factor(double factor) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", factor);
    return text;
}

bool Whole(double v) noexcept { return std::fabs(v - std::round(v)) < 1e-9; }

// The least whole number whose multiples land on whole screen pixels at the factor, 0 when none up
// to 120 does (the finest step a monitor's scale takes).
int WholeStep(double factor) noexcept {
    for (int step = 1; step <= 120; ++step)
        if (Whole(step * factor)) return step;
    return 0;
}

}  // namespace

std::vector<Issue> JudgeScale(const Bar& bar, const std::string& iniFile, double factor) {
    std::vector<Issue> issues;
    if (!bar.background) return issues;
    const core::composer::Rect size = BarSize(bar, factor);
    const core::scale::View view(bar, factor, size.right, size.bottom);
    const std::string at = "at scale " + Factor(factor);
    std::string from;
    int twice = 0;
    const auto add = [&](bool used, const std::string& file) {
        if (!used) return;
        from += (from.empty() ? "" : ", ") + BaseName(core::startup::TwicePath(file));
        ++twice;
    };
    add(view.UsedTwice(Source::kBackground), bar.backgroundFile);
    for (int i = 0; i < kCount; ++i) add(view.UsedTwice(i), bar.buttons[i].file);
    const std::string whole = std::to_string(view.Whole());
    issues.push_back(
        {Severity::Note, bar.backgroundFile + ": " + at + " the bar is " + Size(size.right, size.bottom) +
                             " screen pixels, drawn at " + whole +
                             (from.empty() ? " as blocks of " + whole + " x " + whole + " of its pixels"
                              : twice == 1 + kCount ? " from its @2x pictures"
                                                    : " from " + from + " and blocks of the other pictures") +
                             (Whole(factor) ? "" : ", then taken down to that size")});
    const int step = WholeStep(factor);
    const std::string advice =
        step > 1 ? "; at this scale, multiples of " + std::to_string(step) + " land on whole pixels" : "";
    const auto number = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.6g", v);
        return std::string(text);
    };
    const int w = bar.background->width, h = bar.background->height;
    if (!Whole(w * factor) || !Whole(h * factor))
        Warn(issues, bar.backgroundFile + ": " + at + " its " + Size(w, h) + " pixels are " +
                         number(w * factor) + " x " + number(h * factor) +
                         " screen pixels: the bar's last column or row is drawn blended" + advice);
    for (int i = 0; i < kCount; ++i) {
        const Button& b = bar.buttons[i];
        if (!b.strip || !b.placed) continue;
        const struct {
            const char* name;
            int value;
        } edges[] = {
            {"left", b.box.left}, {"top", b.box.top}, {"right", b.box.right}, {"bottom", b.box.bottom}};
        std::string between;
        for (const auto& e : edges)
            if (!Whole(e.value * factor))
                between += (between.empty() ? "" : ", ") + std::string(e.name) + " " +
                           std::to_string(e.value) + " at " + number(e.value * factor);
        if (!between.empty())
            Warn(issues, iniFile + ", section [pos]: " + at + " the " + core::buttons::kButtons[i].name +
                             " button's edges fall between screen pixels (" + between +
                             "), so they are drawn blended" + advice);
    }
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
    Known positions{core::buttons::kPositionSection, {}};
    for (const core::buttons::Button& b : core::buttons::kButtons) positions.keys.push_back(b.keyX);
    for (const core::buttons::Button& b : core::buttons::kButtons) positions.keys.push_back(b.keyY);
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

const Section* FindSection(const std::vector<Section>& sections, const std::string& name) {
    const auto found = std::find_if(sections.begin(), sections.end(),
                                    [&](const Section& s) { return SameName(s.name, name); });
    return found == sections.end() ? nullptr : &*found;
}

// What the file lacks of what the bar reads, each told once: by the slip that stands for it, or on
// its own line at the end.
class Missing {
public:
    explicit Missing(const std::vector<Section>& sections) : sections_(sections) {}

    [[nodiscard]] bool Lacks(const Known& known, const char* key) const {
        return !Holds(sections_, known.section, key);
    }
    // ": <what> is missing, so ... reads 1" for a name the slip stands for, once it is missing and
    // not told yet; "" otherwise.
    std::string Tell(const Known& known, const char* key, const std::string& what) {
        if (!Lacks(known, key) || !told_.insert(key).second) return "";
        return ": " + what + " is missing, so it reads 1";
    }
    std::string TellSection(const Known& known) {
        if (FindSection(sections_, known.section)) return "";
        for (const char* key : known.keys) told_.insert(key);
        return ": [" + std::string(known.section) + "] is missing, so each of its keys reads 1";
    }
    [[nodiscard]] bool Told(const char* key) const { return told_.count(key) != 0; }

private:
    const std::vector<Section>& sections_;
    std::set<const char*> told_;  // the names in kSkinKeys
};

const Known* ClosestSection(const std::string& section) {
    std::vector<const char*> names;
    for (const Known& known : kSkinKeys) names.push_back(known.section);
    const auto closest = Closest(section, names);
    return closest ? Find(kSkinKeys, *closest) : nullptr;
}

std::string SectionHint(const std::string& section, Missing& missing) {
    if (Find(kSettingsKeys, section))
        return " (it reads [" + section + "] from settings.ini, not from the skin)";
    if (const Known* closest = ClosestSection(section))
        return " (did you mean [" + std::string(closest->section) + "]?)" + missing.TellSection(*closest);
    return "";
}

const char* Named(const Known& known, const std::string& key) {
    for (const char* k : known.keys)
        if (SameName(key, k)) return k;
    return nullptr;
}

std::string KeyHint(const std::string& section, const std::string& key, const Known& known,
                    Missing& missing) {
    if (Holds(Find(kSettingsKeys, section), key))
        return " (it reads " + key + " from settings.ini, not from the skin)";
    for (const Known& other : kSkinKeys)
        if (&other != &known && Holds(&other, key))
            return " (it reads " + key + " from section [" + other.section + "])" +
                   missing.Tell(other, Named(other, key), "there it");
    if (const auto closest = Closest(key, known.keys)) {
        const char* name = Named(known, *closest);
        return " (did you mean " + *closest + "?)" + missing.Tell(known, name, name);
    }
    return "";
}

// The author's own notes: the bar reads such a line as a key no one asks for.
bool Comment(const std::string& key) { return !key.empty() && (key[0] == ';' || key[0] == '#'); }

}  // namespace

bool Holds(const std::vector<Section>& sections, const std::string& section, const std::string& key) {
    const Section* found = FindSection(sections, section);
    return found && std::any_of(found->keys.begin(), found->keys.end(),
                                [&](const std::string& k) { return SameName(k, key); });
}

std::vector<Issue> JudgeKeys(const std::string& iniFile, const std::vector<Section>& sections) {
    std::vector<Issue> issues;
    Missing missing(sections);
    for (const Section& section : sections) {
        const std::string where = iniFile + ", section [" + section.name + "]";
        const Known* known = Find(kSkinKeys, section.name);
        if (!known) {
            Warn(issues, where + ": the bar never reads this section" + SectionHint(section.name, missing));
            continue;
        }
        for (auto key = section.keys.begin(); key != section.keys.end(); ++key) {
            const auto same = [&](const std::string& k) { return SameName(k, *key); };
            if (Comment(*key) || std::any_of(section.keys.begin(), key, same))
                continue;  // told at its first line
            if (!Holds(known, *key)) {
                Warn(issues, where + ", key " + *key + ": the bar never reads this key" +
                                 KeyHint(section.name, *key, *known, missing));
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
        if (!FindSection(sections, known.section)) {
            if (std::any_of(known.keys.begin(), known.keys.end(),
                            [&](const char* k) { return !missing.Told(k); }))
                Warn(issues, where + ": missing, so each of its keys reads 1");
            continue;
        }
        for (const char* key : known.keys)
            if (missing.Lacks(known, key) && !missing.Told(key))
                Warn(issues, where + ", key " + key + ": missing, so it reads 1");
    }
    return issues;
}

}  // namespace skin::rules

#pragma once
// What brivel-skin judges and draws. No platform headers: the Windows side loads the skin with the
// bar's own code and lays it out with the bar's own pixel conversion; these rules take the result
// as plain pixels and rectangles and say what looks wrong, or draw what the user will see.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace SkinRules {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(Rgb a, Rgb b) noexcept { return a.r == b.r && a.g == b.g && a.b == b.b; }
    friend bool operator!=(Rgb a, Rgb b) noexcept { return !(a == b); }
};

// The bar's colour key: exactly this colour is see-through.
constexpr Rgb kSeeThrough{255, 0, 255};

// A colour this close to the key, in each of red, green and blue, is too close beside a
// see-through pixel: the eye reads it as a pink fringe.
constexpr int kNearMagenta = 63;
[[nodiscard]] bool NearMagenta(Rgb colour) noexcept;

// A picture, top row first.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<Rgb> rgb;

    Pixels() = default;
    Pixels(int w, int h, Rgb fill = {});
    [[nodiscard]] Rgb& at(int x, int y) { return rgb[static_cast<std::size_t>(y) * width + x]; }
    [[nodiscard]] Rgb at(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
    friend bool operator==(const Pixels& a, const Pixels& b) {
        return a.width == b.width && a.height == b.height && a.rgb == b.rgb;
    }
};

// Pixels; right and bottom are outside.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    [[nodiscard]] int Width() const noexcept { return right - left; }
    [[nodiscard]] int Height() const noexcept { return bottom - top; }
    [[nodiscard]] bool Empty() const noexcept { return right <= left || bottom <= top; }
    [[nodiscard]] bool Contains(int x, int y) const noexcept {
        return x >= left && x < right && y >= top && y < bottom;
    }
};
[[nodiscard]] Rect Intersection(const Rect& a, const Rect& b) noexcept;

enum class Severity { Error, Warning };
struct Issue {
    Severity severity;
    std::string text;  // starts with the file it is about
};
// "error: ..." or "warning: ...".
[[nodiscard]] std::string Line(const Issue& issue);

// The buttons in the bar's order; each is drawn over the ones before it.
constexpr int kButtonCount = 5;
constexpr const char* kButtonNames[kButtonCount] = {"prev", "pause", "stop", "play", "next"};

// One button as the bar lays it out, in pixels: its container in the bar, and the strip inside
// the container, normal and held.
struct Button {
    std::string file;             // its bitmap's path, for the report
    std::optional<Pixels> strip;  // when it loaded; the rectangles are known from then on
    bool placed = false;          // its position could be read too: box is where it is
    Rect box;
    Rect normal;
    Rect pressed;
};

struct Bar {
    std::string backgroundFile;
    std::optional<Pixels> background;  // the window's size is the background's
    Button buttons[kButtonCount];
    Rgb buttonFace;  // what a container shows where its strip does not reach
    // The bar's top once it has slid up, pixels (0 when it never leaves the screen).
    int hiddenTop = 0;
};

// What a button's container shows, normal or held.
[[nodiscard]] Pixels Frame(const Button& button, bool held, Rgb buttonFace);

// The window as the screen gets it, see-through pixels still magenta, with one button held (its
// index) or none (-1). Needs the background and every button's strip and position.
[[nodiscard]] Pixels Compose(const Bar& bar, int held);
// One pixel of it, (x, y) inside the background.
[[nodiscard]] Rgb PixelAt(const Bar& bar, int held, int x, int y);

// The picture of the preview: the shown bar, the bar with each button held in turn, and the strip
// left at the top of the screen when it is hidden, one above the other with a gap between, and
// see-through pixels over a checkerboard.
constexpr int kPreviewGap = 4;
constexpr Rgb kPreviewGapColour{64, 64, 64};
constexpr int kCheckerSquare = 8;
constexpr Rgb kCheckerColours[2] = {{255, 255, 255}, {204, 204, 204}};
[[nodiscard]] Rgb Checker(int x, int y) noexcept;  // at a pixel of the preview
[[nodiscard]] Pixels Preview(const Bar& bar);
// Rows of the bar left on screen once it has slid up.
[[nodiscard]] int HandleRows(const Bar& bar) noexcept;

// What loads but looks wrong in the pictures and the layout: odd strips, frames that are all
// see-through or do not change when held, pink fringes, buttons outside the background or over
// each other. Judges whatever loaded. iniFile names skin.ini, where the positions come from.
[[nodiscard]] std::vector<Issue> JudgePictures(const Bar& bar, const std::string& iniFile);

// The handle: handleText as skin.ini gives it, heights in twips.
[[nodiscard]] std::vector<Issue> JudgeHandle(const std::string& iniFile, const std::string& handleText,
                                             std::int16_t handleHeight, std::int16_t hiddenTop, int barRows);

// The sections of skin.ini and the key names in each, in the file's order.
struct Section {
    std::string name;
    std::vector<std::string> keys;
};
// Keys and sections the bar never reads, and those it reads but the file lacks.
[[nodiscard]] std::vector<Issue> JudgeKeys(const std::string& iniFile, const std::vector<Section>& sections);

// Edit distance ignoring case, an adjacent swap counting as one edit.
[[nodiscard]] int Distance(const std::string& a, const std::string& b);

}  // namespace SkinRules

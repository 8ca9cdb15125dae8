#pragma once
// What brivel-skin judges and draws. No platform headers: the skin is loaded by the bars' own
// start-up and composed by the bars' own composer; these rules take the result as plain pixels and
// rectangles and say what looks wrong, or draw the preview.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Compose.h"

namespace SkinRules {

using composer::Bar;
using composer::Button;
using composer::Pixels;
using composer::Rect;
using composer::Rgb;
using composer::kSeeThrough;

// A colour this close to the key, in each of red, green and blue, is too close beside a
// see-through pixel: the eye reads it as a pink fringe.
constexpr int kNearMagenta = 63;
[[nodiscard]] bool NearMagenta(Rgb colour) noexcept;

// A note says what the tool found and changes nothing, the exit status included.
enum class Severity { Error, Warning, Note };
struct Issue {
    Severity severity;
    std::string text;  // starts with the file it is about
};
// "error: ...", "warning: ..." or "ok: ...".
[[nodiscard]] std::string Line(const Issue& issue);

// Which kind of skin loaded, once its background has: a note naming the folder.
[[nodiscard]] std::optional<Issue> KindOf(const Bar& bar, const std::string& folder);

// The picture of the preview: the shown bar, the bar with each button held in turn, and the strip
// left at the top of the screen when it is hidden, one above the other with a gap between, and
// see-through pixels over a checkerboard. An alpha skin has two more columns beside that one, a gap
// apart: the same bar over a light and over a dark desktop, where half-transparent edges show.
constexpr int kPreviewGap = 4;
constexpr Rgb kPreviewGapColour{64, 64, 64};
constexpr int kCheckerSquare = 8;
constexpr Rgb kCheckerColours[2] = {{255, 255, 255}, {204, 204, 204}};
constexpr Rgb kPreviewDesktops[2] = {{236, 236, 236}, {24, 28, 36}};
[[nodiscard]] Rgb Checker(int x, int y) noexcept;  // at a pixel of the preview
[[nodiscard]] Pixels Preview(const Bar& bar);
// Rows of the bar left on screen once it has slid up.
[[nodiscard]] int HandleRows(const Bar& bar) noexcept;

// What loads but looks wrong in the pictures and the layout: odd strips, frames that are all
// see-through or do not change when held, pink fringes and buttons whose see-through pixels lie
// over solid background (colour-key skins), strips whose alpha a colour-key skin ignores, buttons
// outside the background or over each other. Judges whatever loaded. iniFile names skin.ini, where
// the positions come from.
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

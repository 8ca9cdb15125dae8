#pragma once
// What brivel-skin judges and draws. No platform headers: the skin is loaded by the bars' own
// start-up and composed by the bars' own composer; these rules take the result as plain pixels and
// rectangles and say what looks wrong, or draw the preview.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Compose.h"
#include "core/Scale.h"

namespace skin::rules {

using core::composer::Bar;
using core::composer::Button;
using core::composer::kSeeThrough;
using core::composer::Pixels;
using core::composer::Rect;
using core::composer::Rgb;

// The key as colour reduction, a 5-bit channel or a JPEG round trip writes it, (254,0,254),
// (248,0,248) or (243,14,231): within this of 255, 0, 255 in each channel but not the key itself,
// so it looks like the key and shows as an opaque pink.
constexpr int kKeySlip = 24;
[[nodiscard]] bool NearlyKey(Rgb colour) noexcept;

// How far `pixel` lies on the way from `beside` (the bar's colour next to it) to the key: 0 at
// `beside`, 1 at the key; nothing when it lies off that way (farther from the line between them
// than a quarter of its way along it) or less than kTintStep from `beside`, which no eye tells
// from the bar on a one-pixel rim.
[[nodiscard]] std::optional<double> TowardsKey(Rgb pixel, Rgb beside) noexcept;
constexpr double kTintStep = 32;
// A pixel beside see-through ones this far on the way is a pink fringe. From a quarter on, a grey
// bar's rim has red and blue 64 levels above its green, as purple as (160,96,160): pink at a glance
// against any desktop. Below it, at a tenth or a fifth, the tint of a one-pixel rim is hard to see,
// and a pixel of the bar's own shades (a gradient, an anti-aliased outline) can lie that near the
// way by chance. The shipped skins' rims lie off the way altogether.
constexpr double kFringeTint = 0.25;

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
// see-through pixels over a checkerboard. An alpha skin has three more columns beside that one, a
// gap apart: the same bar over a light and over a dark desktop, where half-transparent edges show,
// and as an X11 desktop without a compositor shows it: a pixel is there, in its straight colour, when
// its alpha is at least kSolidAlpha, and the checkerboard shows elsewhere.
constexpr int kPreviewGap = 4;
constexpr Rgb kPreviewGapColour{64, 64, 64};
constexpr int kCheckerSquare = 8;
constexpr Rgb kCheckerColours[2] = {{255, 255, 255}, {204, 204, 204}};
constexpr Rgb kPreviewDesktops[2] = {{236, 236, 236}, {24, 28, 36}};
constexpr int kSolidAlpha = 128;                   // as the X11 bar cuts its shape without a compositor
[[nodiscard]] Rgb Checker(int x, int y) noexcept;  // at a pixel of the preview
// At a factor, the bar is drawn as the bars draw it at that scale (core/Scale.h), in a window of
// BarSize(bar, factor); the gaps and the checker's squares stay screen pixels.
[[nodiscard]] Pixels Preview(const Bar& bar, double factor = 1);
// The window's size at a factor: the background's, times the factor, rounded to the nearest.
[[nodiscard]] core::composer::Rect BarSize(const Bar& bar, double factor) noexcept;
// Rows of the bar left on screen once it has slid up.
[[nodiscard]] int HandleRows(const Bar& bar) noexcept;

// Colours that differ by more than this in a channel are unlike: a rim pixel alike one of the
// picture's own away from see-through pixels is no fringe. Where the two frames of a strip are told
// apart, a see-through pixel is unlike any other, and two columns are alike when at most kAlikeRows
// of their rows are unlike, one moved up or down a row (a pressed frame often sinks by one).
constexpr int kUnlike = 24;
constexpr double kAlikeRows = 0.25;
// Frames narrower or lower than this are too small to tell their ends from their middle.
constexpr int kFewestFrameColumns = 4;
// The drawings of the two frames may differ by this much in width, and their centres by this much,
// before the button is said to change size or jump when held (a pressed frame that sinks by a pixel
// moves its centre by half a pixel).
constexpr int kFrameWidthSlip = 2;
constexpr double kFrameCentreSlip = 1.5;

// Buttons whose position reads 1 because a key is missing, by index: their overlaps and places
// outside the bar go unsaid, as the missing key is already told.
using Defaulted = std::array<bool, core::buttons::kCount>;

// What was read for a picture besides its pixels (core::picture::Loaded's), for the warnings about
// how it was exported: the loader keeps one for each picture and each @2x that loaded.
struct FileFacts {
    std::string file;          // the file read: the BMP, or the PNG standing in for it
    bool unusedAlpha = false;  // its alpha channel is 0 everywhere, so it is drawn opaque
    std::string unreadPng;     // a PNG beside the BMP read, which the bars never read
};
struct Files {
    FileFacts background, backgroundTwice;
    FileFacts strips[core::buttons::kCount], stripsTwice[core::buttons::kCount];
};

// What loads but looks wrong in the pictures and the layout: odd strips, strips whose halves are not
// two frames of one button, frames that are all see-through or do not change when held, nearly-key
// pixels and pink fringes (where the key cuts: colour-key skins, and the strips without alpha of an
// alpha skin), buttons whose see-through pixels lie over solid background (colour-key skins), strips
// whose alpha a colour-key skin ignores, buttons outside the background or over each other. Judges
// whatever loaded. iniFile names skin.ini, where the positions come from; files, when given, what
// was read for each picture (an alpha channel of zeros is told as such).
[[nodiscard]] std::vector<Issue> JudgePictures(const Bar& bar, const std::string& iniFile,
                                               const Defaulted& defaulted = {}, const Files& files = {});

// Slips of exporting the pictures, each one line naming every file it is about, in this order: a
// PNG beside a BMP (the BMP is drawn), an alpha channel that is 0 everywhere (drawn opaque), a
// colour-key background with no see-through pixel (a full rectangle, maybe meant; with black
// corners, transparency flattened by an export without alpha), strips without alpha in an alpha skin
// whose edges were blended onto the key, colours premultiplied by alpha (a dark halo), and many
// nearly invisible pixels (clicked though unseen).
[[nodiscard]] std::vector<Issue> JudgeExports(const Bar& bar, const Files& files);

// A picture's colours look premultiplied by alpha once at least kPremultipliedFew of its pixels
// under half alpha, at kPremultipliedLevels alphas or more (a soft edge's fading part), have some
// colour (a channel of kSomeColour or more), and none of its semi-transparent pixels is brighter
// than its alpha in any channel. A straight soft edge has brighter pixels where its alpha fades below
// its colour; a straight black shadow has no colour to count; a straight panel at one alpha shows
// nothing of how colour follows alpha. (An editor that blurs colour and alpha apart, as if
// premultiplied, darkens edges alike, and is told so too.)
constexpr int kPremultipliedFew = 32;
constexpr int kPremultipliedLevels = 8;
constexpr int kSomeColour = 16;
// Pixels with an alpha above 0 and below kFaintAlpha are nearly invisible (at most 6 % of their
// colour over the desktop's). More than one in kFaintShare of a picture's pixels is a faded tail (a
// blurred shadow's): an anti-aliased rim or a short soft edge has few pixels that faint.
constexpr int kFaintAlpha = 16;
constexpr int kFaintShare = 8;

// What the tool read from each picture, a note each: once nothing stops the bar, so every part is
// there.
[[nodiscard]] std::vector<Issue> Summary(const Bar& bar, const Files& files = {});

// The @2x pictures (each already twice its picture's size, or refused): one whose alpha is not of the
// same kind as its picture's, which makes the bar look different at scale 1 and at 2 and above.
[[nodiscard]] std::vector<Issue> JudgeTwice(const Bar& bar, const Files& files = {});
// The bar at a factor: a note on what it is drawn from (the @2x pictures or blocks, taken down to
// size at a fractional factor), and a warning for each button whose edges, and for the background
// whose size, do not land on whole screen pixels there (they are drawn blended). iniFile names
// skin.ini, where the positions come from.
[[nodiscard]] std::vector<Issue> JudgeScale(const Bar& bar, const std::string& iniFile, double factor);

// The handle: handleText as skin.ini gives it, heights in twips.
[[nodiscard]] std::vector<Issue> JudgeHandle(const std::string& iniFile, const std::string& handleText,
                                             std::int16_t handleHeight, std::int16_t hiddenTop, int barRows);

// The sections of skin.ini and the key names in each, in the file's order.
struct Section {
    std::string name;
    std::vector<std::string> keys;
};
// Keys and sections the bar never reads, and those it reads but the file lacks: one line for each
// slip, a misspelt name telling what the name it stands for reads as. Lines starting with ';' or '#'
// are the author's comments.
[[nodiscard]] std::vector<Issue> JudgeKeys(const std::string& iniFile, const std::vector<Section>& sections);
// Whether the bar finds `key` in `section`: names without regard to case, in the first section of
// the name.
[[nodiscard]] bool Holds(const std::vector<Section>& sections, const std::string& section,
                         const std::string& key);

// Edit distance ignoring case, an adjacent swap counting as one edit.
[[nodiscard]] int Distance(const std::string& a, const std::string& b);

}  // namespace skin::rules

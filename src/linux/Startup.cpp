#include "Startup.h"

#include "../core/Layout.h"
#include "../core/Twips.h"
#include "Fatal.h"
#include "IniFile.h"
#include "Picture.h"

namespace linuxbar {

namespace {

struct Keys {
    const char* x;
    const char* y;
};
constexpr Keys kPositionKeys[SkinRules::kButtonCount] = {
    {"prevX", "prevY"}, {"pauseX", "pauseY"}, {"stopX", "stopY"}, {"playX", "playY"}, {"nextX", "nextY"}};

// A twips rectangle in pixels, by the conversion the Windows bar gives its windows and images.
SkinRules::Rect Pixels(float left, float top, float width, float height, const TwipsPerPixel& screen) {
    const int l = twips::ToPixels(left, screen.x);
    const int t = twips::ToPixels(top, screen.y);
    return {l, t, l + twips::ToPixels(width, screen.x), t + twips::ToPixels(height, screen.y)};
}

// An image's size for a picture: its pixels in twips, single precision.
float ImageTwips(int pixels, double twipsPerPixel) { return static_cast<float>(pixels * twipsPerPixel); }

}  // namespace

Setup Start(const TwipsPerPixel& screen, const places::Environment& environment,
            const places::Exists& exists) {
    Setup setup;
    SkinRules::Bar& skin = setup.skin;
    skin.buttonFace = kButtonFace;

    const places::Paths paths = places::Find(environment, exists);
    const IniFile settings(paths.settings);
    // The skin name is used as it is read.
    const std::string skinDir = places::SkinFolder(paths, settings.Read("gen", "skin"), exists);

    skin.backgroundFile = places::Join(skinDir, "bg.bmp");
    skin.background = LoadPicture(skin.backgroundFile);
    const float width = ImageTwips(skin.background->width, screen.x);
    const float height = ImageTwips(skin.background->height, screen.y);

    float stripWidth[SkinRules::kButtonCount] = {}, stripHeight[SkinRules::kButtonCount] = {};
    for (int i = 0; i < SkinRules::kButtonCount; ++i) {
        SkinRules::Button& b = skin.buttons[i];
        b.file = places::Join(skinDir, std::string(SkinRules::kButtonNames[i]) + ".bmp");
        b.strip = LoadPicture(b.file);
        stripWidth[i] = ImageTwips(b.strip->width, screen.x);
        stripHeight[i] = ImageTwips(b.strip->height, screen.y);
    }

    const float left = settings.ReadTwips("pos", "x", screen.x);

    const IniFile skinIni(places::Join(skinDir, "skin.ini"));
    float boxLeft[SkinRules::kButtonCount] = {}, boxTop[SkinRules::kButtonCount] = {};
    for (int i = 0; i < SkinRules::kButtonCount; ++i)
        boxLeft[i] = skinIni.ReadTwips("pos", kPositionKeys[i].x, screen.x);
    for (int i = 0; i < SkinRules::kButtonCount; ++i)
        boxTop[i] = skinIni.ReadTwips("pos", kPositionKeys[i].y, screen.y);
    for (int i = 0; i < SkinRules::kButtonCount; ++i) {
        SkinRules::Button& b = skin.buttons[i];
        const float w = stripWidth[i], h = stripHeight[i];
        // One frame of the two-frame strip shows: the normal one on the left, the held one on the right.
        b.box = Pixels(boxLeft[i], boxTop[i], Layout::FrameWidth(w), h, screen);
        b.normal = Pixels(0, 0, w, h, screen);
        b.pressed = Pixels(Layout::PressedLeft(w), 0, w, h, screen);
        b.placed = true;
    }

    // skin.ini is still the file read: the handle height belongs to the skin.
    const std::int16_t handle = skinIni.ReadTwips16("ops", "handle", screen.y);
    // The horizontal factor, although the margin applies on all four sides.
    const std::int16_t padding = settings.ReadMargin16("gen", "padding", screen.x);
    const auto hiddenTop = Layout::HiddenTop(handle, height);
    if (!hiddenTop) throw Fatal(Layout::HiddenTopOverflow(handle, height));
    skin.hiddenTop = twips::ToPixels(*hiddenTop, screen.y);

    setup.geometry = {left, width, height, padding, *hiddenTop, screen.x, screen.y};
    setup.player = settings.Find("mpris", "player").value_or("");
    return setup;
}

}  // namespace linuxbar

#pragma once
// The bar: the program's only window, its controls, timers and state.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/AutoHide.h"
#include "core/BarController.h"
#include "core/Compose.h"
#include "core/Monitors.h"
#include "core/Scale.h"
#include "core/Startup.h"
#include "forms/Forms_win.h"
#include "win/cls_Winamp.h"

class frmMain final : public forms::Form, private forms::MouseEvents {
public:
    frmMain();  // loads the window and its controls, invisible
    ~frmMain() override;

    // Finishes start-up once the skin is loaded and laid out; the window is still hidden.
    void Form_Start(core::startup::Host& host, const core::startup::Screen& screen,
                    const std::string& settingsFile, core::startup::Skin& skin);
    // Form_Start's part for a bar that is loaded to be taken over and never shows: the rest of the
    // skin's numbers (core::startup::Finish), and an alpha skin's picture.
    void TakeSkin(core::startup::Host& host, const core::startup::Screen& screen,
                  const std::string& settingsFile, core::startup::Skin& skin);
    // Shows the skin of `loaded` (a bar loaded by TakeSkin) in place of its own, all at once, and
    // leaves `loaded` without it; the slide carries over to the new geometry (core::reload::Carry).
    void Form_Reload(frmMain& loaded) noexcept;

    // A button is pressed and not yet released.
    [[nodiscard]] bool ButtonHeld() const noexcept;
    [[nodiscard]] core::autohide::State SlideState() const noexcept;

    // Buttons: a clipping container one frame wide and the image with the two-frame strip.
    forms::PictureBox Next, Play, Stop, Pause, Prev;
    forms::Image NextPic, PlayPic, StopPic, PausePic, PrevPic;
    forms::Image Testbox;  // invisible; measures the background bitmap

    // The controls of the core's button `index` (core::buttons::kButtons).
    struct ButtonControls {
        forms::PictureBox& box;
        forms::Image& pic;
    };
    [[nodiscard]] ButtonControls Button(int index) noexcept;

    forms::Timer SlideDown, PosTimer, SlideUp;
    // One shot: the pointer has rested on the strip for the dwell (core::control::Effects::wait).
    forms::Timer Dwell;

    // The skin's pixels, which the bar composes itself for an alpha skin and at any scale but 1; a
    // colour-key skin's live in the controls alone when its scale is fixed at 1.
    core::composer::Bar BarPixels;

private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // On its monitor, at its scale: from the placed geometry once started.
    [[nodiscard]] RECT Placement() const noexcept override;
    // An alpha skin's window draws no child windows: the buttons are found in its pixels.
    forms::Image* ImageAt(POINT at) noexcept override;
    void ShowAlphaSkin();
    // The bar's own composition with `held` held (-1: none): an alpha skin's pixels, or at a scale a
    // colour-key skin's one picture.
    void ShowComposed(int held);
    // The pictures at the placed scale: the controls at 1, the bar's own composition otherwise.
    void ShowAtScale();
    // Composes again the pixels of button `index`'s container, with `held` held (-1: none).
    void ShowButton(int index, int held);
    // The frames of buttons `before` and `held` shown again, with `held` held: the controls'
    // frames, then an alpha skin's pixels.
    void ShowFrames(int before, int held);
    void ComposeFrames(int before, int held);
    void Image_MouseDown(forms::Image& image, int button, int shift, float x, float y) override;
    void Image_MouseUp(forms::Image& image, int button, int shift, float x, float y) override;
    void Image_CaptureLost(forms::Image& image) override;

    // The index of the button whose image this is.
    [[nodiscard]] int IndexOf(const forms::Image& image) noexcept;

    void Form_DblClick();
    void PosTimer_Timer();
    void SlideDown_Timer();
    void SlideUp_Timer();
    void Dwell_Timer();
    // Monitors came, went, moved or changed their scale: the bar goes where the core puts it now.
    void Form_DisplayChange();
    // The geometry start-up gives (on the desktop, at scale 1), and placed on the monitors.
    [[nodiscard]] core::autohide::Geometry BarGeometry() const noexcept;
    [[nodiscard]] core::monitors::Placement PlaceBar() const;
    // What the controller's effects ask of the window, its timers and the player.
    void Apply(const core::control::Effects& effects);

    // The bar's behaviour: what a press captures, the held frame, the slides. Set up by Form_Start.
    core::control::Controller Controller{core::autohide::Geometry{}};
    std::int16_t HandleHeight = 0;  // twips
    std::int16_t Padding = 0;       // twips
    std::int16_t HiddenTop = 0;     // twips
    core::monitors::Settings MonitorSettings;
    std::vector<core::monitors::Monitor> MonitorList;  // as last listed
    core::monitors::Placement Placed{};
    bool Started = false;                     // the controller holds the placed geometry
    std::optional<core::scale::View> Scaled;  // the skin at the placed scale, when it is not 1
    std::unique_ptr<cls_Winamp> Winamp;       // made on the first button release
};

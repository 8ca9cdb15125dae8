#include "win/frmMain.h"

#include <algorithm>
#include <vector>

#include "core/Layout.h"
#include "core/Twips.h"
#include "win/MakeAlwaysOnTop.h"
#include "win/Monitors.h"
#include "win/Slim.h"
#include "win/Trans.h"

namespace {
constexpr UINT_PTR kSlideDownId = 1;
constexpr UINT_PTR kPosTimerId = 2;
constexpr UINT_PTR kSlideUpId = 3;
constexpr UINT_PTR kDwellId = 4;
constexpr UINT kTimerIntervalMs = 2;

// The forms runtime's button numbers in X's, which the controller takes.
unsigned XButton(int button) noexcept {
    return button == forms::kRightButton ? 3 : button == forms::kMiddleButton ? 2 : 1;
}
}  // namespace

frmMain::frmMain()
    : forms::Form("Form1"),
      Next(*this),
      Play(*this),
      Stop(*this),
      Pause(*this),
      Prev(*this),
      NextPic(Next, true, this),
      PlayPic(Play, true, this),
      StopPic(Stop, true, this),
      PausePic(Pause, true, this),
      PrevPic(Prev, true, this),
      Testbox(*this, false),
      SlideDown(*this, kSlideDownId, kTimerIntervalMs),
      PosTimer(*this, kPosTimerId, kTimerIntervalMs),
      SlideUp(*this, kSlideUpId, kTimerIntervalMs),
      Dwell(*this, kDwellId, kTimerIntervalMs) {}

frmMain::~frmMain() { Destroy(); }

frmMain::ButtonControls frmMain::Button(int index) noexcept {
    // In the order of the core's table.
    const ButtonControls controls[core::buttons::kCount] = {
        {Prev, PrevPic}, {Pause, PausePic}, {Stop, StopPic}, {Play, PlayPic}, {Next, NextPic}};
    return controls[index];
}

int frmMain::IndexOf(const forms::Image& image) noexcept {
    int index = 0;
    while (index + 1 < core::buttons::kCount && &Button(index).pic != &image) ++index;
    return index;
}

void frmMain::Form_Start(core::startup::Host& host, const core::startup::Screen& screen,
                         const std::string& settingsFile, core::startup::Skin& skin) {
    Slim::TrimWorkingSet(hWnd());
    TakeSkin(host, screen, settingsFile, skin);
    Top(0);
    MonitorList = Monitors::List();
    Placed = PlaceBar();
    Controller = core::control::Controller(Placed.geometry);
    Started = true;
    Place();
    if (Placed.drawScale != 1) ShowAtScale();
    MakeAlwaysOnTop::SetAlwaysOnTop(hWnd());
    // Polling begins only now, so no tick ever sees the bar half set up.
    PosTimer.Enabled(true);
}

void frmMain::Form_Reload(frmMain& loaded) noexcept {
    // The window stays, moved and given the new pictures: one made anew would take the focus, and
    // the old one, having had it, takes its time to go (two seconds under Wine without a window
    // manager).
    // The pictures first; they are drawn at the next paint, by when everything is in place.
    Picture(loaded.TakePicture());
    Testbox.Picture(loaded.Testbox.TakePicture());
    for (int i = 0; i < core::buttons::kCount; ++i) {
        const ButtonControls to = Button(i), from = loaded.Button(i);
        to.pic.Picture(from.pic.TakePicture());
        to.box.Bounds(from.box.Left(), from.box.Top(), from.box.Width(), from.box.Height());
    }
    HandleHeight = loaded.HandleHeight;
    Padding = loaded.Padding;
    HiddenTop = loaded.HiddenTop;
    BarPixels = std::move(loaded.BarPixels);
    MonitorSettings = loaded.MonitorSettings;
    const double scale = Placed.drawScale;
    Placed = core::monitors::Place(loaded.BarGeometry(), MonitorList, MonitorSettings);
    const core::control::Effects carried = Controller.Reloaded(Placed.geometry);
    Bounds(loaded.Left(), Controller.State().top, loaded.Width(), loaded.Height());
    Apply(carried);
    const bool alpha = BarPixels.AlphaSkin();
    if (alpha && Placed.drawScale == 1) {
        TakeAlphaPicture(loaded);
    } else if (!alpha && Alpha()) {
        DropAlphaPicture();
        Trans::MakeTransparent(hWnd());
    }
    // At a scale the pictures are composed again: the loaded ones are at 1.
    if (scale != 1 || Placed.drawScale != 1) ShowAtScale();
    for (int i = 0; i < core::buttons::kCount; ++i) Button(i).box.Visible(!alpha && !Scaled);
}

void frmMain::Form_DisplayChange() {
    MonitorList = Monitors::List();
    const core::monitors::Placement placed = PlaceBar();
    if (placed == Placed) return;  // another monitor changed
    const double scale = Placed.drawScale;
    Placed = placed;
    // As a load does: the slide carries over to where the bar is now.
    const core::control::Effects carried = Controller.Reloaded(Placed.geometry);
    Place();
    Apply(carried);
    if (scale != Placed.drawScale) ShowAtScale();
}

void frmMain::ShowAtScale() {
    const double scale = Placed.drawScale;
    const bool alpha = BarPixels.AlphaSkin();
    Scaled.reset();
    if (scale != 1 && BarPixels.background) {
        const RECT placed = Placement();
        Scaled.emplace(BarPixels, scale, placed.right - placed.left, placed.bottom - placed.top);
    }
    if (alpha) {
        ShowAlphaSkin();
        return;
    }
    if (Scaled)
        ShowComposed(Controller.Held());
    else if (BarPixels.background)
        Picture(forms::Picture::FromPixels(*BarPixels.background, BarPixels.backgroundFile));
    for (int i = 0; i < core::buttons::kCount; ++i) Button(i).box.Visible(!Scaled);
}

void frmMain::TakeSkin(core::startup::Host& host, const core::startup::Screen& screen,
                       const std::string& settingsFile, core::startup::Skin& skin) {
    // The handle height from skin.ini, then back to settings.ini for the margin; the hidden position.
    core::startup::Finish(host, screen, settingsFile, skin);
    HandleHeight = *skin.handle;
    Padding = *skin.padding;
    HiddenTop = *skin.hiddenTop;
    MonitorSettings = skin.monitors;
    if (BarPixels.AlphaSkin()) {
        core::startup::Place(skin, screen, BarPixels);
        ShowAlphaSkin();
    } else if (MonitorSettings.scale == 1.0) {
        BarPixels = {};  // drawn by the controls alone, always at 1
    } else {
        core::startup::Place(skin, screen, BarPixels);
    }
}

bool frmMain::ButtonHeld() const noexcept { return Controller.Captured() >= 0; }

LRESULT frmMain::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDBLCLK:
            if (PressOfImage(lParam)) break;  // a quick second press on a button is a press
            Form_DblClick();
            return 0;
        case WM_TIMER:
            switch (wParam) {
                case kPosTimerId:
                    PosTimer_Timer();
                    return 0;
                case kSlideDownId:
                    SlideDown_Timer();
                    return 0;
                case kSlideUpId:
                    SlideUp_Timer();
                    return 0;
                case kDwellId:
                    Dwell_Timer();
                    return 0;
                default:
                    break;
            }
            break;
        case WM_DISPLAYCHANGE:
        case WM_DPICHANGED:  // its rectangle is the system's guess; the core places the bar
            Form_DisplayChange();
            return 0;
        default:
            break;
    }
    return Form::HandleMessage(message, wParam, lParam);
}

void frmMain::Form_DblClick() { Apply(Controller.DoubleClicked()); }

void frmMain::ShowAlphaSkin() {
    // The containers stay for their sizes and places, out of the mouse's way.
    for (int i = 0; i < core::buttons::kCount; ++i) Button(i).box.Visible(false);
    const core::composer::Pixels& background = *BarPixels.background;
    const int held = Started ? Controller.Held() : -1;
    if (Scaled)
        AlphaPicture(Scaled->Width(), Scaled->Height());
    else
        AlphaPicture(background.width, background.height);
    ShowComposed(held);
}

void frmMain::ShowComposed(int held) {
    if (Alpha()) {
        const std::vector<std::uint32_t> pixels = Scaled
                                                      ? Scaled->ComposePremultiplied(held)
                                                      : core::composer::ComposePremultiplied(BarPixels, held);
        std::copy(pixels.begin(), pixels.end(), AlphaPixels());
        UpdateAlpha();
    } else {
        // A colour-key skin at a scale is one picture the window draws itself, its buttons found in it.
        Picture(forms::Picture::FromPixels(Scaled->Compose(held), BarPixels.backgroundFile));
    }
}

void frmMain::ShowButton(int index, int held) {
    if (!Alpha() || Scaled) return;
    const int width = BarPixels.background->width;
    const core::composer::Rect box = core::composer::Intersection(
        BarPixels.buttons[index].box, {0, 0, width, BarPixels.background->height});
    std::uint32_t* out = AlphaPixels();
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            out[static_cast<std::size_t>(y) * width + x] =
                core::composer::PremultipliedAt(BarPixels, held, x, y);
    UpdateAlpha();
}

forms::Image* frmMain::ImageAt(POINT at) noexcept {
    if (Scaled) {
        const int index = Scaled->ButtonAt(at.x, at.y);
        return index < 0 ? nullptr : &Button(index).pic;
    }
    if (!Alpha()) return Form::ImageAt(at);
    const int index = core::composer::ButtonAt(BarPixels, at.x, at.y);
    return index < 0 ? nullptr : &Button(index).pic;
}

core::autohide::Geometry frmMain::BarGeometry() const noexcept {
    return {Left(),
            Width(),
            Height(),
            Padding,
            HiddenTop,
            forms::Screen::TwipsPerPixelX(),
            forms::Screen::TwipsPerPixelY()};
}

core::monitors::Placement frmMain::PlaceBar() const {
    return core::monitors::Place(BarGeometry(), MonitorList, MonitorSettings);
}

RECT frmMain::Placement() const noexcept {
    if (!Started) return Pixels();
    using core::twips::ToPixels;
    const core::autohide::Geometry& g = Controller.Bar();
    const int left = g.originX + ToPixels(g.left, g.twipsPerPixelX);
    const int top = g.originY + ToPixels(Top(), g.twipsPerPixelY);
    return {left, top, left + ToPixels(g.width, g.twipsPerPixelX),
            top + ToPixels(g.height, g.twipsPerPixelY)};
}

core::autohide::State frmMain::SlideState() const noexcept { return Controller.State(); }

void frmMain::Apply(const core::control::Effects& effects) {
    // Back into the topmost band before it shows.
    if (effects.raise) MakeAlwaysOnTop::SetAlwaysOnTop(hWnd());
    const core::autohide::State& state = Controller.State();
    if (state.top != Top()) Top(state.top);
    SlideDown.Enabled(state.slideDown);
    SlideUp.Enabled(state.slideUp);
    if (effects.stopWaiting || effects.wait) Dwell.Enabled(false);
    if (effects.wait) {
        Dwell.Interval(static_cast<UINT>(Controller.Bar().dwellMs));
        Dwell.Enabled(true);
    }
    // A colour-key skin's frames are switched before the send (only their paint comes after it); an
    // alpha skin's are composed after it, since composing must not stand between the release and
    // the command.
    if (effects.redraw) ShowFrames(effects.before, effects.held);
    if (effects.send >= 0) {
        if (!Winamp) Winamp = std::make_unique<cls_Winamp>();
        Winamp->Execute(WinampCommand::Of(core::buttons::kButtons[effects.send].command));
    }
    if (effects.redraw) ComposeFrames(effects.before, effects.held);
    // The rest is done here otherwise: the player is a window message away, with nothing to
    // connect; the forms runtime captures the mouse; PosTimer looks at the pointer every tick; and
    // the working set is trimmed once, as the bar starts.
    if (effects.end) Unload();
}

// Runs every tick all day: one pointer read, and nothing else unless the bar has to move.
void frmMain::PosTimer_Timer() {
    POINT pointer{0, 0};  // an unreadable pointer counts as (0, 0)
    GetCursorPos(&pointer);
    Apply(Controller.Poll(pointer.x, pointer.y));
}

void frmMain::SlideDown_Timer() { Apply(Controller.SlideTick(true)); }

void frmMain::SlideUp_Timer() { Apply(Controller.SlideTick(false)); }

void frmMain::Dwell_Timer() {
    Dwell.Enabled(false);  // once
    Apply(Controller.Waited());
}

void frmMain::ShowFrames(int before, int held) {
    for (const int index : {before, held}) {
        if (index < 0) continue;
        forms::Image& pic = Button(index).pic;
        pic.Left(index == held ? core::layout::PressedLeft(pic.Width())
                               : 0);  // the pressed frame is on the right
    }
}

void frmMain::ComposeFrames(int before, int held) {
    if (Scaled) {
        // The whole picture at once: at a scale its boxes round out over their neighbours' pixels.
        ShowComposed(held);
        return;
    }
    for (const int index : {before, held})
        if (index >= 0) ShowButton(index, held);
}

// Any mouse button, with any shift keys, presses a button; the command goes on release.
void frmMain::Image_MouseDown(forms::Image& image, int button, int, float, float) {
    // The system tells the double-click that ends the bar (WM_LBUTTONDBLCLK): no place or time here.
    Apply(Controller.Press(XButton(button), IndexOf(image)));
}

void frmMain::Image_MouseUp(forms::Image&, int button, int, float, float) {
    Apply(Controller.Release(XButton(button)));
}

void frmMain::Image_CaptureLost(forms::Image&) { Apply(Controller.CaptureLost()); }

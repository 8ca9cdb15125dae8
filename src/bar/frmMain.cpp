#include "frmMain.h"

#include "../forms/RuntimeError.h"
#include "../startup/IniNumbers.h"
#include "../startup/ReadWrite.h"
#include "../core/Layout.h"
#include "MakeAlwaysOnTop.h"
#include "Slim.h"

namespace {
constexpr UINT_PTR kSlideDownId = 1;
constexpr UINT_PTR kPosTimerId = 2;
constexpr UINT_PTR kSlideUpId = 3;
constexpr UINT kTimerIntervalMs = 2;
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
      SlideUp(*this, kSlideUpId, kTimerIntervalMs) {}

frmMain::~frmMain() { Destroy(); }

void frmMain::Form_Start() {
    Slim::TrimWorkingSet(hWnd());
    // skin.ini is still the current file: the handle height belongs to the skin.
    HandleHeight = IniNumbers::ReadTwips16("ops", "handle", forms::Screen::TwipsPerPixelY());
    ReadWrite::SetIniFile("settings.ini");
    // The horizontal factor, although the margin applies on all four sides.
    Padding = IniNumbers::ReadMargin16("gen", "padding", forms::Screen::TwipsPerPixelX());
    const auto hiddenTop = Layout::HiddenTop(HandleHeight, Height());
    if (!hiddenTop) throw forms::RuntimeError(Layout::HiddenTopOverflow(HandleHeight, Height()));
    HiddenTop = *hiddenTop;
    Top(0);
    MakeAlwaysOnTop::SetAlwaysOnTop(hWnd());
    // Polling begins only now, so no tick ever sees the bar half set up.
    PosTimer.Enabled(true);
}

LRESULT frmMain::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDBLCLK:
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
                default:
                    break;
            }
            break;
        default:
            break;
    }
    return Form::HandleMessage(message, wParam, lParam);
}

void frmMain::Form_DblClick() { Unload(); }

AutoHide::Geometry frmMain::BarGeometry() const noexcept {
    return {Left(),
            Width(),
            Height(),
            Padding,
            HiddenTop,
            forms::Screen::TwipsPerPixelX(),
            forms::Screen::TwipsPerPixelY()};
}

AutoHide::State frmMain::SlideState() const noexcept {
    return {Top(), Hidden, SlideDown.Enabled(), SlideUp.Enabled()};
}

void frmMain::Apply(const AutoHide::State& state) noexcept {
    if (state.top != Top()) Top(state.top);
    Hidden = state.hidden;
    SlideDown.Enabled(state.slideDown);
    SlideUp.Enabled(state.slideUp);
}

// Runs every tick all day: one pointer read, and nothing else unless the bar has to move.
void frmMain::PosTimer_Timer() {
    POINT pointer{0, 0};  // an unreadable pointer counts as (0, 0)
    GetCursorPos(&pointer);
    switch (AutoHide::Poll(BarGeometry(), SlideState(), pointer.x, pointer.y)) {
        case AutoHide::PollAction::SlideDown:
            MakeAlwaysOnTop::SetAlwaysOnTop(hWnd());  // back into the topmost band before it shows
            SlideDown.Enabled(true);
            break;
        case AutoHide::PollAction::SlideUp:
            SlideUp.Enabled(true);
            break;
        case AutoHide::PollAction::Nothing:
            break;
    }
}

void frmMain::SlideDown_Timer() { Apply(AutoHide::SlideDownTick(BarGeometry(), SlideState())); }

void frmMain::SlideUp_Timer() { Apply(AutoHide::SlideUpTick(BarGeometry(), SlideState())); }

// Any mouse button, with any shift keys, presses a button; the command goes on release.
void frmMain::Image_MouseDown(forms::Image& image, int, int, float, float) {
    image.Left(Layout::PressedLeft(image.Width()));  // the pressed frame, on the right
}

void frmMain::Image_MouseUp(forms::Image& image, int, int, float, float) {
    image.Left(0);  // the normal frame is back before the command is sent
    if (!Winamp) Winamp = std::make_unique<cls_Winamp>();
    Winamp->Execute(CommandOf(image));
}

std::int32_t frmMain::CommandOf(const forms::Image& image) const noexcept {
    if (&image == &PrevPic) return WinampCommand::kPrevious;
    if (&image == &PausePic) return WinampCommand::kPause;
    if (&image == &StopPic) return WinampCommand::kStop;
    if (&image == &PlayPic) return WinampCommand::kPlay;
    return WinampCommand::kNext;
}

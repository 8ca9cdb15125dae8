#include "gen_brivel.h"

#include <string>

#include "../core/Layout.h"
#include "../bar/Trans.h"
#include "IniNumbers.h"
#include "ReadWrite.h"

namespace gen_brivel {

namespace {

struct Button {
    forms::PictureBox& box;
    forms::Image& pic;
    const char* bitmap;
    const char* keyX;
    const char* keyY;
};

}  // namespace

void Main(Program& program) {
    using forms::Picture;
    using forms::Screen::TwipsPerPixelX;
    using forms::Screen::TwipsPerPixelY;

    forms::App::TaskVisible(false);
    std::string AppDir = forms::App::Path();
    if (AppDir.empty() || AppDir.back() != '\\') AppDir += '\\';
    ReadWrite::SetIniFile("settings.ini");
    // The skin name is used as it is read.
    const std::string SkinDir = AppDir + "skins\\" + ReadWrite::ReadIni("gen", "skin") + "\\";

    program.Form = std::make_unique<frmMain>();
    frmMain& form = *program.Form;
    Trans::MakeTransparent(form.hWnd());
    form.Picture(Picture::Load(SkinDir + "bg.bmp"));
    form.Testbox.Picture(Picture::Load(SkinDir + "bg.bmp"));
    form.Width(form.Testbox.Width());
    form.Height(form.Testbox.Height());

    const Button buttons[] = {
        {form.Prev, form.PrevPic, "prev.bmp", "prevX", "prevY"},
        {form.Pause, form.PausePic, "pause.bmp", "pauseX", "pauseY"},
        {form.Stop, form.StopPic, "stop.bmp", "stopX", "stopY"},
        {form.Play, form.PlayPic, "play.bmp", "playX", "playY"},
        {form.Next, form.NextPic, "next.bmp", "nextX", "nextY"},
    };
    for (const Button& b : buttons) b.pic.Picture(Picture::Load(SkinDir + b.bitmap));
    // One frame of the two-frame strip shows: the normal one, on the left.
    for (const Button& b : buttons) b.box.Width(Layout::FrameWidth(b.pic.Width()));
    for (const Button& b : buttons) b.box.Height(b.pic.Height());

    form.Left(IniNumbers::ReadTwips("pos", "x", TwipsPerPixelX()));

    ReadWrite::SetIniPath(SkinDir + "skin.ini");
    for (const Button& b : buttons) b.box.Left(IniNumbers::ReadTwips("pos", b.keyX, TwipsPerPixelX()));
    for (const Button& b : buttons) b.box.Top(IniNumbers::ReadTwips("pos", b.keyY, TwipsPerPixelY()));

    form.Form_Start();
    form.Show();
}

}  // namespace gen_brivel

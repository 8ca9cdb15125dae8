#include "win/gen_brivel.h"

#include <string>

#include "core/Layout.h"
#include "core/PictureFile.h"
#include "core/Startup.h"
#include "forms/PngDecode_win.h"
#include "forms/RuntimeError.h"
#include "win/ReadWrite.h"
#include "win/Trans.h"

namespace gen_brivel {

namespace {

// The core's start-up, on the forms layer: INI values through ReadWrite (so that the current INI
// file follows the order of the reads), pictures loaded into the bar's own controls, and every
// failure thrown, so that nothing of this bar is left. The skin's folder goes to the watch, when
// there is one, before anything is read from it.
class Host final : public core::startup::Host {
public:
    Host(frmMain& form, std::string appDir, forms::SkinWatch* watch)
        : core::startup::Host(&forms::CDbl), form_(form), appDir_(std::move(appDir)), watch_(watch) {}

    std::string ReadIni(const std::string& file, const char* section, const char* key) override {
        ReadWrite::SetIniPath(file);
        return ReadWrite::ReadIni(section, key);
    }
    std::string SkinFolder(const std::string& name) override {
        std::string folder = appDir_ + "skins\\" + name + "\\";
        if (watch_) watch_->Skin(folder);
        return folder;
    }
    std::optional<core::startup::Size> LoadPicture(int part, const std::string& path) override {
        using forms::Picture;
        core::composer::Pixels pixels = forms::LoadPixels(path);
        // The background says which kind of skin this is: an alpha skin's pixels stay with the bar
        // alone, which composes them; a colour-key skin's go into the controls too.
        const bool alpha =
            part == core::startup::kBackground ? pixels.HasAlpha() : form_.BarPixels.AlphaSkin();
        if (part == core::startup::kBackground) {
            if (!alpha) form_.Picture(Picture::FromPixels(pixels, path));
            // Testbox measures the background: the bar has exactly its size.
            Into(form_.Testbox, pixels, path);
        } else {
            Into(form_.Button(part).pic, pixels, path);
        }
        const core::startup::Size size{pixels.width, pixels.height};
        // Kept for the bar to compose at a scale; a colour-key bar fixed at 1 lets them go.
        if (part == core::startup::kBackground)
            form_.BarPixels.background = std::move(pixels);
        else
            form_.BarPixels.buttons[part].strip = std::move(pixels);
        return size;
    }
    // A @2x picture stays with the bar, whichever kind of skin it is: the bar draws it at its scale.
    std::optional<core::startup::Size> LoadTwice(int part, const std::string& path) override {
        core::picture::Loaded loaded = core::picture::Load(path, &forms::ReadFile, &forms::DecodePng);
        if (loaded.missing) return std::nullopt;
        if (!loaded.pixels) throw forms::RuntimeError(loaded.report);
        const core::startup::Size size{loaded.pixels->width, loaded.pixels->height};
        core::composer::Bar& bar = form_.BarPixels;
        (part == core::startup::kBackground ? bar.backgroundTwice : bar.buttons[part].stripTwice) =
            std::move(loaded.pixels);
        return size;
    }
    [[noreturn]] void Error(const core::startup::Failure& failure) override {
        throw forms::RuntimeError(failure.report);
    }

private:
    static void Into(forms::Image& image, const core::composer::Pixels& pixels, const std::string& path) {
        image.Picture(forms::Picture::FromPixels(pixels, path));
    }

    frmMain& form_;
    std::string appDir_;
    forms::SkinWatch* watch_;
};

// A new bar, loaded and laid out, hidden: the whole of start-up but the showing, or what of it a
// bar loaded again to be taken over needs. `skinFolder` is where its skin came from.
std::unique_ptr<frmMain> Load(const Program& program, bool again, std::string& skinFolder) {
    using forms::Screen::TwipsPerPixelX;
    using forms::Screen::TwipsPerPixelY;

    auto made = std::make_unique<frmMain>();
    frmMain& form = *made;
    Trans::MakeTransparent(form.hWnd());

    // settings.ini names the skin; its bitmaps go into the window and the images as they load; then
    // the bar's left edge, and from skin.ini the buttons' places.
    // COM and the imaging component, when a picture is a PNG, for this load alone.
    forms::PngSession pngSession;
    Host host(form, program.AppDir, program.Watch.get());
    const core::startup::Screen screen{TwipsPerPixelX(), TwipsPerPixelY()};
    core::startup::Skin skin = core::startup::LoadSkin(host, screen, program.Settings);
    skinFolder = skin.folder;

    form.Width(skin.background.width);
    form.Height(skin.background.height);
    // One frame of the two-frame strip shows: the normal one, on the left.
    for (int i = 0; i < core::buttons::kCount; ++i)
        form.Button(i).box.Width(core::layout::FrameWidth(skin.buttons[i].strip.width));
    for (int i = 0; i < core::buttons::kCount; ++i) form.Button(i).box.Height(skin.buttons[i].strip.height);
    form.Left(*skin.left);
    for (int i = 0; i < core::buttons::kCount; ++i) form.Button(i).box.Left(*skin.buttons[i].left);
    for (int i = 0; i < core::buttons::kCount; ++i) form.Button(i).box.Top(*skin.buttons[i].top);

    if (again)
        form.TakeSkin(host, screen, program.Settings, skin);
    else
        form.Form_Start(host, screen, program.Settings, skin);
    return made;
}

}  // namespace

void Main(Program& program) {
    forms::App::TaskVisible(false);
    std::string AppDir = forms::App::Path();
    if (AppDir.empty() || AppDir.back() != '\\') AppDir += '\\';
    ReadWrite::SetIniFile("settings.ini");
    program.AppDir = AppDir;
    program.Settings = ReadWrite::IniFile;

    std::string skinFolder;
    program.Form = Load(program, false, skinFolder);
    // Before the bar shows: a file saved once it shows is seen.
    program.Watch = std::make_unique<forms::SkinWatch>(AppDir, [&program] { Reload(program); });
    program.Watch->Skin(skinFolder);
    program.Form->Show();
}

void Reload(Program& program) {
    frmMain& form = *program.Form;
    if (!form.hWnd()) return;  // the bar has ended: the program is about to
    // A press ends with the pictures it began with, and its release sends the command.
    if (form.ButtonHeld()) {
        program.Watch->Later();
        return;
    }
    std::unique_ptr<frmMain> loaded;
    try {
        std::string skinFolder;
        loaded = Load(program, true, skinFolder);
    } catch (const forms::RuntimeError& error) {
        // The one failure the bar lives through: the skin it shows is whole, and stays.
        program.Report.Show(error.what());
        return;
    }
    form.Form_Reload(*loaded);
    program.Report.Close();  // what it said no longer holds
}

}  // namespace gen_brivel

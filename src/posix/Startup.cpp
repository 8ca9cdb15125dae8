#include "posix/Startup.h"

#include <map>

#include "posix/Fatal.h"
#include "posix/Files.h"
#include "posix/IniFile.h"

namespace linuxbar {

namespace {

class Host final : public startup::Host {
public:
    Host(const places::Paths& paths, const places::Exists& exists, composer::Bar& bar)
        : startup::Host(&linuxbar::ToNumber), paths_(paths), exists_(exists), bar_(bar) {}

    const IniFile& File(const std::string& path) {
        auto found = files_.find(path);
        if (found == files_.end()) found = files_.emplace(path, IniFile(path)).first;
        return found->second;
    }

    std::string ReadIni(const std::string& file, const char* section, const char* key) override {
        return File(file).Read(section, key);
    }
    std::string SkinFolder(const std::string& name) override {
        std::string folder = places::SkinFolder(paths_, name, exists_);
        if (folder.empty() || folder.back() != '/') folder += '/';
        return folder;
    }
    std::optional<startup::Size> LoadPicture(int part, const std::string& path) override {
        picture::Loaded loaded = picture::Load(path, &posixfs::ReadFile);
        if (!loaded.pixels) throw Fatal(loaded.report);
        const startup::Size size{loaded.pixels->width, loaded.pixels->height};
        if (part == startup::kBackground) {
            bar_.backgroundFile = path;
            bar_.background = std::move(loaded.pixels);
        } else {
            bar_.buttons[part].file = path;
            bar_.buttons[part].strip = std::move(loaded.pixels);
        }
        return size;
    }
    [[noreturn]] void Error(const startup::Failure& failure) override { throw Fatal(failure.report); }

private:
    const places::Paths& paths_;
    const places::Exists& exists_;
    composer::Bar& bar_;
    std::map<std::string, IniFile> files_;
};

}  // namespace

Setup Start(const startup::Screen& screen, const places::Environment& environment,
            const places::Exists& exists) {
    Setup setup;
    const places::Paths paths = places::Find(environment, exists);
    Host host(paths, exists, setup.skin);
    startup::Skin skin = startup::LoadSkin(host, screen, paths.settings);
    startup::Finish(host, screen, paths.settings, skin);
    startup::Place(skin, screen, setup.skin);
    setup.geometry = {*skin.left,    skin.background.width, skin.background.height, *skin.padding,
                      *skin.hiddenTop, screen.x,              screen.y};
    setup.player = host.File(paths.settings).Find("mpris", "player").value_or("");
    return setup;
}

}  // namespace linuxbar

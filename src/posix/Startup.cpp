#include "posix/Startup.h"

#include <unistd.h>

#include <cstdlib>
#include <map>

#include "posix/Fatal.h"
#include "posix/Files.h"
#include "posix/IniFile.h"
#include "posix/PngDecode.h"

namespace posix {

namespace {

class Host final : public core::startup::Host {
public:
    Host(const core::places::Paths& paths, const core::places::Exists& exists, core::composer::Bar& bar,
         Sources& sources)
        : core::startup::Host(&posix::ToNumber),
          paths_(paths),
          exists_(exists),
          bar_(bar),
          sources_(sources) {}

    const IniFile& File(const std::string& path) {
        auto found = files_.find(path);
        if (found == files_.end()) found = files_.emplace(path, IniFile(path)).first;
        return found->second;
    }

    std::string ReadIni(const std::string& file, const char* section, const char* key) override {
        return File(file).Read(section, key);
    }
    std::string SkinFolder(const std::string& name) override {
        std::string folder = core::places::SkinFolder(paths_, name, exists_);
        if (folder.empty() || folder.back() != '/') folder += '/';
        sources_.skinFolder = folder;
        return folder;
    }
    std::optional<core::startup::Size> LoadPicture(int part, const std::string& path) override {
        core::picture::Loaded loaded = core::picture::Load(path, &posix::ReadFile, &posix::DecodePng);
        if (!loaded.pixels) throw Fatal(loaded.report);
        const core::startup::Size size{loaded.pixels->width, loaded.pixels->height};
        if (part == core::startup::kBackground) {
            bar_.backgroundFile = loaded.file;
            bar_.background = std::move(loaded.pixels);
        } else {
            bar_.buttons[part].file = loaded.file;
            bar_.buttons[part].strip = std::move(loaded.pixels);
        }
        return size;
    }
    std::optional<core::startup::Size> LoadTwice(int part, const std::string& path) override {
        core::picture::Loaded loaded = core::picture::Load(path, &posix::ReadFile, &posix::DecodePng);
        if (loaded.missing) return std::nullopt;
        if (!loaded.pixels) throw Fatal(loaded.report);
        const core::startup::Size size{loaded.pixels->width, loaded.pixels->height};
        (part == core::startup::kBackground ? bar_.backgroundTwice : bar_.buttons[part].stripTwice) =
            std::move(loaded.pixels);
        return size;
    }
    [[noreturn]] void Error(const core::startup::Failure& failure) override { throw Fatal(failure.report); }

private:
    const core::places::Paths& paths_;
    const core::places::Exists& exists_;
    core::composer::Bar& bar_;
    Sources& sources_;
    std::map<std::string, IniFile> files_;
};

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string ProgramFolder() {
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0) return ".";
    path.resize(static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

core::places::Environment ThisProgram() {
    core::places::Environment environment;
    environment.configHome = Env("XDG_CONFIG_HOME");
    environment.home = Env("HOME");
    environment.programFolder = ProgramFolder();
    environment.configDirs = Env("XDG_CONFIG_DIRS");
    environment.dataHome = Env("XDG_DATA_HOME");
    environment.dataDirs = Env("XDG_DATA_DIRS");
    environment.installedData = BRIVEL_INSTALLED_DATA;
    return environment;
}

Setup Start(const core::startup::Screen& screen, const core::places::Environment& environment,
            const core::places::Exists& exists, Sources* read) {
    Setup setup;
    Sources& sources = read ? *read : setup.sources;
    const core::places::Paths paths = core::places::Find(environment, exists);
    const std::string settingsFolder = FolderOf(paths.settings);
    sources = {paths.settingsFound || exists(settingsFolder) ? settingsFolder : std::string(), {}};
    Host host(paths, exists, setup.skin, sources);
    core::startup::Skin skin = core::startup::LoadSkin(host, screen, paths.settings);
    core::startup::Finish(host, screen, paths.settings, skin);
    core::startup::Place(skin, screen, setup.skin);
    setup.geometry = {*skin.left,    skin.background.width, skin.background.height,
                      *skin.padding, *skin.hiddenTop,       screen.x,
                      screen.y};
    setup.monitors = skin.monitors;
    setup.player = host.File(paths.settings).Find("mpris", "player").value_or("");
    if (read) setup.sources = *read;
    return setup;
}

}  // namespace posix

#include "skin/SkinLoad.h"

#include <algorithm>

namespace SkinLoad {

namespace {

using SkinRules::Issue;
using SkinRules::Severity;

// The core's start-up on the bar's own picture loader and INI reading, with every failure kept as
// an error line; the pictures' pixels go into the bar to judge.
class Host final : public startup::Host {
public:
    Host(Platform& platform, SkinRules::Bar& bar, std::vector<Issue>& errors, std::vector<Issue>& warnings)
        : startup::Host(platform.ToNumber()),
          platform_(platform),
          bar_(bar),
          errors_(errors),
          warnings_(warnings) {}

    std::string ReadIni(const std::string& file, const char* section, const char* key) override {
        return platform_.ReadIni(file, section, key);
    }
    std::string SkinFolder(const std::string& name) override { return name; }  // the tool names it
    std::optional<startup::Size> LoadPicture(int part, const std::string& path) override {
        (part == startup::kBackground ? bar_.backgroundFile : bar_.buttons[part].file) = path;
        // The core's pixels from the bar's own reader: what the bar draws, by construction.
        picture::Loaded loaded = picture::Load(path, platform_.Reader());
        if (!loaded.pixels) {
            errors_.push_back({Severity::Error, loaded.report});
            return std::nullopt;
        }
        for (const std::string& damage : loaded.damage)
            warnings_.push_back({Severity::Warning, path + ": " + damage});
        const startup::Size size{loaded.pixels->width, loaded.pixels->height};
        (part == startup::kBackground ? bar_.background : bar_.buttons[part].strip) =
            std::move(*loaded.pixels);
        return size;
    }
    void Error(const startup::Failure& failure) override {
        errors_.push_back({Severity::Error, failure.aboutFile.empty()
                                                ? failure.report
                                                : failure.aboutFile + ": " + failure.report});
    }

private:
    Platform& platform_;
    SkinRules::Bar& bar_;
    std::vector<Issue>& errors_;
    std::vector<Issue>& warnings_;
};

}  // namespace

bool Result::HasErrors() const noexcept {
    return std::any_of(issues.begin(), issues.end(),
                       [](const Issue& i) { return i.severity == Severity::Error; });
}

Result Load(Platform& platform, const std::string& given) {
    Result result;
    const std::string folder = platform.FullFolder(given);
    const std::string folderName = folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
    const Platform::Kind kind = platform.KindOf(folderName);
    if (kind != Platform::Kind::Folder) {
        const char* what = kind == Platform::Kind::Missing ? ": no such folder" : ": not a folder";
        result.issues.push_back({Severity::Error, folderName + what});
        return result;
    }

    const startup::Screen screen = platform.Screen();
    SkinRules::Bar& bar = result.bar;
    bar.buttonFace = platform.ButtonFace();
    std::vector<Issue> errors;
    std::vector<Issue> warnings;

    // The bar's start-up, without settings.ini: the background, the five strips, the positions, the
    // handle.
    Host host(platform, bar, errors, warnings);
    startup::Skin skin = startup::LoadSkin(host, screen, "", folder);
    startup::Finish(host, screen, "", skin);
    startup::Place(skin, screen, bar);
    const std::string& ini = skin.iniFile;
    std::vector<Issue> handleWarnings;
    if (skin.handle && skin.hiddenTop)
        handleWarnings = SkinRules::JudgeHandle(ini, skin.handleText, *skin.handle, *skin.hiddenTop,
                                                bar.background->height);

    if (platform.KindOf(ini) == Platform::Kind::Missing) {
        warnings.push_back(
            {Severity::Warning, ini + ": no such file, so every key reads 1: each button sits at "
                                      "(1, 1) and the handle is 1 pixel"});
    } else {
        const auto keys = SkinRules::JudgeKeys(ini, platform.SectionsOf(ini));
        warnings.insert(warnings.end(), keys.begin(), keys.end());
    }
    const auto pictures = SkinRules::JudgePictures(bar, ini);
    warnings.insert(warnings.end(), pictures.begin(), pictures.end());
    warnings.insert(warnings.end(), handleWarnings.begin(), handleWarnings.end());

    // What kind of skin this is comes first: it decides how the rest is drawn and judged.
    if (auto kindLine = SkinRules::KindOf(bar, folderName)) result.issues.push_back(std::move(*kindLine));
    result.issues.insert(result.issues.end(), errors.begin(), errors.end());
    result.issues.insert(result.issues.end(), warnings.begin(), warnings.end());
    return result;
}

}  // namespace SkinLoad

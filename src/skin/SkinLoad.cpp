#include "skin/SkinLoad.h"

#include <algorithm>

namespace skin::load {

namespace {

using skin::rules::Issue;
using skin::rules::Severity;

// The text of a value after a number, from a ';' or '#' on: what an author meant as a comment,
// which the bar reads as part of the value. "" when the value is no number followed by one.
std::string InlineComment(const std::string& text, core::ininumbers::Converter toNumber) {
    const auto mark = text.find_first_of(";#");
    if (mark == std::string::npos || mark == 0) return "";
    if (toNumber(text.substr(0, mark)).status != core::numbers::Conversion::Ok) return "";
    const auto end = text.find_last_not_of(" \t");
    return text.substr(mark, end + 1 - mark);
}

// The core's start-up on the bar's own picture loader and INI reading, with every failure kept as
// an error line; the pictures' pixels go into the bar to judge.
class Host final : public core::startup::Host {
public:
    Host(Platform& platform, skin::rules::Bar& bar, skin::rules::Files& files, std::vector<Issue>& errors,
         std::vector<Issue>& warnings)
        : core::startup::Host(platform.ToNumber()),
          platform_(platform),
          bar_(bar),
          files_(files),
          errors_(errors),
          warnings_(warnings) {}

    std::string ReadIni(const std::string& file, const char* section, const char* key) override {
        lastRead_ = platform_.ReadIni(file, section, key);
        return lastRead_;
    }
    std::string SkinFolder(const std::string& name) override { return name; }  // the tool names it
    std::optional<core::startup::Size> LoadPicture(int part, const std::string& path) override {
        const bool bg = part == core::startup::kBackground;
        std::string& file = bg ? bar_.backgroundFile : bar_.buttons[part].file;
        return Take(path, bg ? bar_.background : bar_.buttons[part].strip,
                    bg ? files_.background : files_.strips[part], false, &file);
    }
    std::optional<core::startup::Size> LoadTwice(int part, const std::string& path) override {
        const bool bg = part == core::startup::kBackground;
        return Take(path, bg ? bar_.backgroundTwice : bar_.buttons[part].stripTwice,
                    bg ? files_.backgroundTwice : files_.stripsTwice[part], true);
    }
    void Error(const core::startup::Failure& failure) override {
        if (!failure.aboutFile.empty()) {
            errors_.push_back({Severity::Error, failure.aboutFile + ": " + failure.report});
            return;
        }
        // The start-up checks each number as soon as it has read it: the report is about the last
        // value read. The bar's words stay whole; the hint follows them.
        std::string text = failure.report;
        const std::string comment = InlineComment(lastRead_, ToNumber());
        if (!comment.empty())
            text += " Comments go on a line of their own: the bar reads \"" + comment +
                    "\" as part of the value.";
        errors_.push_back({Severity::Error, std::move(text)});
    }

private:
    // The core's pixels from the bar's own reader (what the bar draws, by construction) into `to`;
    // nothing for a picture that failed, or for an optional one that is not there.
    // `file` gets the file read (the PNG beside a BMP that is not there).
    std::optional<core::startup::Size> Take(const std::string& path,
                                            std::optional<core::composer::Pixels>& to,
                                            skin::rules::FileFacts& facts, bool optional,
                                            std::string* file = nullptr) {
        core::picture::Loaded loaded = core::picture::Load(path, platform_.Reader(), platform_.DecodePng());
        if (file) *file = loaded.file;
        if (optional && loaded.missing) return std::nullopt;
        if (!loaded.pixels) {
            errors_.push_back({Severity::Error, loaded.report});
            return std::nullopt;
        }
        facts.file = loaded.file;
        facts.unusedAlpha = loaded.unusedAlpha;
        // The bars read the BMP where both are there, with or without a PNG decoder.
        const std::string png = loaded.png ? "" : core::picture::PngBeside(loaded.file);
        if (!png.empty() && platform_.KindOf(png) == Platform::Kind::File) facts.unreadPng = png;
        for (const std::string& damage : core::picture::DamageNotes(loaded))
            warnings_.push_back({Severity::Warning, loaded.file + ": " + damage});
        const core::startup::Size size{loaded.pixels->width, loaded.pixels->height};
        to = std::move(*loaded.pixels);
        return size;
    }

    Platform& platform_;
    skin::rules::Bar& bar_;
    skin::rules::Files& files_;
    std::vector<Issue>& errors_;
    std::vector<Issue>& warnings_;
    std::string lastRead_;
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
    const core::startup::Screen screen = platform.Screen();
    skin::rules::Bar& bar = result.bar;
    bar.buttonFace = platform.ButtonFace();
    std::vector<Issue> errors;
    std::vector<Issue> warnings;

    // The bar's start-up, without settings.ini: the background, the five strips, the positions, the
    // handle.
    Host host(platform, bar, result.files, errors, warnings);
    core::startup::Skin skin = core::startup::LoadSkin(host, screen, "", folder);
    core::startup::Finish(host, screen, "", skin);
    result.iniFile = skin.iniFile;
    if (platform.KindOf(folderName) != Platform::Kind::Folder && !errors.empty()) {
        // Nothing there to judge: what the bar stops with, its first report, is all there is to say.
        result.issues.push_back(errors.front());
        return result;
    }
    core::startup::Place(skin, screen, bar);
    const std::string& ini = skin.iniFile;
    std::vector<Issue> handleWarnings;
    if (skin.handle && skin.hiddenTop)
        handleWarnings = skin::rules::JudgeHandle(ini, skin.handleText, *skin.handle, *skin.hiddenTop,
                                                  bar.background->height);

    // Buttons a missing key puts at 1: told once, by the key.
    skin::rules::Defaulted defaulted{};
    if (platform.KindOf(ini) == Platform::Kind::Missing) {
        defaulted.fill(true);
        warnings.push_back(
            {Severity::Warning, ini + ": no such file, so every key reads 1: each button sits at "
                                      "(1, 1) and the handle is 1 pixel"});
    } else {
        const std::vector<skin::rules::Section> sections = platform.SectionsOf(ini);
        for (int i = 0; i < core::buttons::kCount; ++i) {
            const core::buttons::Button& b = core::buttons::kButtons[i];
            defaulted[i] = !skin::rules::Holds(sections, core::buttons::kPositionSection, b.keyX) ||
                           !skin::rules::Holds(sections, core::buttons::kPositionSection, b.keyY);
        }
        const auto keys = skin::rules::JudgeKeys(ini, sections);
        warnings.insert(warnings.end(), keys.begin(), keys.end());
    }
    const auto pictures = skin::rules::JudgePictures(bar, ini, defaulted, result.files);
    warnings.insert(warnings.end(), pictures.begin(), pictures.end());
    const auto twice = skin::rules::JudgeTwice(bar, result.files);
    warnings.insert(warnings.end(), twice.begin(), twice.end());
    const auto exports = skin::rules::JudgeExports(bar, result.files);
    warnings.insert(warnings.end(), exports.begin(), exports.end());
    warnings.insert(warnings.end(), handleWarnings.begin(), handleWarnings.end());

    // What kind of skin this is comes first: it decides how the rest is drawn and judged. Once
    // nothing stops the bar, what was read from each file follows.
    if (auto kindLine = skin::rules::KindOf(bar, folderName)) result.issues.push_back(std::move(*kindLine));
    if (errors.empty()) {
        const auto summary = skin::rules::Summary(bar, result.files);
        result.issues.insert(result.issues.end(), summary.begin(), summary.end());
    }
    result.issues.insert(result.issues.end(), errors.begin(), errors.end());
    result.issues.insert(result.issues.end(), warnings.begin(), warnings.end());
    return result;
}

}  // namespace skin::load

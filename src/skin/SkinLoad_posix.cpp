#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "core/Places.h"
#include "core/Twips.h"
#include "posix/Files.h"
#include "posix/IniFile.h"
#include "posix/PngDecode.h"
#include "posix/Startup.h"
#include "skin/SkinLoad.h"

namespace skin::load {

namespace {

// The tool runs without a window system, so no screen says its dots per inch: the Linux bar's own
// figure when it has none to ask (and the Windows default).
constexpr int kDotsPerInch = 96;

std::string CurrentFolder() {
    std::string folder(256, '\0');
    while (!getcwd(folder.data(), folder.size())) {
        if (errno != ERANGE) return "";
        folder.resize(folder.size() * 2);
    }
    folder.resize(folder.find('\0'));
    return folder;
}

// The folder made absolute from the current one and tidied as GetFullPathName does on Windows:
// no "." or ".." parts, no doubled slashes, one slash at the end.
std::string FullFolder(const std::string& given) {
    std::string path = given;
    if (path.empty() || path.front() != '/') {
        const std::string current = CurrentFolder();
        if (current.empty()) return given.empty() || given.back() != '/' ? given + "/" : given;
        path = current + "/" + given;
    }
    std::vector<std::string> parts;
    for (std::size_t from = 0; from <= path.size();) {
        const std::size_t slash = std::min(path.find('/', from), path.size());
        const std::string part = path.substr(from, slash - from);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        from = slash + 1;
    }
    std::string full = "/";
    for (const std::string& part : parts) full += part + "/";
    return full;
}

Platform::Kind KindOf(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return Platform::Kind::Missing;
    return S_ISDIR(status.st_mode) ? Platform::Kind::Folder : Platform::Kind::File;
}

class Posix final : public Platform {
public:
    Posix() noexcept : Platform(&posix::ToNumber, &posix::ReadFile, &posix::DecodePng) {}

    Kind KindOf(const std::string& path) override { return skin::load::KindOf(path); }
    std::string FullFolder(const std::string& given) override { return skin::load::FullFolder(given); }
    std::string ReadIni(const std::string& file, const char* section, const char* key) override {
        return File(file).Read(section, key);
    }
    std::vector<skin::rules::Section> SectionsOf(const std::string& file) override {
        std::vector<skin::rules::Section> sections;
        for (core::ini::SectionKeys& listed : File(file).Sections())
            sections.push_back({std::move(listed.name), std::move(listed.keys)});
        return sections;
    }
    core::startup::Screen Screen() override {
        return {core::twips::PerPixel(kDotsPerInch), core::twips::PerPixel(kDotsPerInch)};
    }
    // What the Linux bar's buttons show where a strip does not reach: the composer's own colour.
    skin::rules::Rgb ButtonFace() override { return core::composer::kButtonFace; }

private:
    // Each file read once, as the bar reads it.
    const posix::IniFile& File(const std::string& path) {
        auto found = files_.find(path);
        if (found == files_.end()) found = files_.emplace(path, posix::IniFile(path)).first;
        return found->second;
    }

    std::map<std::string, posix::IniFile> files_;
};

}  // namespace

// A path (anything with a '/', or a folder that is there) is the skin's folder; anything else is
// the name of a skin, found where the Linux bar finds the skin settings.ini names.
Result LoadHere(const std::string& given) {
    Posix posix;
    if (given.find('/') != std::string::npos || KindOf(given) == Platform::Kind::Folder)
        return Load(posix, given);
    const core::places::Paths paths = core::places::Find(posix::ThisProgram(), &posix::Exists);
    // Found nowhere, this is where the bar looks first, and Load gives the bar's report for it.
    return Load(posix, core::places::SkinFolder(paths, given, &posix::Exists));
}

}  // namespace skin::load

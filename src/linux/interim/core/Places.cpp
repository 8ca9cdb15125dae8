#include "core/Places.h"

namespace places {

std::string SettingsFile(const Inputs& in) {
    const std::string config = !in.xdgConfigHome.empty() ? in.xdgConfigHome : in.home + "/.config";
    const std::string first = config + "/brivel/settings.ini";
    if (in.exists(first)) return first;
    const std::string beside = in.programFolder + "/settings.ini";
    return in.exists(beside) ? beside : first;
}

std::string SkinFolder(const Inputs& in, const std::string& settingsFile, const std::string& skin) {
    const std::string beside = settingsFile.substr(0, settingsFile.rfind('/')) + "/skins/" + skin + "/";
    if (in.exists(beside)) return beside;
    const std::string installed = in.installedSkins + "/" + skin + "/";
    return in.exists(installed) ? installed : beside;
}

}  // namespace places

// By hand, not a test: each PNG file given, loaded as the Linux bars load it, as one line that the
// Windows bar's dumper prints the same way for the same file:
//   <path>: <W>x<H> alpha|opaque <sha256 of the RGB bytes, then the alpha bytes when there is alpha>
//   <path>: refused <reason>
#include <cstdio>
#include <string>
#include <vector>

#include "Sha256.h"
#include "core/PictureFile.h"
#include "posix/Files.h"
#include "posix/PngDecode.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        // Named as given, so that runs in the same folder with the same arguments print the same.
        const std::string name = argv[i];
        const std::string& path = name;
        const core::picture::FileBytes file = posix::ReadFile(path, core::picture::kMostBytesRead);
        if (file.outcome != core::picture::FileBytes::Outcome::Read) {
            std::printf("%s: cannot be read\n", name.c_str());
            continue;
        }
        const core::picture::Loaded loaded = core::picture::FromBytes(name, file.bytes, &posix::DecodePng);
        if (!loaded.pixels) {
            const std::string prefix = "Invalid picture: " + name + ": ";
            const std::string& report = loaded.report;
            std::printf("%s: refused %s\n", name.c_str(),
                        report.compare(0, prefix.size(), prefix) == 0 ? report.substr(prefix.size()).c_str()
                                                                      : report.c_str());
            continue;
        }
        const core::composer::Pixels& p = *loaded.pixels;
        std::vector<std::uint8_t> bytes;
        for (const core::composer::Rgb& c : p.rgb) bytes.insert(bytes.end(), {c.r, c.g, c.b});
        bytes.insert(bytes.end(), p.alpha.begin(), p.alpha.end());
        std::printf("%s: %dx%d %s %s\n", name.c_str(), p.width, p.height,
                    p.alpha.empty() ? "opaque" : "alpha", sha256::Hex(bytes).c_str());
    }
    return 0;
}

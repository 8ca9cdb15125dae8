#pragma once
// By hand, not a test: each PNG file given, loaded as a platform's bars load it, as one line, the
// same on every platform for the same file, so that their decoders can be compared line by line:
//   <path>: <W>x<H> alpha|opaque <sha256 of the RGB bytes, then the alpha bytes when there is alpha>
//   <path>: refused <reason>
#include <cstdio>
#include <string>
#include <vector>

#include "Sha256.h"
#include "core/PictureFile.h"

namespace pngdump {

inline int Run(int argc, char** argv, core::picture::Reader read, core::picture::PngDecoder decode) {
    for (int i = 1; i < argc; ++i) {
        // Named as given, so that runs in the same folder with the same arguments print the same.
        const std::string name = argv[i];
        const core::picture::FileBytes file = read(name, core::picture::kMostBytesRead);
        if (file.outcome != core::picture::FileBytes::Outcome::Read) {
            std::printf("%s: cannot be read\n", name.c_str());
            continue;
        }
        const core::picture::Loaded loaded = core::picture::FromBytes(name, file.bytes, decode);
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

}  // namespace pngdump

// By hand, not a test: each PNG file given, loaded as the Windows bar loads it (the system's imaging
// component), as one line in the form of the Linux bars' dumper, so that the two can be compared:
//   <path>: <W>x<H> alpha|opaque <sha256 of the RGB bytes, then the alpha bytes when there is alpha>
//   <path>: refused <reason>
#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/PictureFile.h"
#include "forms/Forms_win.h"
#include "forms/PngDecode_win.h"

namespace {

// The system's SHA-256 of the bytes, in lower-case hex; "" when it cannot.
std::string Sha256(const std::vector<std::uint8_t>& bytes) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) return "";
    std::uint8_t digest[32] = {};
    BCRYPT_HASH_HANDLE hash = nullptr;
    const bool done =
        BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) == 0 &&
        BCryptHashData(hash, const_cast<PUCHAR>(bytes.data()), static_cast<ULONG>(bytes.size()), 0) == 0 &&
        BCryptFinishHash(hash, digest, sizeof digest, 0) == 0;
    if (hash) BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    if (!done) return "";
    std::string hex;
    for (const std::uint8_t b : digest) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    return hex;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        // Named as given, so that runs in the same folder with the same arguments print the same.
        const std::string name = argv[i];
        const core::picture::FileBytes file = forms::ReadFile(name, core::picture::kMostBytesRead);
        if (file.outcome != core::picture::FileBytes::Outcome::Read) {
            std::printf("%s: cannot be read\n", name.c_str());
            continue;
        }
        const core::picture::Loaded loaded = core::picture::FromBytes(name, file.bytes, &forms::DecodePng);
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
                    p.alpha.empty() ? "opaque" : "alpha", Sha256(bytes).c_str());
    }
    return 0;
}

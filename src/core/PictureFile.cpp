#include "core/PictureFile.h"

#include <algorithm>

#include "core/BmpCheck.h"
#include "core/BmpDecode.h"

namespace core::picture {

const std::uint64_t kMostBytesRead = bmp::kMaxPixelBytes + (1u << 20);

namespace {

Loaded Invalid(const std::string& path, const std::string& reason) {
    Loaded loaded;
    loaded.report = "Invalid picture: " + path + ": " + reason;
    loaded.file = path;
    return loaded;
}

std::string Number(std::uint64_t n) { return std::to_string(n); }

std::string Plural(std::uint64_t n, const char* one, const char* many) {
    return Number(n) + " " + (n == 1 ? one : many);
}

std::string At(const bmp::Point& p) { return "(" + Number(p.x) + ", " + Number(p.y) + ")"; }

constexpr const char* kSaveAgain = "save the file again from an editor";

// One sentence for each kind of damage, saying where and what to do.
std::vector<std::string> Describe(const bmp::Damage& d, const bmp::Layout& l) {
    std::vector<std::string> out;
    if (d.tableIntoPixels) {
        const std::uint32_t read = l.paletteEntries;
        std::string claim;
        if (d.coloursClaimed == 0) {
            claim = "a picture of " + Plural(l.bitCount, "bit", "bits") + " a pixel has a colour table of " +
                    Plural(read, "colour", "colours");
        } else {
            claim = "the header claims " + Plural(d.coloursClaimed, "colour", "colours");
            if (d.coloursClaimed > read)
                claim += " (at " + Number(l.bitCount) + " bits a pixel, " + Number(read) + " at most)";
        }
        out.push_back(claim + " but the file holds " + (d.coloursHeld == 0 ? "none" : Number(d.coloursHeld)) +
                      " before its pixels: the bars take the other " + Number(read - d.coloursHeld) +
                      " from the pixel data, so pixels using them may show wrong colours; " + kSaveAgain);
    }
    if (d.pastTable > 0) {
        const std::string table = Plural(l.paletteEntries, "colour", "colours") + " of the colour table";
        out.push_back(d.pastTable == 1 ? "1 pixel uses a palette index past the " + table + ", at " +
                                             At(d.firstPastTable) + ": it is drawn black; " + kSaveAgain
                                       : Number(d.pastTable) + " pixels use palette indices past the " +
                                             table + " (the first at " + At(d.firstPastTable) +
                                             "): they are drawn black; " + kSaveAgain);
    }
    if (d.rowsPastEnd > 0) {
        const std::string by =
            std::string(d.firstPastEndIsJump ? "a jump" : "a run") + " from " + At(d.firstPastEndFrom);
        const std::string row = "row " + Number(d.firstRowPastEnd);
        out.push_back("the RLE stream runs past the end of " +
                      (d.rowsPastEnd == 1
                           ? row + " (" + by
                           : Number(d.rowsPastEnd) + " rows (the first is " + row + ", " + by) +
                      "): the bars cut it there; " + kSaveAgain);
    }
    if (d.pastTop)
        out.push_back("the RLE stream runs past the top of the picture (a jump " +
                      Plural(d.pastTopRows, "row", "rows") + " up from " + At(d.pastTopFrom) +
                      "): the bars draw nothing after it; " + kSaveAgain);
    if (d.noEndMark)
        out.push_back("the RLE stream has no end mark: the bars read it to its last row and stop there; " +
                      std::string(kSaveAgain));
    if (d.profile != bmp::Damage::Profile::Absent)
        out.push_back(std::string(d.profile == bmp::Damage::Profile::Embedded
                                      ? "an embedded colour profile"
                                      : "a linked colour profile (the name of a profile's file)") +
                      " is ignored: the bars draw the stored colours as they are; if they look wrong, "
                      "export the picture in sRGB without a profile");
    return out;
}

std::vector<std::string> DescribePng(const png::Damage& d) {
    std::vector<std::string> out;
    if (d.pastPalette > 0) {
        const std::string table = "palette's " + Plural(d.paletteEntries, "colour", "colours");
        out.push_back(d.pastPalette == 1 ? "1 pixel uses a palette index past the " + table + ", at " +
                                               At(d.firstPastPalette) + ": it is drawn black; " + kSaveAgain
                                         : Number(d.pastPalette) + " pixels use palette indices past the " +
                                               table + " (the first at " + At(d.firstPastPalette) +
                                               "): they are drawn black; " + kSaveAgain);
    }
    if (d.frames > 0)
        out.push_back("it is an animated PNG (" + Plural(d.frames, "frame", "frames") +
                      "): the bars draw only its still picture; export a PNG without animation");
    if (d.profile)
        out.push_back(
            "an embedded colour profile (iCCP) is ignored: the bars draw the stored colours as "
            "they are; if they look wrong, export the picture in sRGB without a profile");
    if (d.gamma != 0) {
        // 1/2.20 from 45455: hundredths, rounded, in whole numbers (no locale's decimal mark).
        const std::uint64_t hundredths = (10000000ull + d.gamma / 2) / d.gamma;
        const std::string cents = Number(hundredths % 100);
        out.push_back("a gamma of 1/" + Number(hundredths / 100) + "." + (cents.size() < 2 ? "0" : "") + cents +
                      " (gAMA) is ignored: the bars draw the stored values as they are, as sRGB; if they "
                      "look wrong, export the picture in sRGB");
    }
    return out;
}

}  // namespace

namespace {

bool EndsWith(const std::string& path, const char* ending) {
    const std::size_t n = std::char_traits<char>::length(ending);
    if (path.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = path[path.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != ending[i]) return false;
    }
    return true;
}

// An alpha channel all 0 is an unused fourth byte, and one all 255 says nothing: both opaque.
void TakeAlpha(std::vector<std::uint8_t> alpha, composer::Pixels& pixels, bool& unused) {
    const auto uniform = [&](std::uint8_t v) {
        return std::all_of(alpha.begin(), alpha.end(), [v](std::uint8_t a) { return a == v; });
    };
    if (alpha.empty()) return;
    unused = uniform(0);
    if (!unused && !uniform(255)) pixels.alpha = std::move(alpha);
}

Loaded FromPng(const std::string& path, const std::vector<std::uint8_t>& file, PngDecoder decode) {
    const png::Prepared prepared = png::Prepare(file.data(), file.size());
    if (!prepared.ok) return Invalid(path, prepared.reason);
    std::vector<std::uint8_t> rgba;
    const png::Header& h = prepared.header;
    if (!decode(prepared.stream, h.width, h.height, rgba) ||
        rgba.size() != std::size_t{h.width} * std::size_t{h.height} * 4)
        return Invalid(path, png::kDamagedData);
    Loaded loaded;
    loaded.file = path;
    loaded.png = true;
    loaded.pngDamage = prepared.damage;
    png::Picture picture = png::Finish(prepared, rgba, loaded.pngDamage);
    rgba = {};
    TakeAlpha(std::move(picture.alpha), picture.pixels, loaded.unusedAlpha);
    loaded.pixels = std::move(picture.pixels);
    return loaded;
}

}  // namespace

std::string PngBeside(const std::string& path) {
    if (!EndsWith(path, ".bmp")) return "";
    return path.substr(0, path.size() - 4) + ".png";
}

Loaded FromBytes(const std::string& path, const std::vector<std::uint8_t>& file, PngDecoder decode) {
    if (decode && EndsWith(path, ".png")) return FromPng(path, file, decode);
    const bmp::Result checked = bmp::Check(file.data(), file.size());
    if (!checked.ok) return Invalid(path, checked.reason);
    bmp::Damage damage = checked.damage;
    const std::vector<std::uint32_t> rgb = bmp::Decode(file.data(), file.size(), checked.layout, &damage);
    composer::Pixels pixels(checked.layout.width, checked.layout.height);
    std::transform(rgb.begin(), rgb.end(), pixels.rgb.begin(), [](std::uint32_t c) {
        return composer::Rgb{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                             static_cast<std::uint8_t>(c)};
    });
    Loaded loaded;
    loaded.file = path;
    TakeAlpha(bmp::DecodeAlpha(file.data(), file.size(), checked.layout), pixels, loaded.unusedAlpha);
    loaded.pixels = std::move(pixels);
    loaded.damage = damage;
    loaded.layout = checked.layout;
    return loaded;
}

Loaded Load(const std::string& path, Reader read, PngDecoder decode) {
    FileBytes file = read(path, kMostBytesRead);
    std::string taken = path;
    if (file.outcome == FileBytes::Outcome::NotFound && decode) {
        const std::string png = PngBeside(path);
        if (!png.empty()) {
            FileBytes beside = read(png, kMostBytesRead);
            if (beside.outcome != FileBytes::Outcome::NotFound) {
                file = std::move(beside);
                taken = png;
            }
        }
    }
    switch (file.outcome) {
        case FileBytes::Outcome::NotFound: {
            Loaded loaded;
            loaded.report = "File not found: " + path;
            loaded.missing = true;
            loaded.file = path;
            return loaded;
        }
        case FileBytes::Outcome::Folder:
            return Invalid(taken, "it is a folder");
        case FileBytes::Outcome::Unreadable:
            return Invalid(taken, "the file cannot be read");
        case FileBytes::Outcome::Read:
            break;
    }
    return FromBytes(taken, file.bytes, decode);
}

std::vector<std::string> DamageNotes(const Loaded& loaded) {
    if (!loaded.pixels) return {};
    if (loaded.png) return DescribePng(loaded.pngDamage);
    return Describe(loaded.damage, loaded.layout);
}

}  // namespace core::picture

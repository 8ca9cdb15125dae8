// What the skin tool says of a picture drawn despite its damage: apart from loading, so that the
// bars, which link only what they call, never carry the words.
#include "core/PictureFile.h"

namespace core::picture {

namespace {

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
        out.push_back("a gamma of 1/" + Number(hundredths / 100) + "." + (cents.size() < 2 ? "0" : "") +
                      cents +
                      " (gAMA) is ignored: the bars draw the stored values as they are, as sRGB; if they "
                      "look wrong, export the picture in sRGB");
    }
    return out;
}

}  // namespace

std::vector<std::string> DamageNotes(const Loaded& loaded) {
    if (!loaded.pixels) return {};
    if (loaded.png) return DescribePng(loaded.pngDamage);
    return Describe(loaded.damage, loaded.layout);
}

}  // namespace core::picture

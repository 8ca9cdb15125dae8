// Writes the committed seed corpora: small valid BMP and PNG files of every kind the checks accept,
// and auto-hide scenarios of real skins and screens. Run by the fuzz_seeds target; the fuzzers take
// it from there.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "AutoHideInput.h"
#include "BmpFiles.h"
#include "PngFiles.h"

namespace {

bool Save(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

bmpfiles::Header Kind(std::uint32_t headerSize, std::uint16_t bits, std::uint32_t compression = 0,
                      std::int32_t height = 3) {
    bmpfiles::Header h;
    h.headerSize = headerSize;
    h.bitCount = bits;
    h.compression = compression;
    h.width = 5;
    h.height = height;
    return h;
}

// Four colours are enough for the test picture, and keep 8-bit seeds small.
bmpfiles::Header FourColours(bmpfiles::Header h) {
    h.colorsUsed = 4;
    h.palette.assign(bmpfiles::kColours, bmpfiles::kColours + 4);
    return h;
}

struct BmpSeed {
    const char* name;
    std::vector<std::uint8_t> bytes;
};

std::vector<BmpSeed> BmpSeeds() {
    using bmpfiles::Picture;
    std::vector<std::uint8_t> shortLastRow = Picture(Kind(40, 24));
    shortLastRow.resize(shortLastRow.size() - 1);  // 15 bytes of a 16-byte row
    // Runs, a literal, a jump and the end mark.
    const std::vector<std::uint8_t> stream = {3, 1, 0, 3, 1, 2, 3, 0, 0, 2, 1, 1, 2, 3, 0, 0, 0, 1};
    // The same in nibbles: a run, a jump up, a run, the end of a row, a literal.
    const std::vector<std::uint8_t> stream4 = {3, 0x12, 0, 2, 1, 1, 1, 0x30, 0, 0, 0, 3, 0x12, 0x30, 0, 1};
    return {
        {"rgb24.bmp", Picture(Kind(40, 24))},
        {"rgb24_top_down.bmp", Picture(Kind(40, 24, 0, -3))},
        {"rgb24_short_last_row.bmp", shortLastRow},
        {"rgb24_os2.bmp", Picture(Kind(12, 24))},
        {"rgb16_555.bmp", Picture(Kind(40, 16))},
        {"rgb32_v5.bmp", Picture(Kind(124, 32))},
        {"fields16_565.bmp", Picture(Kind(40, 16, 3))},
        {"fields16_v2.bmp", Picture(Kind(52, 16, 3, -3))},
        {"fields32_v4.bmp", Picture(Kind(108, 32, 3))},
        {"pal1.bmp", Picture(Kind(40, 1))},
        {"pal4_os2.bmp", Picture(Kind(12, 4))},
        {"pal8_four_colours.bmp", Picture(FourColours(Kind(40, 8)))},
        {"rle8.bmp", Picture(FourColours(Kind(40, 8, 1)))},
        {"rle4.bmp", Picture(FourColours(Kind(40, 4, 2)))},
        {"rle8_literal_jump.bmp", bmpfiles::Build(FourColours(Kind(40, 8, 1)), stream)},
        {"rle4_literal_jump.bmp", bmpfiles::Build(FourColours(Kind(40, 4, 2)), stream4)},
        // Damaged, and drawn all the same: runs past a row's end and a jump past the top, no end
        // mark, indices past the table, a table the pixels cut short, a colour profile.
        {"rle8_past_the_ends.bmp",
         bmpfiles::RleFile(8, 5, 3, {7, 1, 0, 2, 9, 0, 0, 0, 0, 3, 6, 9, 9, 0, 0, 2, 0, 2})},
        {"rle4_no_end_mark.bmp",
         bmpfiles::RleFile(4, 5, 2, {5, 0x12, 0, 0, 0, 5, 0x12, 0x30, 0x10, 0, 0, 0})},
        {"pal8_past_the_table.bmp",
         bmpfiles::Indexed(FourColours(Kind(40, 8, 0, 2)), {{0, 1, 2, 3, 4}, {200, 3, 2, 1, 0}})},
        {"pal8_short_table.bmp",
         [] {
             std::vector<std::uint8_t> bytes = bmpfiles::ShortTable(Kind(40, 8), 0, 250);
             bytes.resize(bytes.size() + 64, 0);
             return bytes;
         }()},
        {"rgb24_v5_profile.bmp",
         Picture(bmpfiles::WithProfile(Kind(40, 24), bmpfiles::kProfileEmbedded, {'p', 'r', 'o', 'f'}))},
    };
}

struct PngSeed {
    const char* name;
    std::vector<std::uint8_t> bytes;
};

// A small picture of the kind, each sample from its place and channel, within the bit depth.
pngfiles::Image PngKind(std::uint8_t colourType, std::uint8_t depth, bool interlaced = false) {
    pngfiles::Image image;
    image.width = 5;
    image.height = 3;
    image.colourType = colourType;
    image.bitDepth = depth;
    image.interlaced = interlaced;
    image.samples = [colourType, depth](std::uint32_t x, std::uint32_t y) {
        std::vector<std::uint16_t> s;
        for (int c = 0; c < pngfiles::Channels(colourType); ++c)
            s.push_back(static_cast<std::uint16_t>((x * 37 + y * 91 + static_cast<std::uint32_t>(c) * 53) *
                                                       (depth == 16 ? 257u : 1u) &
                                                   ((1u << depth) - 1)));
        return s;
    };
    return image;
}

std::vector<PngSeed> PngSeeds() {
    using pngfiles::Chunk;
    using pngfiles::File;
    const std::vector<std::uint8_t> threeColours = {255, 0, 255, 0, 0, 255, 255, 255, 0};
    const pngfiles::Image rgba = PngKind(6, 8);
    std::vector<std::uint8_t> more = pngfiles::Raw(rgba);
    more.insert(more.end(), 9, 0x5A);
    return {
        {"rgba8.png", File(rgba)},
        {"rgb8.png", File(PngKind(2, 8))},
        {"rgb16_trns.png",
         File(PngKind(2, 16), {Chunk("tRNS", pngfiles::BigEndian16(PngKind(2, 16).samples(1, 1)))})},
        {"rgba16_interlaced.png", File(PngKind(6, 16, true))},
        {"grey1.png", File(PngKind(0, 1))},
        {"grey4_trns_interlaced.png", File(PngKind(0, 4, true), {Chunk("tRNS", {0, 5})})},
        {"grey16.png", File(PngKind(0, 16))},
        {"grey_alpha8.png", File(PngKind(4, 8))},
        // Three colours for indices up to 3: the last is past the palette.
        {"pal2_trns_past_the_palette.png",
         File(PngKind(3, 2), {Chunk("PLTE", threeColours), Chunk("tRNS", {0, 128})})},
        {"pal8_interlaced.png",
         File(PngKind(3, 8, true), {Chunk("PLTE", std::vector<std::uint8_t>(768, 0x3C))})},
        {"rgba8_ancillary.png",
         File(rgba,
              {Chunk("gAMA", {0, 1, 0x86, 0xA0}), Chunk("iCCP", {'p', 0, 0, 0x78, 0x01, 0x03, 0, 0, 0, 0, 1}),
               Chunk("acTL", {0, 0, 0, 2, 0, 0, 0, 0}), Chunk("tEXt", {'a', 0, 'b'})})},
        {"rgba8_blocks_of_seven.png", File(rgba, {}, pngfiles::Deflate(pngfiles::Raw(rgba), 7))},
        {"rgba8_more_data.png", File(rgba, {}, pngfiles::Deflate(more))},
    };
}

using autohide_input::Event;
using autohide_input::Scenario;

// 1440 / dpi twips per pixel.
std::uint32_t Dpi(int dpi) { return static_cast<std::uint32_t>(dpi - 1); }

std::int16_t HiddenTop(int dpi, int handlePx, int heightPx) {
    const double f = 1440.0 / dpi;
    return static_cast<std::int16_t>(std::nearbyint(std::nearbyint(handlePx * f) - heightPx * f));
}

Scenario Bar(int dpi, int paddingPx, int handlePx) {
    Scenario s;
    s.factorX = s.factorY = Dpi(dpi);
    s.leftPx = 400;
    s.widthPx = 200;
    s.heightPx = 28;
    s.padding = static_cast<std::int16_t>(std::nearbyint(paddingPx * 1440.0 / dpi));
    s.hiddenTop = HiddenTop(dpi, handlePx, 28);
    s.topKind = 1;  // top 0
    return s;
}

const Event kAway{autohide_input::kPollAnywhere, 900, 300};
const Event kOverStrip{autohide_input::kPollNearBar, 100, 0};  // the screen's top row
const Event kTick{autohide_input::kTimerTick, 0, 0};
const Event kToTheEnd{autohide_input::kSlideToTheEnd, 0, 0};

struct AutoHideSeed {
    const char* name;
    Scenario scenario;
    std::vector<Event> events;
};

std::vector<AutoHideSeed> AutoHideSeeds() {
    // Away, up to the end, back over the strip, down tick by tick, away in mid-slide.
    const std::vector<Event> roundTrip = {
        kAway,     kToTheEnd,  kAway,    {autohide_input::kPollNearBar, 100, 27},
        kTick,     kTick,      kAway,    kToTheEnd,
        kAway,     kTick,      kTick,    kOverStrip,
        kToTheEnd, kOverStrip, kToTheEnd};
    Scenario fractional = Bar(110, 0, 4);
    fractional.topKind = 0;
    fractional.topValue = -150 * 256;
    Scenario stepped = Bar(120, 8, 7);
    stepped.topKind = 2;
    stepped.topValue = 3;
    stepped.flags = 1;
    Scenario anyFactor = Bar(96, 8, 4);
    anyFactor.factorX = 0x80000000u | 12345678u;
    anyFactor.factorY = 0x80000000u | 987654321u;
    anyFactor.hiddenTop = -32768;
    anyFactor.topKind = 3;
    const float top = -1234.5f;
    std::memcpy(&anyFactor.topValue, &top, sizeof top);
    return {
        {"default_skin_96dpi.bin", Bar(96, 8, 4), roundTrip},
        {"fractional_110dpi.bin", fractional, roundTrip},
        {"stepped_120dpi_hidden.bin", stepped, roundTrip},
        {"handle_taller_than_bar.bin", Bar(96, 8, 40), {kAway, kTick, kTick, kOverStrip, kTick, kTick}},
        {"negative_margin_top_row.bin",
         Bar(96, -2, 1),
         {{autohide_input::kPollNearBar, 50, 0},
          {autohide_input::kPollNearBar, 0, 0},
          kToTheEnd,
          kOverStrip}},
        {"any_factor_tall_slide.bin", anyFactor, {kAway, kToTheEnd, kOverStrip, kToTheEnd}},
    };
}

// Bars at a scale (ScaleInput.h): the header, then the pictures' bytes from a pattern that gives
// every colour and alpha.
struct ScaleSeed {
    const char* name;
    std::uint8_t width, height, flags;
    double factor;
};

std::vector<std::uint8_t> ScaleBytes(const ScaleSeed& seed) {
    fuzz::Writer out;
    out.U8(static_cast<std::uint8_t>(seed.width - 1));
    out.U8(static_cast<std::uint8_t>(seed.height - 1));
    out.U8(seed.flags);
    out.U16(static_cast<std::uint16_t>(std::lround(seed.factor * 4096)));
    out.U8(2), out.U8(2);  // no change to the window's size
    out.U8(3);             // hidden top -3
    for (unsigned k = 0; k < 1500; ++k) out.U8(static_cast<std::uint8_t>(k * 37 + k / 7));
    return out.Bytes();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    for (const BmpSeed& seed : BmpSeeds())
        if (!Save(root + "/bmpcheck/" + seed.name, seed.bytes)) {
            std::perror(seed.name);
            return 1;
        }
    for (const PngSeed& seed : PngSeeds())
        if (!Save(root + "/png/" + seed.name, seed.bytes)) {
            std::perror(seed.name);
            return 1;
        }
    for (const AutoHideSeed& seed : AutoHideSeeds()) {
        fuzz::Writer out;
        autohide_input::Write(out, seed.scenario);
        for (const Event& e : seed.events) autohide_input::Write(out, e);
        if (!Save(root + "/autohide/" + seed.name, out.Bytes())) {
            std::perror(seed.name);
            return 1;
        }
    }
    const ScaleSeed scaleSeeds[] = {
        {"colour_key_at_two_with_twice.bin", 16, 4, 0x80 | 0x02 | 0x10, 2.0},
        {"alpha_at_one_and_a_half.bin", 20, 6, 0x01 | 0x02 | 0x3C, 1.5},
        {"colour_key_at_one_and_a_quarter.bin", 24, 5, 0x00, 1.25},
        {"alpha_at_three.bin", 12, 3, 0x80 | 0x01 | 0x02, 3.0},
    };
    for (const ScaleSeed& seed : scaleSeeds)
        if (!Save(root + "/scale/" + seed.name, ScaleBytes(seed))) {
            std::perror(seed.name);
            return 1;
        }
    return 0;
}

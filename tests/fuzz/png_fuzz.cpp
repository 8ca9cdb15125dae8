// Any bytes as a PNG file, down the path the Linux bars take: the core's check, libpng on the
// stream it makes, the core's finish. The chunks' checksums are made right first, so that what a
// mutation changes reaches the decoder instead of stopping at the checksum (whose refusal the unit
// tests hold). Nothing may read outside its buffers, hang or grow without bound; a stream decodes
// to exactly width x height x 4 bytes or is refused; a palette picture decodes through its stand-in
// palette (grey, opaque), a grey one to grey, one without alpha or tRNS opaque; the same file
// decodes the same twice; and loading the file says what the parts said.
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "core/PictureFile.h"
#include "core/PngCheck.h"
#include "posix/PngDecode.h"

namespace {

std::uint32_t BigEndian(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Each whole chunk's CRC set to what its type and data give.
void FixChecksums(std::vector<std::uint8_t>& file) {
    for (std::size_t at = 8; file.size() >= at + 12;) {
        const std::uint32_t length = BigEndian(file.data() + at);
        if (length > file.size() - at - 12) return;
        const std::uint32_t crc = core::png::Crc(file.data() + at + 4, std::size_t{length} + 4);
        std::uint8_t* end = file.data() + at + 8 + length;
        for (int i = 0; i < 4; ++i) end[i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
        at += 12 + std::size_t{length};
    }
}

void CheckDecoded(const core::png::Prepared& p, const std::vector<std::uint8_t>& rgba) {
    const core::png::Header& h = p.header;
    const bool palette = h.colourType == core::png::kPalette;
    const bool grey = h.colourType == core::png::kGrey || h.colourType == core::png::kGreyAlpha;
    const bool opaque =
        palette ||
        ((h.colourType == core::png::kGrey || h.colourType == core::png::kTruecolour) && !p.hasAlpha);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        const std::uint8_t* px = rgba.data() + i;
        if (palette || grey)
            FUZZ_CHECK(px[0] == px[1] && px[1] == px[2], "pixel %zu of a %s picture is %u, %u, %u", i / 4,
                       palette ? "palette" : "grey", px[0], px[1], px[2]);
        if (palette)
            FUZZ_CHECK(px[0] < (1u << h.bitDepth), "pixel %zu has index %u at %u bits", i / 4, px[0],
                       h.bitDepth);
        if (opaque)
            FUZZ_CHECK(px[3] == 255, "pixel %zu of a picture without alpha has alpha %u", i / 4, px[3]);
    }
}

void CheckFinished(const core::png::Prepared& p, const std::vector<std::uint8_t>& rgba) {
    core::png::Damage damage = p.damage;
    const core::png::Picture picture = core::png::Finish(p, rgba, damage);
    const std::size_t count = std::size_t{p.header.width} * p.header.height;
    FUZZ_CHECK(picture.pixels.rgb.size() == count, "%zu pixels for %zu", picture.pixels.rgb.size(), count);
    FUZZ_CHECK(picture.alpha.size() == (p.hasAlpha ? count : 0), "%zu alpha values", picture.alpha.size());
    FUZZ_CHECK(damage.pastPalette <= count, "%llu of %zu pixels past the palette",
               static_cast<unsigned long long>(damage.pastPalette), count);
    if (damage.pastPalette > 0) {
        const core::bmp::Point& first = damage.firstPastPalette;
        FUZZ_CHECK(first.x < p.header.width && first.y < p.header.height,
                   "the first past the palette at %llu, %llu", static_cast<unsigned long long>(first.x),
                   static_cast<unsigned long long>(first.y));
        FUZZ_CHECK(picture.pixels.rgb[first.y * p.header.width + first.x] == core::composer::Rgb{},
                   "the first pixel past the palette is not black");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> file(data, data + size);
    FixChecksums(file);
    const core::png::Prepared prepared = core::png::Prepare(file.data(), file.size());
    const core::picture::Loaded loaded = core::picture::FromBytes("f.png", file, &posix::DecodePng);
    if (!prepared.ok) {
        FUZZ_CHECK(!loaded.pixels, "a file the check refuses (%s) is drawn", prepared.reason.c_str());
        return 0;
    }
    const core::png::Header& h = prepared.header;
    std::vector<std::uint8_t> rgba, again;
    const bool decoded = posix::DecodePng(prepared.stream, h.width, h.height, rgba);
    FUZZ_CHECK(posix::DecodePng(prepared.stream, h.width, h.height, again) == decoded && again == rgba,
               "the stream decodes otherwise the second time");
    FUZZ_CHECK(loaded.pixels.has_value() == decoded, "the file is %s but its stream is %s",
               loaded.pixels ? "drawn" : "refused", decoded ? "decoded" : "refused");
    if (!decoded) {
        FUZZ_CHECK(loaded.report == std::string("Invalid picture: f.png: ") + core::png::kDamagedData, "%s",
                   loaded.report.c_str());
        return 0;
    }
    FUZZ_CHECK(rgba.size() == std::size_t{h.width} * h.height * 4, "%zu bytes for %u x %u", rgba.size(),
               h.width, h.height);
    CheckDecoded(prepared, rgba);
    CheckFinished(prepared, rgba);
    return 0;
}

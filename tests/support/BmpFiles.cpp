#include "BmpFiles.h"

#include <cstdlib>
#include <utility>

namespace bmpfiles {

namespace {

void Put16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
void Set32(Bytes& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

int ColoursOf(const Header& h) { return h.bitCount == 1 ? 2 : 4; }

// A 16-bit pixel, or a 32-bit one with bit fields: 5-5-5 without fields, else as the masks say. A
// channel of 255 fills its whole mask, so a field of any width and place holds it exactly.
std::uint32_t PackFields(const Header& h, const Rgb& c) {
    static const std::uint32_t k555[3] = {0x7C00, 0x03E0, 0x001F};
    const std::uint32_t* masks = h.masks.size() >= 3 ? h.masks.data() : k555;
    return (c.r ? masks[0] : 0) | (c.g ? masks[1] : 0) | (c.b ? masks[2] : 0);
}

std::uint8_t AlphaOf(const Header& h, int x, int y) {
    return h.alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(h.width) + x];
}

// The pixel's alpha scaled into the field of masks[3] (0 to 255 over the field's whole range).
std::uint32_t AlphaBits(const Header& h, int x, int y) {
    const std::uint32_t mask = h.masks[3];
    if (mask == 0) return 0;
    int shift = 0;
    while (!(mask >> shift & 1)) ++shift;
    const std::uint32_t top = mask >> shift;
    return (AlphaOf(h, x, y) * top + 127) / 255 << shift;
}

Bytes Rows(const Header& h) {
    const int width = h.width;
    const int height = std::abs(h.height);
    const int colours = ColoursOf(h);
    const std::size_t stride = (static_cast<std::size_t>(width) * h.bitCount + 31) / 32 * 4;
    Bytes out;
    for (int stored = 0; stored < height; ++stored) {
        const int y = h.height < 0 ? stored : height - 1 - stored;
        Bytes row(stride, 0);
        for (int x = 0; x < width; ++x) {
            const int index = ColourIndex(x, y, colours);
            const Rgb& c = kColours[index];
            switch (h.bitCount) {
                case 1:
                    row[x / 8] |= static_cast<std::uint8_t>(index << (7 - x % 8));
                    break;
                case 4:
                    row[x / 2] |= static_cast<std::uint8_t>(index << (x % 2 ? 0 : 4));
                    break;
                case 8:
                    row[x] = static_cast<std::uint8_t>(index);
                    break;
                case 16: {
                    const std::uint32_t v = PackFields(h, c);
                    row[2 * x] = static_cast<std::uint8_t>(v);
                    row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
                    break;
                }
                case 32:
                    if (h.compression == 3) {
                        std::uint32_t v = PackFields(h, c);
                        if (!h.alpha.empty() && h.masks.size() >= 4) v |= AlphaBits(h, x, y);
                        for (int i = 0; i < 4; ++i) row[4 * x + i] = static_cast<std::uint8_t>(v >> (8 * i));
                        break;
                    }
                    [[fallthrough]];
                default: {  // 24 and 32: blue, green, red (and a byte nobody draws)
                    const std::size_t at = static_cast<std::size_t>(x) * (h.bitCount / 8);
                    row[at] = c.b, row[at + 1] = c.g, row[at + 2] = c.r;
                    if (h.bitCount == 32 && !h.alpha.empty()) row[at + 3] = AlphaOf(h, x, y);
                }
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// RLE: each row as runs of equal indices, then end of row; end of picture at the end.
Bytes Rle(const Header& h) {
    const int width = h.width;
    const int height = std::abs(h.height);
    Bytes out;
    for (int stored = 0; stored < height; ++stored) {
        const int y = height - 1 - stored;
        int x = 0;
        while (x < width) {
            const int first = ColourIndex(x, y, 4);
            if (h.compression == 1) {
                int run = 1;
                while (x + run < width && run < 255 && ColourIndex(x + run, y, 4) == first) ++run;
                out.push_back(static_cast<std::uint8_t>(run));
                out.push_back(static_cast<std::uint8_t>(first));
                x += run;
            } else {  // RLE4: a run of two alternating indices
                const int second = x + 1 < width ? ColourIndex(x + 1, y, 4) : first;
                int run = 1;
                while (x + run < width && run < 255 &&
                       ColourIndex(x + run, y, 4) == (run % 2 ? second : first))
                    ++run;
                out.push_back(static_cast<std::uint8_t>(run));
                out.push_back(static_cast<std::uint8_t>(first << 4 | second));
                x += run;
            }
        }
        out.push_back(0), out.push_back(0);
    }
    out.push_back(0), out.push_back(1);
    return out;
}

}  // namespace

Bytes Build(const Header& h, const Bytes& pixels) {
    Bytes out;
    out.push_back('B'), out.push_back('M');
    Put32(out, 0);  // file size, set below
    Put32(out, 0);
    Put32(out, 0);  // pixel offset, set below
    if (h.headerSize == 12) {
        Put32(out, 12);
        Put16(out, static_cast<std::uint32_t>(h.width));
        Put16(out, static_cast<std::uint32_t>(h.height));
        Put16(out, h.planes);
        Put16(out, h.bitCount);
    } else {
        Put32(out, h.headerSize);
        Put32(out, static_cast<std::uint32_t>(h.width));
        Put32(out, static_cast<std::uint32_t>(h.height));
        Put16(out, h.planes);
        Put16(out, h.bitCount);
        Put32(out, h.compression);
        Put32(out, h.sizeImage);
        Put32(out, 2835);
        Put32(out, 2835);
        Put32(out, h.colorsUsed);
        Put32(out, 0);
        const std::size_t headerEnd = 14 + h.headerSize;
        std::size_t mask = 0;
        if (h.headerSize > 40)  // the masks are part of the longer headers
            for (; mask < h.masks.size() && out.size() + 4 <= headerEnd; ++mask) Put32(out, h.masks[mask]);
        if (out.size() < headerEnd) out.resize(headerEnd, 0);
        for (; mask < h.masks.size(); ++mask) Put32(out, h.masks[mask]);
    }
    if (h.headerSize >= 108) Set32(out, 14 + 56, h.colourSpace);
    for (const Rgb& c : h.palette) {
        out.push_back(c.b), out.push_back(c.g), out.push_back(c.r);
        if (h.headerSize != 12) out.push_back(0);
    }
    Set32(out, 10, h.offBits.value_or(static_cast<std::uint32_t>(out.size())));
    out.insert(out.end(), pixels.begin(), pixels.end());
    if (h.headerSize == 124 && !h.profile.empty()) {  // its offset counts from the info header
        Set32(out, 14 + 112, static_cast<std::uint32_t>(out.size() - 14));
        Set32(out, 14 + 116, static_cast<std::uint32_t>(h.profile.size()));
        out.insert(out.end(), h.profile.begin(), h.profile.end());
    }
    Set32(out, 2, h.fileSize.value_or(static_cast<std::uint32_t>(out.size())));
    return out;
}

Bytes Picture(Header h) {
    if (h.bitCount <= 8 && h.palette.empty()) {
        const int entries = 1 << h.bitCount;
        for (int i = 0; i < entries; ++i) h.palette.push_back(i < 4 ? kColours[i] : Rgb{0, 0, 0});
    }
    if (h.compression == 3 && h.masks.empty())
        h.masks = h.bitCount == 16 ? std::vector<std::uint32_t>{0xF800, 0x07E0, 0x001F}
                                   : std::vector<std::uint32_t>{0xFF0000, 0x00FF00, 0x0000FF};
    const bool rle = h.compression == 1 || h.compression == 2;
    const Bytes pixels = rle ? Rle(h) : Rows(h);
    if (rle) h.sizeImage = static_cast<std::uint32_t>(pixels.size());
    return Build(h, pixels);
}

Header WithAlpha(std::int32_t width, std::int32_t height, std::vector<std::uint8_t> alpha) {
    Header h;
    h.headerSize = 124;
    h.width = width;
    h.height = height;
    h.bitCount = 32;
    h.compression = 3;
    h.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    h.alpha = std::move(alpha);
    return h;
}

Bytes RleFile(std::uint16_t bits, std::int32_t width, std::int32_t height, const Bytes& stream) {
    Header h;
    h.width = width;
    h.height = height;
    h.bitCount = bits;
    h.compression = bits == 8 ? 1 : 2;
    h.colorsUsed = 4;
    h.palette.assign(kColours, kColours + 4);
    h.sizeImage = static_cast<std::uint32_t>(stream.size());
    return Build(h, stream);
}

Bytes Indexed(Header h, const std::vector<std::vector<std::uint8_t>>& rows) {
    if (h.colorsUsed == 0) h.colorsUsed = static_cast<std::uint32_t>(h.palette.size());
    const int height = static_cast<int>(rows.size());
    const std::size_t stride = (static_cast<std::size_t>(h.width) * h.bitCount + 31) / 32 * 4;
    Bytes out;
    for (int stored = 0; stored < height; ++stored) {
        const std::vector<std::uint8_t>& indices = rows[h.height < 0 ? stored : height - 1 - stored];
        Bytes row(stride, 0);
        for (std::size_t x = 0; x < indices.size(); ++x) {
            const std::size_t bit = x * h.bitCount;
            row[bit / 8] |= static_cast<std::uint8_t>(indices[x] << (8 - h.bitCount - bit % 8));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return Build(h, out);
}

Bytes ShortTable(Header h, std::uint32_t claimed, std::uint32_t held) {
    h.colorsUsed = claimed;
    h.palette.clear();
    for (std::uint32_t i = 0; i < held; ++i) h.palette.push_back(i < 4 ? kColours[i] : Rgb{0, 0, 0});
    const bool rle = h.compression == 1 || h.compression == 2;
    return Build(h, rle ? Rle(h) : Rows(h));
}

Header WithProfile(Header h, std::uint32_t space, Bytes profile) {
    h.headerSize = 124;
    h.colourSpace = space;
    h.profile = std::move(profile);
    return h;
}

std::vector<Rgb> Expected(const Header& h) {
    // A channel whose mask is 0 is not in the file: it shows as 0.
    const bool fields = h.compression == 3 && h.masks.size() >= 3;
    std::vector<Rgb> out;
    for (int y = 0; y < std::abs(h.height); ++y)
        for (int x = 0; x < h.width; ++x) {
            Rgb c = kColours[ColourIndex(x, y, ColoursOf(h))];
            if (fields && h.masks[0] == 0) c.r = 0;
            if (fields && h.masks[1] == 0) c.g = 0;
            if (fields && h.masks[2] == 0) c.b = 0;
            out.push_back(c);
        }
    return out;
}

}  // namespace bmpfiles

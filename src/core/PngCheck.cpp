#include "core/PngCheck.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace core::png {

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

std::uint32_t BigEndian(const std::uint8_t* p) noexcept {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

std::string Number(std::uint64_t n) { return std::to_string(n); }

// A chunk's name as the reason shows it: its four letters, or their codes when they are not all
// printable.
std::string Name(const std::uint8_t* type) {
    std::string name;
    for (int i = 0; i < 4; ++i) {
        if (type[i] < 0x20 || type[i] > 0x7E) {
            char code[24];
            std::snprintf(code, sizeof code, "0x%02X%02X%02X%02X", type[0], type[1], type[2], type[3]);
            return code;
        }
        name += static_cast<char>(type[i]);
    }
    return name;
}

bool IsLetter(std::uint8_t c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool Is(const std::uint8_t* type, const char* name) noexcept { return std::memcmp(type, name, 4) == 0; }

// What a file that is not a PNG is, when it says so in its first bytes.
std::string NotPng(const std::uint8_t* data, std::size_t size) {
    const auto starts = [&](const char* magic, std::size_t n) {
        return size >= n && std::memcmp(data, magic, n) == 0;
    };
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        // A JPEG frame header with four components is CMYK (or YCCK), which PNG cannot hold.
        for (std::size_t i = 2; i + 9 < size;) {
            if (data[i] != 0xFF) break;
            const std::uint8_t marker = data[i + 1];
            const std::size_t length = static_cast<std::size_t>(data[i + 2]) << 8 | data[i + 3];
            const bool frame =
                marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (frame) {
                if (data[i + 9] == 4) return "it is a CMYK JPEG picture, not a PNG: export it as an RGB PNG";
                break;
            }
            if (length < 2) break;
            i += 2 + length;
        }
        return "it is a JPEG picture, not a PNG: export it as PNG";
    }
    if (starts("GIF87a", 6) || starts("GIF89a", 6)) return "it is a GIF picture, not a PNG: export it as PNG";
    if (starts("BM", 2)) return "it is a BMP file, not a PNG: name it .bmp";
    if (size >= 12 && starts("RIFF", 4) && std::memcmp(data + 8, "WEBP", 4) == 0)
        return "it is a WebP picture, not a PNG: export it as PNG";
    if (starts("II*\0", 4) || starts("MM\0*", 4)) return "it is a TIFF picture, not a PNG: export it as PNG";
    return "it is not a PNG file (it does not start with a PNG signature)";
}

bool DepthAllowed(std::uint8_t type, std::uint8_t depth) noexcept {
    switch (type) {
        case kGrey:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case kPalette:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case kTruecolour:
        case kGreyAlpha:
        case kTruecolourAlpha:
            return depth == 8 || depth == 16;
        default:
            return false;
    }
}

Prepared Refuse(std::string reason) {
    Prepared p;
    p.reason = std::move(reason);
    return p;
}

void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::uint8_t* data,
              std::uint32_t size) {
    PutBigEndian(out, size);
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size > 0) out.insert(out.end(), data, data + size);
    PutBigEndian(out, Crc(out.data() + start, out.size() - start));
}

constexpr std::uint32_t kSrgbGamma = 45455;

}  // namespace

const char* const kDamagedData =
    "its compressed pixel data is damaged or cut short: save the file again from an editor";

std::uint32_t Crc(const std::uint8_t* data, std::size_t size, std::uint32_t crc) noexcept {
    std::uint32_t c = crc ^ 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) c = kCrcTable[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

bool HasSignature(const std::uint8_t* data, std::size_t size) noexcept {
    return size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

Prepared Prepare(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return Refuse("the file is empty");
    if (!HasSignature(data, size)) return Refuse(NotPng(data, size));

    Prepared p;
    Header& h = p.header;
    const std::uint8_t* palette = nullptr;
    std::uint32_t paletteSize = 0;
    const std::uint8_t* transparency = nullptr;
    std::uint32_t transparencySize = 0;
    std::vector<std::pair<const std::uint8_t*, std::uint32_t>> idat;
    bool sawHeader = false, sawEnd = false, srgb = false;
    std::uint32_t gamma = 0;

    std::size_t at = sizeof kSignature;
    while (!sawEnd) {
        if (size - at < 8)
            return Refuse(at == size ? "the file is cut short: it ends before its IEND chunk"
                                     : "the file is cut short: it ends inside a chunk's header");
        const std::uint32_t length = BigEndian(data + at);
        const std::uint8_t* type = data + at + 4;
        const std::string name = Name(type);
        if (!IsLetter(type[0]) || !IsLetter(type[1]) || !IsLetter(type[2]) || !IsLetter(type[3]))
            return Refuse("a chunk at byte " + Number(at) + " has the name " + name +
                          ", which is not four letters: the file is damaged");
        if (length > 0x7FFFFFFFu)
            return Refuse("its " + name + " chunk claims " + Number(length) +
                          " bytes, more than a PNG chunk may hold: the file is damaged");
        if (size - at - 8 < static_cast<std::uint64_t>(length) + 4)
            return Refuse("the file is cut short: it ends inside its " + name + " chunk (of " +
                          Number(length) + " bytes)");
        const std::uint8_t* body = data + at + 8;
        if (Crc(type, length + 4u) != BigEndian(body + length))
            return Refuse("the checksum of its " + name + " chunk is wrong: the file is damaged");
        at += 12 + static_cast<std::size_t>(length);

        if (!sawHeader) {
            if (!Is(type, "IHDR")) return Refuse("its first chunk is " + name + ", not the IHDR header");
            if (length != 13) return Refuse("its IHDR header is " + Number(length) + " bytes, not 13");
            sawHeader = true;
            h.width = BigEndian(body);
            h.height = BigEndian(body + 4);
            h.bitDepth = body[8];
            h.colourType = body[9];
            if (h.width == 0 || h.height == 0 || h.width > 0x7FFFFFFFu || h.height > 0x7FFFFFFFu)
                return Refuse("its header gives a size of " + Number(h.width) + " x " + Number(h.height) +
                              " pixels, which PNG does not allow");
            if (h.width > static_cast<std::uint32_t>(bmp::kMaxSide) ||
                h.height > static_cast<std::uint32_t>(bmp::kMaxSide) ||
                std::uint64_t{h.width} * h.height * 4 > bmp::kMaxPixelBytes)
                return Refuse(Number(h.width) + " x " + Number(h.height) +
                              " pixels is too large (at most 16384 on a side and 256 MiB of pixels)");
            if (!DepthAllowed(h.colourType, h.bitDepth))
                return Refuse("its header gives colour type " + Number(h.colourType) + " at " +
                              Number(h.bitDepth) + " bits, which PNG does not have");
            if (body[10] != 0)
                return Refuse("its header names compression method " + Number(body[10]) +
                              ", which PNG does not have");
            if (body[11] != 0)
                return Refuse("its header names filter method " + Number(body[11]) +
                              ", which PNG does not have");
            if (body[12] > 1)
                return Refuse("its header names interlace method " + Number(body[12]) +
                              ", which PNG does not have");
            h.interlaced = body[12] == 1;
            continue;
        }
        if (Is(type, "IHDR")) return Refuse("it has a second IHDR header: the file is damaged");
        if (Is(type, "IEND")) {
            sawEnd = true;
        } else if (Is(type, "IDAT")) {
            idat.emplace_back(body, length);
        } else if (Is(type, "PLTE")) {
            if (palette) return Refuse("it has two palettes (PLTE chunks): the file is damaged");
            if (length == 0 || length % 3 != 0 || length > 768)
                return Refuse("its palette (PLTE) is " + Number(length) +
                              " bytes; a palette is 1 to 256 colours of 3 bytes");
            palette = body;
            paletteSize = length / 3;
        } else if (Is(type, "tRNS")) {
            transparency = body;
            transparencySize = length;
        } else if (Is(type, "iCCP")) {
            p.damage.profile = true;
        } else if (Is(type, "sRGB")) {
            srgb = true;
        } else if (Is(type, "gAMA")) {
            if (length == 4) gamma = BigEndian(body);
        } else if (Is(type, "acTL")) {
            if (length >= 4) p.damage.frames = BigEndian(body);
        } else if (type[0] >= 'A' && type[0] <= 'Z') {
            return Refuse("it has a critical chunk " + name + " that PNG readers do not know");
        }
    }
    if (idat.empty()) return Refuse("it holds no pixel data (no IDAT chunk)");
    if (h.colourType == kPalette && !palette)
        return Refuse("it is a palette picture without a palette (PLTE)");
    if (transparency) {
        const std::uint32_t wanted = h.colourType == kGrey ? 2 : h.colourType == kTruecolour ? 6 : 0;
        if (h.colourType == kPalette) {
            if (transparencySize > paletteSize)
                return Refuse("its tRNS chunk holds " + Number(transparencySize) +
                              " alpha values for a palette of " + Number(paletteSize) + " colours");
        } else if (wanted == 0) {
            transparency = nullptr;  // an alpha channel says it all; tRNS has no meaning there
        } else if (transparencySize != wanted) {
            return Refuse("its tRNS chunk is " + Number(transparencySize) + " bytes; a " +
                          (h.colourType == kGrey ? "grey" : "truecolour") + " picture's is " +
                          Number(wanted));
        } else {
            // A colour past what the bit depth holds is no pixel's. Decoders differ on it (libpng
            // cuts it to the depth, making some pixels see-through), so none gets it.
            const std::uint32_t most = (1u << h.bitDepth) - 1;
            bool past = false;
            for (std::uint32_t i = 0; i < wanted; i += 2)
                past |= (std::uint32_t{transparency[i]} << 8 | transparency[i + 1]) > most;
            if (past) transparency = nullptr;
        }
    }
    if (gamma != 0 && !srgb && (gamma < kSrgbGamma - 500 || gamma > kSrgbGamma + 500)) p.damage.gamma = gamma;

    // The stream to decode: only what every decoder reads the same way.
    std::vector<std::uint8_t>& out = p.stream;
    out.assign(kSignature, kSignature + sizeof kSignature);
    const std::uint8_t* headerChunk = data + sizeof kSignature;
    out.insert(out.end(), headerChunk, headerChunk + 25);
    if (h.colourType == kPalette) {
        const std::uint32_t entries = 1u << h.bitDepth;
        std::vector<std::uint8_t> standIn;
        for (std::uint32_t i = 0; i < entries; ++i)
            standIn.insert(standIn.end(), 3, static_cast<std::uint8_t>(i));
        PutChunk(out, "PLTE", standIn.data(), static_cast<std::uint32_t>(standIn.size()));
        // Entries a low-bit picture cannot index are of no use.
        const std::uint32_t used = paletteSize < entries ? paletteSize : entries;
        for (std::uint32_t i = 0; i < used; ++i)
            p.palette.push_back({palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]});
        p.paletteAlpha.assign(used, 255);
        for (std::uint32_t i = 0; i < transparencySize && i < used; ++i) p.paletteAlpha[i] = transparency[i];
        p.damage.paletteEntries = used;
    } else if (transparency) {
        PutChunk(out, "tRNS", transparency, transparencySize);
    }
    for (const auto& [body, length] : idat) PutChunk(out, "IDAT", body, length);
    PutChunk(out, "IEND", nullptr, 0);
    p.hasAlpha = h.colourType == kGreyAlpha || h.colourType == kTruecolourAlpha || transparency != nullptr;
    p.ok = true;
    return p;
}

Picture Finish(const Prepared& prepared, const std::vector<std::uint8_t>& rgba, Damage& damage) {
    const int width = static_cast<int>(prepared.header.width);
    const int height = static_cast<int>(prepared.header.height);
    Picture out{composer::Pixels(width, height), {}};
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (prepared.hasAlpha) out.alpha.resize(count);
    const bool indexed = prepared.header.colourType == kPalette;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* px = rgba.data() + 4 * i;
        composer::Rgb colour{px[0], px[1], px[2]};
        std::uint8_t alpha = px[3];
        if (indexed) {
            const std::size_t index = px[0];
            if (index < prepared.palette.size()) {
                colour = prepared.palette[index];
                alpha = prepared.paletteAlpha[index];
            } else {
                if (damage.pastPalette++ == 0)
                    damage.firstPastPalette = {i % static_cast<std::size_t>(width),
                                               i / static_cast<std::size_t>(width)};
                colour = {0, 0, 0};
                alpha = 255;
            }
        }
        out.pixels.rgb[i] = colour;
        if (prepared.hasAlpha) out.alpha[i] = alpha;
    }
    return out;
}

}  // namespace core::png

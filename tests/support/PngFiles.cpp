#include "PngFiles.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace pngfiles {

namespace {

void Put32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

std::uint32_t Crc(const std::uint8_t* data, std::size_t size) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        c ^= data[i];
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

// One row of samples packed at the bit depth, after its filter byte.
void PutRow(Bytes& out, const std::vector<std::uint16_t>& samples, int depth) {
    out.push_back(0);
    if (depth == 16) {
        for (const std::uint16_t s : samples)
            out.push_back(static_cast<std::uint8_t>(s >> 8)), out.push_back(static_cast<std::uint8_t>(s));
        return;
    }
    const int perByte = 8 / depth;
    for (std::size_t i = 0; i < samples.size(); i += perByte) {
        int byte = 0;
        for (int j = 0; j < perByte && i + j < samples.size(); ++j)
            byte |= samples[i + j] << (8 - depth * (j + 1));
        out.push_back(static_cast<std::uint8_t>(byte));
    }
}

}  // namespace

int Channels(std::uint8_t colourType) {
    switch (colourType) {
        case 2:
            return 3;
        case 4:
            return 2;
        case 6:
            return 4;
        default:
            return 1;
    }
}

Bytes Raw(const Image& image) {
    struct Pass {
        std::uint32_t x0, y0, dx, dy;
    };
    static const Pass kWhole[] = {{0, 0, 1, 1}};
    static const Pass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                  {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    Bytes out;
    const auto passes = [&](const Pass* begin, const Pass* end) {
        for (const Pass* p = begin; p != end; ++p) {
            if (p->x0 >= image.width || p->y0 >= image.height) continue;  // a pass with no pixels
            for (std::uint32_t y = p->y0; y < image.height; y += p->dy) {
                std::vector<std::uint16_t> row;
                for (std::uint32_t x = p->x0; x < image.width; x += p->dx) {
                    const std::vector<std::uint16_t> s = image.samples(x, y);
                    row.insert(row.end(), s.begin(), s.end());
                }
                PutRow(out, row, image.bitDepth);
            }
        }
    };
    if (image.interlaced)
        passes(std::begin(kAdam7), std::end(kAdam7));
    else
        passes(std::begin(kWhole), std::end(kWhole));
    return out;
}

Bytes Deflate(const Bytes& raw, std::size_t block) {
    Bytes out = {0x78, 0x01};
    std::size_t at = 0;
    do {
        const std::size_t n = std::min(block, raw.size() - at);
        const bool last = at + n == raw.size();
        out.push_back(last ? 1 : 0);  // BFINAL, stored
        out.push_back(static_cast<std::uint8_t>(n)), out.push_back(static_cast<std::uint8_t>(n >> 8));
        out.push_back(static_cast<std::uint8_t>(~n)), out.push_back(static_cast<std::uint8_t>(~n >> 8));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                   raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < raw.size());
    std::uint32_t a = 1, b = 0;
    for (const std::uint8_t byte : raw) a = (a + byte) % 65521, b = (b + a) % 65521;
    Put32(out, b << 16 | a);
    return out;
}

Bytes Chunk(const std::string& type, const Bytes& body) {
    Bytes out;
    Put32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), body.begin(), body.end());
    Put32(out, Crc(out.data() + 4, out.size() - 4));
    return out;
}

Bytes Header(const Image& image) {
    Bytes body;
    Put32(body, image.width);
    Put32(body, image.height);
    body.insert(body.end(),
                {image.bitDepth, image.colourType, 0, 0, static_cast<std::uint8_t>(image.interlaced)});
    return Chunk("IHDR", body);
}

Bytes BigEndian16(const std::vector<std::uint16_t>& values) {
    Bytes out;
    for (const std::uint16_t v : values)
        out.push_back(static_cast<std::uint8_t>(v >> 8)), out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

Bytes File(const Image& image, const std::vector<Bytes>& before, const Bytes& zlib) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const Bytes header = Header(image);
    out.insert(out.end(), header.begin(), header.end());
    for (const Bytes& chunk : before) out.insert(out.end(), chunk.begin(), chunk.end());
    for (const Bytes& chunk : {Chunk("IDAT", zlib), Chunk("IEND", {})})
        out.insert(out.end(), chunk.begin(), chunk.end());
    return out;
}

Bytes File(const Image& image, const std::vector<Bytes>& before) {
    return File(image, before, Deflate(Raw(image)));
}

}  // namespace pngfiles

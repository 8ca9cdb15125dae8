#include "posix/PngDecode.h"

#include <png.h>

#include <csetjmp>
#include <cstddef>

#include "core/BmpCheck.h"

namespace posix {

namespace {

// The stream handed to libpng as it asks for it; asking past its end is an error.
struct Source {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;
};

void Read(png_structp png, png_bytep out, png_size_t length) {
    Source& source = *static_cast<Source*>(png_get_io_ptr(png));
    if (length > source.size - source.at) png_error(png, "read past the end of the stream");
    for (png_size_t i = 0; i < length; ++i) out[i] = source.data[source.at + i];
    source.at += length;
}

// The reason is the core's to give, in every platform's words: libpng's own messages go nowhere.
[[noreturn]] void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void Ignore(png_structp, png_const_charp) {}

// The longest chunk libpng needs to hold in memory: the stream's PLTE and tRNS are at most 768
// bytes, and its IDAT data is inflated as it streams.
constexpr png_alloc_size_t kMostChunkBytes = 64 * 1024;

// Owns libpng's read and info structures.
class Reader {
public:
    Reader() noexcept : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &Fail, &Ignore)) {
        if (png_) info_ = png_create_info_struct(png_);
    }
    ~Reader() { png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    [[nodiscard]] bool Made() const noexcept { return png_ && info_; }
    [[nodiscard]] png_structp Png() const noexcept { return png_; }
    [[nodiscard]] png_infop Info() const noexcept { return info_; }

private:
    png_structp png_;
    png_infop info_ = nullptr;
};

// libpng's errors come back here by longjmp, so nothing between setjmp and the calls that may fail
// has a destructor: the owners live in the caller.
bool ReadRows(png_structp png, png_infop info, Source& source, std::uint32_t width, std::uint32_t height,
              png_bytep* rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_user_limits(png, static_cast<png_uint_32>(core::bmp::kMaxSide),
                        static_cast<png_uint_32>(core::bmp::kMaxSide));
    png_set_chunk_malloc_max(png, kMostChunkBytes);
    png_set_read_fn(png, &source, &Read);
    png_read_info(png, info);
    if (png_get_image_width(png, info) != width || png_get_image_height(png, info) != height) return false;
    png_set_expand(png);    // palette to its (stand-in) colours, low-bit grey scaled, tRNS to alpha
    png_set_strip_16(png);  // the high byte
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);  // opaque where the file has no alpha
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != png_size_t{width} * 4) return false;
    // The rows alone, as the Windows decoder reads them (the core has judged the chunks after them).
    png_read_image(png, rows);
    return true;
}

}  // namespace

bool DecodePng(const std::vector<std::uint8_t>& stream, std::uint32_t width, std::uint32_t height,
               std::vector<std::uint8_t>& rgba) {
    if (width == 0 || height == 0 || width > static_cast<std::uint32_t>(core::bmp::kMaxSide) ||
        height > static_cast<std::uint32_t>(core::bmp::kMaxSide) ||
        std::uint64_t{width} * height * 4 > core::bmp::kMaxPixelBytes)
        return false;
    Reader reader;
    if (!reader.Made()) return false;
    rgba.assign(std::size_t{width} * height * 4, 0);
    std::vector<png_bytep> rows(height);
    for (std::uint32_t y = 0; y < height; ++y) rows[y] = rgba.data() + std::size_t{y} * width * 4;
    Source source{stream.data(), stream.size(), 0};
    if (!ReadRows(reader.Png(), reader.Info(), source, width, height, rows.data())) {
        rgba.clear();
        return false;
    }
    return true;
}

}  // namespace posix

#pragma once
// What the fuzz targets share: a check that stops the run with a message (libFuzzer keeps the
// input that stopped it), and byte readers and writers for inputs that are read field by field.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Unlike assert, never compiled out.
#define FUZZ_CHECK(condition, ...)                                                             \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: %s does not hold: ", __FILE__, __LINE__, #condition); \
            std::fprintf(stderr, __VA_ARGS__);                                                 \
            std::fputc('\n', stderr);                                                          \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)

namespace fuzz {

// Little-endian fields from the front of the input; past its end every byte reads as 0, so that
// any input is a whole one.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) noexcept : data_(data), size_(size) {}

    [[nodiscard]] bool Empty() const noexcept { return at_ >= size_; }

    std::uint8_t U8() noexcept { return at_ < size_ ? data_[at_++] : 0; }
    std::uint16_t U16() noexcept { return static_cast<std::uint16_t>(U8() | U8() << 8); }
    std::uint32_t U32() noexcept { return U16() | static_cast<std::uint32_t>(U16()) << 16; }
    std::int16_t I16() noexcept { return static_cast<std::int16_t>(U16()); }
    std::int32_t I32() noexcept { return static_cast<std::int32_t>(U32()); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// The same fields written, for making seeds.
class Writer {
public:
    void U8(std::uint8_t v) { bytes_.push_back(v); }
    void U16(std::uint16_t v) { U8(static_cast<std::uint8_t>(v)), U8(static_cast<std::uint8_t>(v >> 8)); }
    void U32(std::uint32_t v) {
        U16(static_cast<std::uint16_t>(v)), U16(static_cast<std::uint16_t>(v >> 16));
    }
    void I16(std::int16_t v) { U16(static_cast<std::uint16_t>(v)); }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }

    [[nodiscard]] const std::vector<std::uint8_t>& Bytes() const noexcept { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace fuzz

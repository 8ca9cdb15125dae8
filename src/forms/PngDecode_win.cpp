#include "forms/PngDecode_win.h"

#include <wincodec.h>
#include <windows.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "forms/Owned_win.h"

namespace forms {

namespace {

// The component's names, written here rather than linked from uuid.lib: the bar links no more
// than it did. The first factory's, which Windows 7 has.
constexpr GUID kImagingFactory = {
    0xcacaf262, 0x9370, 0x4615, {0xa1, 0x3b, 0x9f, 0x55, 0x39, 0xda, 0x4c, 0x0a}};
constexpr GUID kPngDecoder = {0x389ea17b, 0x5078, 0x4cde, {0xb6, 0xef, 0x25, 0xc1, 0x51, 0x75, 0xc7, 0x51}};
// Pixel formats: one family, told apart by the last byte.
constexpr GUID PixelFormat(unsigned char last) {
    return {0x6fddc324, 0x4e03, 0x4bfe, {0xb1, 0x85, 0x3d, 0x77, 0x76, 0x8d, 0xc9, last}};
}
constexpr GUID kGrey16 = PixelFormat(0x0b);
constexpr GUID kBgra32 = PixelFormat(0x0f);  // straight alpha
constexpr GUID kRgb48 = PixelFormat(0x15);
constexpr GUID kRgba64 = PixelFormat(0x16);

using CoInitializeExFn = HRESULT(WINAPI*)(void*, DWORD);
using CoCreateInstanceFn = HRESULT(WINAPI*)(REFCLSID, IUnknown*, DWORD, REFIID, void**);
using CoUninitializeFn = void(WINAPI*)();

template <typename Fn>
Fn Find(HMODULE module, const char* name) noexcept {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// What `make` puts in its out-parameter, owned; empty when it fails.
template <typename Interface, typename Make>
OwnedCom<Interface> Made(Make&& make) {
    Interface* made = nullptr;
    const HRESULT result = make(&made);
    OwnedCom<Interface> owned(made);
    if (FAILED(result)) owned.reset();
    return owned;
}

// COM on this thread, ended with the owner when it was started here. The multithreaded apartment:
// the bar shows no COM window and needs no messages of COM's, and Wine starts a single-threaded
// apartment twenty milliseconds slower: an eighth of the bar's start.
class Apartment {
public:
    Apartment() = default;
    Apartment(CoInitializeExFn initialize, CoUninitializeFn uninitialize) noexcept {
        const HRESULT started = initialize(nullptr, COINIT_MULTITHREADED);
        // Started before by someone else in the other model: usable all the same, not ours to end.
        usable_ = SUCCEEDED(started) || started == RPC_E_CHANGED_MODE;
        if (SUCCEEDED(started)) uninitialize_ = uninitialize;
    }
    ~Apartment() {
        if (uninitialize_) uninitialize_();
    }
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;
    Apartment& operator=(Apartment&& other) noexcept {
        std::swap(usable_, other.usable_);
        std::swap(uninitialize_, other.uninitialize_);
        return *this;
    }
    [[nodiscard]] bool Usable() const noexcept { return usable_; }

private:
    bool usable_ = false;
    CoUninitializeFn uninitialize_ = nullptr;
};

}  // namespace

// ole32.dll, looked up rather than imported, COM, the imaging factory and what it knows of its PNG
// decoder, made for a session and ended in the reverse order (the Windows programs decode on one
// thread). The decoder is made from that knowledge, not found by the file's format: finding it
// reads every decoder's entry in the registry, ten milliseconds under Wine.
class Imaging {
public:
    Imaging() noexcept : ole32_(LoadLibraryW(L"ole32.dll")) {
        if (!ole32_) return;
        const auto initialize = Find<CoInitializeExFn>(ole32_.get(), "CoInitializeEx");
        const auto uninitialize = Find<CoUninitializeFn>(ole32_.get(), "CoUninitialize");
        const auto create = Find<CoCreateInstanceFn>(ole32_.get(), "CoCreateInstance");
        if (!initialize || !uninitialize || !create) return;
        apartment_ = Apartment(initialize, uninitialize);
        if (!apartment_.Usable()) return;
        void* factory = nullptr;
        if (FAILED(create(kImagingFactory, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IWICImagingFactory),
                          &factory)))
            return;
        factory_.reset(static_cast<IWICImagingFactory*>(factory));
        const auto info = Made<IWICComponentInfo>(
            [&](IWICComponentInfo** i) { return factory_->CreateComponentInfo(kPngDecoder, i); });
        void* png = nullptr;
        if (info && SUCCEEDED(info->QueryInterface(__uuidof(IWICBitmapDecoderInfo), &png)))
            png_.reset(static_cast<IWICBitmapDecoderInfo*>(png));
    }
    Imaging(const Imaging&) = delete;
    Imaging& operator=(const Imaging&) = delete;

    [[nodiscard]] IWICImagingFactory* Factory() const noexcept { return png_ ? factory_.get() : nullptr; }
    [[nodiscard]] IWICBitmapDecoderInfo* Png() const noexcept { return png_.get(); }

private:
    OwnedModule ole32_;
    Apartment apartment_;
    OwnedCom<IWICImagingFactory> factory_;
    OwnedCom<IWICBitmapDecoderInfo> png_;
};

namespace {

PngSession* g_session = nullptr;

// Each channel's high byte, for the 16-bit formats: the component keeps their channels as
// little-endian 16-bit numbers, so the high byte is the second.
bool TakeHighBytes(IWICBitmapSource& frame, const GUID& format, UINT width, UINT height, std::uint8_t* out) {
    const UINT channels = format == kRgba64 ? 4 : format == kRgb48 ? 3 : 1;
    const UINT stride = width * channels * 2;
    std::vector<std::uint8_t> row(stride);  // one row at a time: a copy of the whole would be twice ours
    for (UINT y = 0; y < height; ++y) {
        const WICRect rect{0, static_cast<INT>(y), static_cast<INT>(width), 1};
        if (FAILED(frame.CopyPixels(&rect, stride, stride, row.data()))) return false;
        for (UINT x = 0; x < width; ++x, out += 4) {
            const std::uint8_t* in = row.data() + std::size_t{x} * channels * 2;
            if (channels == 1) {
                out[0] = out[1] = out[2] = in[1];
                out[3] = 255;
            } else {
                out[0] = in[1], out[1] = in[3], out[2] = in[5];
                out[3] = channels == 4 ? in[7] : 255;
            }
        }
    }
    return true;
}

}  // namespace

PngSession::PngSession() noexcept : outer_(g_session) { g_session = this; }

PngSession::~PngSession() { g_session = outer_; }

const Imaging& PngSession::Current() {
    if (!g_session->imaging_) g_session->imaging_ = std::make_unique<Imaging>();
    return *g_session->imaging_;
}

bool DecodePng(const std::vector<std::uint8_t>& stream, std::uint32_t width, std::uint32_t height,
               std::vector<std::uint8_t>& rgba) {
    std::optional<PngSession> alone;
    if (!g_session) alone.emplace();
    const Imaging& imaging = PngSession::Current();
    IWICImagingFactory* const factory = imaging.Factory();
    if (!factory || stream.size() > MAXDWORD) return false;
    const auto memory = Made<IWICStream>([&](IWICStream** s) { return factory->CreateStream(s); });
    // The component only reads the stream; its call takes no const.
    if (!memory || FAILED(memory->InitializeFromMemory(const_cast<BYTE*>(stream.data()),
                                                       static_cast<DWORD>(stream.size()))))
        return false;
    const auto decoder =
        Made<IWICBitmapDecoder>([&](IWICBitmapDecoder** d) { return imaging.Png()->CreateInstance(d); });
    if (!decoder || FAILED(decoder->Initialize(memory.get(), WICDecodeMetadataCacheOnDemand))) return false;
    const auto frame =
        Made<IWICBitmapFrameDecode>([&](IWICBitmapFrameDecode** f) { return decoder->GetFrame(0, f); });
    UINT w = 0, h = 0;
    WICPixelFormatGUID format{};
    if (!frame || FAILED(frame->GetSize(&w, &h)) || w != width || h != height ||
        FAILED(frame->GetPixelFormat(&format)))
        return false;
    const std::uint64_t bytes = std::uint64_t{w} * h * 4;
    if (bytes > UINT_MAX) return false;
    rgba.assign(static_cast<std::size_t>(bytes), 0);
    // 16-bit channels by hand: what a converter does with their low bytes (round or cut) is its own.
    if (format == kRgba64 || format == kRgb48 || format == kGrey16)
        return TakeHighBytes(*frame.get(), format, w, h, rgba.data());
    const auto converter =
        Made<IWICFormatConverter>([&](auto** c) { return factory->CreateFormatConverter(c); });
    if (!converter ||
        FAILED(converter->Initialize(frame.get(), kBgra32, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)) ||
        FAILED(converter->CopyPixels(nullptr, w * 4, static_cast<UINT>(bytes), rgba.data())))
        return false;
    for (std::size_t i = 0; i < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
    return true;
}

}  // namespace forms

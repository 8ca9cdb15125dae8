#include "skin/ImageFile.h"

#include <wincodec.h>
#include <windows.h>

#include <cstdio>
#include <vector>

#include "forms/Owned_win.h"
#include "skin/Text_win.h"

namespace skin::image {

namespace {

// COM for as long as the picture is being written. A thread whose COM the PNG decoder started
// (forms/PngDecode_win.cpp) is in the other apartment model: COM serves the writing all the same.
class ComScope {
public:
    ComScope() noexcept : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    [[nodiscard]] HRESULT Result() const noexcept { return result_ == RPC_E_CHANGED_MODE ? S_OK : result_; }

private:
    HRESULT result_;
};

std::string Failed(const char* step, HRESULT result) {
    char text[96];
    std::snprintf(text, sizeof text, "%s failed (0x%08lX)", step, static_cast<unsigned long>(result));
    return text;
}

// Rows of blue, green, red, each padded to 4 bytes.
std::vector<BYTE> Bgr(const skin::rules::Pixels& picture, UINT stride) {
    std::vector<BYTE> data(static_cast<std::size_t>(stride) * picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const skin::rules::Rgb c = picture.at(x, y);
            BYTE* p = data.data() + static_cast<std::size_t>(y) * stride + 3 * static_cast<std::size_t>(x);
            p[0] = c.b, p[1] = c.g, p[2] = c.r;
        }
    return data;
}

// opened: the file has been made (or emptied), so a failure leaves something to remove.
std::string Write(const std::string& path, const skin::rules::Pixels& picture, Format format, bool& opened) {
    using forms::OwnedCom;
    const ComScope com;
    if (FAILED(com.Result())) return Failed("starting COM", com.Result());

    IWICImagingFactory* factoryRaw = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IWICImagingFactory, reinterpret_cast<void**>(&factoryRaw));
    if (FAILED(hr)) return Failed("starting the imaging component", hr);
    const OwnedCom<IWICImagingFactory> factory(factoryRaw);

    IWICStream* streamRaw = nullptr;
    hr = factory.get()->CreateStream(&streamRaw);
    if (FAILED(hr)) return Failed("making a stream", hr);
    const OwnedCom<IWICStream> stream(streamRaw);
    hr = stream.get()->InitializeFromFilename(skin::text::Wide(path).c_str(), GENERIC_WRITE);
    if (FAILED(hr)) return Failed("opening the file", hr);
    opened = true;

    IWICBitmapEncoder* encoderRaw = nullptr;
    hr = factory.get()->CreateEncoder(
        format == Format::Png ? GUID_ContainerFormatPng : GUID_ContainerFormatBmp, nullptr, &encoderRaw);
    if (FAILED(hr)) return Failed("making the encoder", hr);
    const OwnedCom<IWICBitmapEncoder> encoder(encoderRaw);
    hr = encoder.get()->Initialize(stream.get(), WICBitmapEncoderNoCache);
    if (FAILED(hr)) return Failed("starting the encoder", hr);

    IWICBitmapFrameEncode* frameRaw = nullptr;
    IPropertyBag2* optionsRaw = nullptr;
    hr = encoder.get()->CreateNewFrame(&frameRaw, &optionsRaw);
    if (FAILED(hr)) return Failed("making the frame", hr);
    const OwnedCom<IWICBitmapFrameEncode> frame(frameRaw);
    const OwnedCom<IPropertyBag2> options(optionsRaw);
    hr = frame.get()->Initialize(options.get());
    if (SUCCEEDED(hr)) hr = frame.get()->SetSize(picture.width, picture.height);
    if (FAILED(hr)) return Failed("setting up the frame", hr);
    WICPixelFormatGUID pixelFormat = GUID_WICPixelFormat24bppBGR;
    hr = frame.get()->SetPixelFormat(&pixelFormat);
    if (FAILED(hr)) return Failed("choosing the pixel format", hr);
    if (!IsEqualGUID(pixelFormat, GUID_WICPixelFormat24bppBGR))
        return "the encoder does not take 24-bit pixels";

    const UINT stride = (3 * static_cast<UINT>(picture.width) + 3) & ~3u;
    std::vector<BYTE> data = Bgr(picture, stride);
    hr = frame.get()->WritePixels(picture.height, stride, static_cast<UINT>(data.size()), data.data());
    if (SUCCEEDED(hr)) hr = frame.get()->Commit();
    if (SUCCEEDED(hr)) hr = encoder.get()->Commit();
    if (FAILED(hr)) return Failed("writing the pixels", hr);
    return "";
}

bool EndsWith(const std::string& text, const char* ending) {
    const std::size_t n = std::char_traits<char>::length(ending);
    return text.size() >= n && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE,
                                              text.c_str() + text.size() - n, -1, ending, -1) == CSTR_EQUAL;
}

}  // namespace

std::optional<Format> FormatOf(const std::string& path) {
    if (EndsWith(path, ".png")) return Format::Png;
    if (EndsWith(path, ".bmp")) return Format::Bmp;
    return std::nullopt;
}

std::string Save(const std::string& path, const skin::rules::Pixels& picture, Format format) {
    bool opened = false;
    std::string failure = Write(path, picture, format, opened);
    // The stream is closed by now, so what it left can go.
    if (!failure.empty() && opened) DeleteFileW(skin::text::Wide(path).c_str());
    return failure;
}

}  // namespace skin::image

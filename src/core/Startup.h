#pragma once
// Start-up, once for every caller: which file is read and which picture loaded when, which error
// comes first, and the twips arithmetic of the layout. Each caller fills a small Host: INI values
// by file, section and key, pictures by path, and what to do on an error (the bars stop with the
// report; the skin tool keeps every report and goes on, so whatever could be read is there).
#include <cstdint>
#include <optional>
#include <string>

#include "core/Buttons.h"
#include "core/Compose.h"
#include "core/IniNumbers.h"
#include "core/Monitors.h"

namespace core::startup {

// The screen's twips per pixel on each axis.
struct Screen {
    double x;
    double y;
};

// A picture's size, pixels.
struct Size {
    int width;
    int height;
};

// LoadPicture's part for the background; the buttons are 0 .. buttons::kCount - 1.
constexpr int kBackground = -1;

// The @2x picture beside a picture: "<folder>prev@2x.bmp" for "<folder>prev.bmp".
[[nodiscard]] std::string TwicePath(const std::string& path);
// The report on a @2x picture whose size is not twice its picture's.
[[nodiscard]] std::string TwiceSizeReport(const std::string& twicePath, const std::string& path,
                                          const Size& twice, const Size& one);

struct Failure {
    std::string report;  // the bar's report, word for word
    // The file it is about, when the report does not start with it (the hidden position).
    std::string aboutFile;
};

class Host {
public:
    explicit Host(ininumbers::Converter toNumber) noexcept : toNumber_(toNumber) {}
    // The value of `key` in `section` of the INI file `file`, "1" when the file, section or key is
    // missing.
    virtual std::string ReadIni(const std::string& file, const char* section, const char* key) = 0;
    // The folder of the skin named in settings.ini, ending in the path separator.
    virtual std::string SkinFolder(const std::string& name) = 0;
    // Loads the bitmap `path` as `part`; its size, or nothing once Error has had the report.
    virtual std::optional<Size> LoadPicture(int part, const std::string& path) = 0;
    // Loads the @2x picture `path` of `part` (TwicePath of its picture) when the file is there, as
    // LoadPicture does; nothing when it is not there, or once Error has had the report. A host that
    // never draws above scale 1 keeps this one.
    virtual std::optional<Size> LoadTwice(int /*part*/, const std::string& /*path*/) { return std::nullopt; }
    // A failure. The bars do not come back from it.
    virtual void Error(const Failure& failure) = 0;

    [[nodiscard]] ininumbers::Converter ToNumber() const noexcept { return toNumber_; }

protected:
    ~Host() = default;

private:
    ininumbers::Converter toNumber_;
};

// A picture's size in twips, single precision, as an image control takes it.
struct Part {
    bool loaded = false;
    float width = 0;
    float height = 0;
};

struct Button {
    Part strip;
    // Its container's top-left corner, twips, when its keys could be read.
    std::optional<float> left, top;
};

struct Skin {
    std::string folder;   // ends in the path separator
    std::string iniFile;  // its skin.ini
    Part background;      // the bar's size
    Button buttons[buttons::kCount];
    std::optional<float> left;  // the bar's left edge, twips (settings.ini's x)
    // What Finish reads and works out.
    std::string handleText;  // skin.ini's handle, as written
    std::optional<std::int16_t> handle, padding, hiddenTop;
    // The bar's monitor, scale and dwell, from settings.ini.
    monitors::Settings monitors;
};

// The first part, in this order: the skin named in settings.ini (or `skinFolder`, when
// settingsFile is "": the skin tool, which loads a skin alone), its scale, its background and the
// five strips, each with its @2x where the bar may draw it,
// the bar's left edge from settings.ini, the buttons' left edges, then their top edges from the
// skin's skin.ini.
[[nodiscard]] Skin LoadSkin(Host& host, const Screen& screen, const std::string& settingsFile,
                            const std::string& skinFolder = "");
// The second part: the handle height, still from skin.ini, the hover margin from settings.ini (not
// read when there is none), the hidden position, then the monitor and dwell from settings.ini (the
// scale is read before the pictures).
void Finish(Host& host, const Screen& screen, const std::string& settingsFile, Skin& skin);

// A twips rectangle in pixels, by the conversion the bars give their windows and images.
[[nodiscard]] composer::Rect Pixels(float left, float top, float width, float height, const Screen& screen);
// The pixel rectangles of whatever loaded, for the composer: each button's container (at (0, 0)
// while its position is unknown) and its strip, normal and held, and the hidden top.
void Place(const Skin& skin, const Screen& screen, composer::Bar& bar);

}  // namespace core::startup

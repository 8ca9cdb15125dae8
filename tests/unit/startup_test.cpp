// The start-up procedure every bar and the skin tool run: what is read and loaded in which order,
// which failure comes first, what a caller that goes on after a failure is left with, and the
// twips arithmetic of the layout.
#include "core/Startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char* kSettings = "/app/settings.ini";
constexpr const char* kSkinIni = "/app/skins/t/skin.ini";

core::numbers::Number Dotted(const std::string& text) { return core::numbers::Parse(text, '.'); }

// A host over files in memory that writes down every call it gets. As a bar it stops at the first
// failure (Error throws); as the skin tool it keeps going.
class Recorder final : public core::startup::Host {
public:
    explicit Recorder(bool stopAtFirstError) : core::startup::Host(&Dotted), stop_(stopAtFirstError) {}

    std::map<std::string, std::map<std::string, std::string>> ini;  // file -> "section/key" -> value
    std::map<std::string, core::startup::Size> pictures;            // path -> size; others fail
    std::map<std::string, core::startup::Size> twice;               // the @2x pictures there are
    std::vector<std::string> calls;
    std::vector<std::string> errors;

    std::string ReadIni(const std::string& file, const char* section, const char* key) override {
        calls.push_back("read " + file + " [" + section + "] " + key);
        const auto f = ini.find(file);
        if (f == ini.end()) return "1";
        const auto v = f->second.find(std::string(section) + "/" + key);
        return v == f->second.end() ? "1" : v->second;
    }
    std::string SkinFolder(const std::string& name) override { return "/app/skins/" + name + "/"; }
    std::optional<core::startup::Size> LoadPicture(int part, const std::string& path) override {
        calls.push_back("load " + std::to_string(part) + " " + path);
        const auto p = pictures.find(path);
        if (p != pictures.end()) return p->second;
        Error({"File not found: " + path, {}});
        return std::nullopt;
    }
    // A @2x picture that is not there is no call worth writing down.
    std::optional<core::startup::Size> LoadTwice(int part, const std::string& path) override {
        const auto p = twice.find(path);
        if (p == twice.end()) return std::nullopt;
        calls.push_back("twice " + std::to_string(part) + " " + path);
        return p->second;
    }
    void Error(const core::startup::Failure& failure) override {
        errors.push_back(failure.aboutFile.empty() ? failure.report
                                                   : failure.aboutFile + ": " + failure.report);
        if (stop_) throw std::runtime_error(failure.report);
    }

private:
    bool stop_;
};

// The default skin's shape: a 200 x 28 bar, 48 x 20 strips in a row, a 4-pixel handle.
void GoodSkin(Recorder& host) {
    host.ini[kSettings] = {{"gen/skin", "t"}, {"pos/x", "400"}, {"gen/padding", "8"}};
    host.pictures["/app/skins/t/bg.bmp"] = {200, 28};
    std::map<std::string, std::string>& skin = host.ini[kSkinIni];
    for (int i = 0; i < core::buttons::kCount; ++i) {
        const core::buttons::Button& b = core::buttons::kButtons[i];
        host.pictures[std::string("/app/skins/t/") + b.bitmap] = {48, 20};
        skin[std::string("pos/") + b.keyX] = std::to_string(8 + 36 * i);
        skin[std::string("pos/") + b.keyY] = "4";
    }
    skin["ops/handle"] = "4";
}

core::startup::Skin StartUp(Recorder& host, const core::startup::Screen& screen) {
    core::startup::Skin skin = core::startup::LoadSkin(host, screen, kSettings);
    core::startup::Finish(host, screen, kSettings, skin);
    return skin;
}

TEST(Startup, ReadsAndLoadsInTheBarsOrder) {
    Recorder host(true);
    GoodSkin(host);
    (void)StartUp(host, {15, 15});
    const std::vector<std::string> expected = {
        "read /app/settings.ini [gen] skin",
        "read /app/settings.ini [gen] scale",
        "load -1 /app/skins/t/bg.bmp",
        "load 0 /app/skins/t/prev.bmp",
        "load 1 /app/skins/t/pause.bmp",
        "load 2 /app/skins/t/stop.bmp",
        "load 3 /app/skins/t/play.bmp",
        "load 4 /app/skins/t/next.bmp",
        "read /app/settings.ini [pos] x",
        "read /app/skins/t/skin.ini [pos] prevX",
        "read /app/skins/t/skin.ini [pos] pauseX",
        "read /app/skins/t/skin.ini [pos] stopX",
        "read /app/skins/t/skin.ini [pos] playX",
        "read /app/skins/t/skin.ini [pos] nextX",
        "read /app/skins/t/skin.ini [pos] prevY",
        "read /app/skins/t/skin.ini [pos] pauseY",
        "read /app/skins/t/skin.ini [pos] stopY",
        "read /app/skins/t/skin.ini [pos] playY",
        "read /app/skins/t/skin.ini [pos] nextY",
        "read /app/skins/t/skin.ini [ops] handle",
        "read /app/settings.ini [gen] padding",
        "read /app/settings.ini [pos] monitor",
        "read /app/settings.ini [gen] dwell",
    };
    EXPECT_EQ(host.calls, expected);
}

TEST(Startup, EachTwicePictureIsLoadedRightAfterItsPictureAndMustBeTwiceItsSize) {
    const std::string folder = "/app/skins/t/";
    const std::string report =
        "Invalid picture: " + folder +
        "pause@2x.bmp: it is 97 x 40 pixels; a @2x picture is twice the size of pause.bmp "
        "(48 x 20): 96 x 40.";
    for (const bool bar : {true, false}) {
        Recorder host(bar);
        GoodSkin(host);
        host.ini[kSettings]["gen/scale"] = "auto";
        host.twice[folder + "bg@2x.bmp"] = {400, 56};
        host.twice[folder + "pause@2x.bmp"] = {97, 40};
        host.twice[folder + "next@2x.bmp"] = {96, 40};
        if (bar) {
            EXPECT_THROW((void)StartUp(host, {15, 15}), std::runtime_error);
        } else {
            (void)StartUp(host, {15, 15});
        }
        std::vector<std::string> expected = {
            "read /app/settings.ini [gen] skin",  "read /app/settings.ini [gen] scale",
            "load -1 " + folder + "bg.bmp",       "twice -1 " + folder + "bg@2x.bmp",
            "load 0 " + folder + "prev.bmp",      "load 1 " + folder + "pause.bmp",
            "twice 1 " + folder + "pause@2x.bmp",
        };
        if (!bar)  // the tool goes on: the next pictures and their @2x
            for (const std::string& more :
                 {"load 2 " + folder + "stop.bmp", "load 3 " + folder + "play.bmp",
                  "load 4 " + folder + "next.bmp", "twice 4 " + folder + "next@2x.bmp"})
                expected.push_back(more);
        host.calls.resize(std::min(host.calls.size(), expected.size()));
        EXPECT_EQ(host.calls, expected) << (bar ? "bar" : "tool");
        EXPECT_EQ(host.errors, std::vector<std::string>{report}) << (bar ? "bar" : "tool");
    }
    // A bar fixed at scale 1 never draws them, and reads none; at 1.5 it does.
    for (const char* scale : {"1", "0.75", "1.5"}) {
        Recorder host(true);
        GoodSkin(host);
        host.ini[kSettings]["gen/scale"] = scale;
        host.twice[folder + "bg@2x.bmp"] = {400, 56};
        (void)StartUp(host, {15, 15});
        const bool read =
            std::count(host.calls.begin(), host.calls.end(), "twice -1 " + folder + "bg@2x.bmp");
        EXPECT_EQ(read, std::string(scale) == "1.5") << scale;
    }
    struct Case {
        const char* path;
        const char* twice;
    };
    const Case cases[] = {
        {"/a/b/prev.bmp", "/a/b/prev@2x.bmp"},
        {"C:\\brivel\\skins\\x.y\\BG.BMP", "C:\\brivel\\skins\\x.y\\BG@2x.BMP"},
        {"/a.b/picture", "/a.b/picture@2x"},
    };
    for (const Case& c : cases) EXPECT_EQ(core::startup::TwicePath(c.path), c.twice);
}

TEST(Startup, ReadsTheMonitorScaleAndDwell) {
    Recorder host(true);
    GoodSkin(host);
    const core::startup::Skin plain = StartUp(host, {15, 15});
    EXPECT_EQ(plain.monitors.monitor, "1");
    EXPECT_EQ(plain.monitors.scale, 1.0);
    EXPECT_EQ(plain.monitors.dwellMs, 1);

    host.ini[kSettings]["pos/monitor"] = "HDMI-2";
    host.ini[kSettings]["gen/scale"] = "auto";
    host.ini[kSettings]["gen/dwell"] = "300";
    const core::startup::Skin set = StartUp(host, {15, 15});
    EXPECT_EQ(set.monitors.monitor, "HDMI-2");
    EXPECT_EQ(set.monitors.scale, std::nullopt);
    EXPECT_EQ(set.monitors.dwellMs, 300);

    host.ini[kSettings]["gen/scale"] = "huge";
    EXPECT_THROW((void)StartUp(host, {15, 15}), std::runtime_error);
    EXPECT_EQ(host.errors.back(),
              "Type mismatch in /app/settings.ini, section [gen], key scale = \"huge\": neither a number nor "
              "auto.");
}

TEST(Startup, TwipsOfTheLayoutAtFractionalFactors) {
    // 110 dots per inch: 13.0909... twips a pixel, so products are not whole and rounding shows.
    const double factor = 1440.0 / 110;
    Recorder host(true);
    GoodSkin(host);
    const core::startup::Skin skin = StartUp(host, {factor, factor});
    EXPECT_FLOAT_EQ(skin.background.width, static_cast<float>(200 * factor));
    EXPECT_FLOAT_EQ(skin.background.height, static_cast<float>(28 * factor));
    EXPECT_FLOAT_EQ(*skin.left, static_cast<float>(400 * factor));
    EXPECT_FLOAT_EQ(*skin.buttons[4].left, static_cast<float>(152 * factor));
    EXPECT_EQ(*skin.handle, 52);           // 52.36 twips
    EXPECT_EQ(*skin.padding, 105);         // 104.73
    EXPECT_EQ(*skin.hiddenTop, 52 - 367);  // the bar's 366.5454 twips, in single precision, rounded
    EXPECT_EQ(skin.handleText, "4");

    core::composer::Bar bar;
    core::startup::Place(skin, {factor, factor}, bar);
    const core::composer::Button& next = bar.buttons[4];
    EXPECT_TRUE(next.placed);
    EXPECT_EQ(next.box.left, 152);
    EXPECT_EQ(next.box.top, 4);
    EXPECT_EQ(next.box.Width(), 24);
    EXPECT_EQ(next.normal.Width(), 48);
    EXPECT_EQ(next.pressed.left, -24);
    EXPECT_EQ(bar.hiddenTop, -24);
}

TEST(Startup, TheFirstFailureStopsABarAndTheToolHearsOfEach) {
    struct Case {
        const char* what;
        void (*breakIt)(Recorder&);
        std::vector<std::string> reports;  // in the order they are met; a bar sees only the first
    };
    const Case cases[] = {
        {"a missing background, then a bad x",
         [](Recorder& h) {
             h.pictures.erase("/app/skins/t/bg.bmp");
             h.ini[kSettings]["pos/x"] = "abc";
         },
         {"File not found: /app/skins/t/bg.bmp",
          "Type mismatch in /app/settings.ini, section [pos], key x = \"abc\": not a number."}},
        {"every left edge is read before any top edge",
         [](Recorder& h) {
             h.ini[kSkinIni]["pos/prevY"] = "";
             h.ini[kSkinIni]["pos/nextX"] = "1e400";
         },
         {"Overflow in /app/skins/t/skin.ini, section [pos], key nextX = \"1e400\": the number is too large.",
          "Type mismatch in /app/skins/t/skin.ini, section [pos], key prevY = \"\": not a number."}},
        {"the handle, then the margin",
         [](Recorder& h) {
             h.ini[kSkinIni]["ops/handle"] = "99999";
             h.ini[kSettings]["gen/padding"] = "-2184.6";
         },
         {"Overflow in /app/skins/t/skin.ini, section [ops], key handle = \"99999\": 1499985 twips is "
          "outside -32768..32767.",
          "Overflow in /app/settings.ini, section [gen], key padding = \"-2184.6\": -32769 twips is "
          "outside -32768..32767."}},
        {"a hidden position that does not fit names skin.ini",
         [](Recorder& h) { h.ini[kSkinIni]["ops/handle"] = "-2184"; },
         {"/app/skins/t/skin.ini: Overflow: the hidden position (handle -32760 twips minus bar height "
          "420 twips) is outside -32768..32767."}},
    };
    for (const Case& c : cases) {
        Recorder bar(true);
        GoodSkin(bar);
        c.breakIt(bar);
        EXPECT_THROW((void)StartUp(bar, {15, 15}), std::runtime_error) << c.what;
        EXPECT_EQ(bar.errors, std::vector<std::string>{c.reports.front()}) << c.what;

        Recorder tool(false);
        GoodSkin(tool);
        c.breakIt(tool);
        (void)StartUp(tool, {15, 15});
        EXPECT_EQ(tool.errors, c.reports) << c.what;
    }
}

TEST(Startup, TheToolLoadsASkinAloneAndKeepsWhatCouldBeRead) {
    Recorder host(false);
    GoodSkin(host);
    host.ini.erase(kSettings);
    host.pictures.erase("/app/skins/t/stop.bmp");
    host.ini[kSkinIni]["pos/playY"] = "x";
    core::startup::Skin skin = core::startup::LoadSkin(host, {15, 15}, "", "/app/skins/t/");
    core::startup::Finish(host, {15, 15}, "", skin);
    for (const std::string& call : host.calls)
        EXPECT_EQ(call.find("settings.ini"), std::string::npos) << call;
    EXPECT_FALSE(skin.left);
    EXPECT_FALSE(skin.padding);
    EXPECT_EQ(*skin.hiddenTop, 60 - 420);

    core::composer::Bar bar;
    core::startup::Place(skin, {15, 15}, bar);
    EXPECT_TRUE(bar.buttons[0].placed);
    EXPECT_FALSE(bar.buttons[2].placed);  // no strip
    EXPECT_FALSE(bar.buttons[3].placed);  // no top edge, but its frames are known
    EXPECT_EQ(bar.buttons[3].box.left, 0);
    EXPECT_EQ(bar.buttons[3].box.Width(), 24);
    EXPECT_EQ(host.errors.size(), 2u);
}

}  // namespace

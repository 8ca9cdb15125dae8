// The bench's eye on the Wayland screen: it captures a small region of the output with
// zwlr_screencopy_manager_v1 into shm, frame after frame, until given pixels show given colours, and
// says when. It stays connected for the whole run, so a launch's figure
// holds no connection of the probe's own. grim takes a whole output and a process start per
// picture, far too slow to time a launch by.
//
// Commands on stdin, one a line; each is answered with one line on stdout:
//   shown TIMEOUT_MS X Y RRGGBB [X Y RRGGBB ...]   until every point shows its colour
//     -> "ok FRAME_NS SEEN_NS CAPTURES" or "timeout CAPTURES RRGGBB ..." (the colours last seen)
//   read X Y [X Y ...]   one capture -> "colours RRGGBB ..."
//   track DURATION_MS X Y0 Y1   the column X, rows Y0..Y1, captured frame after frame for the time
//     given -> "track CAPTURES; FRAME_NS RRGGBB ...; ..." with the first frame and each that
//     differs from the one before: how a surface moved, frame by frame
// FRAME_NS is the time the compositor gives for the frame that matched (its presentation clock,
// CLOCK_MONOTONIC on wlroots), SEEN_NS the probe's CLOCK_MONOTONIC when it had the frame's pixels.
// "ready" is said once the probe is connected. Points are in the output's logical pixels (its own at
// scale 1).
#include <poll.h>
#include <sys/mman.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Owned.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"

namespace {

using bench::Fd;
using bench::Mapping;
using bench::Owned;

struct Globals {
    wl_shm* shm = nullptr;
    wl_output* output = nullptr;
    zwlr_screencopy_manager_v1* screencopy = nullptr;
};

void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    auto& g = *static_cast<Globals*>(data);
    if (!std::strcmp(interface, wl_shm_interface.name))
        g.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (!std::strcmp(interface, wl_output_interface.name) && !g.output)
        g.output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1));
    else if (!std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name))
        g.screencopy = static_cast<zwlr_screencopy_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_screencopy_manager_v1_interface, 1));
}
void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistry{Global, GlobalRemove};

[[nodiscard]] std::int64_t NowNs() noexcept {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

// A shm buffer the frames are copied into, kept while the captured size stays the same.
class Target {
public:
    Target(wl_shm* shm, std::uint32_t format, int width, int height, int stride)
        : format_(format),
          width_(width),
          height_(height),
          stride_(stride),
          size_(static_cast<std::size_t>(stride) * height),
          memory_(memfd_create("probe", MFD_CLOEXEC)),
          mapping_(memory_.get() >= 0 && ftruncate(memory_.get(), static_cast<off_t>(size_)) == 0
                       ? mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, memory_.get(), 0)
                       : MAP_FAILED,
                   size_) {
        if (!mapping_.ok()) return;
        pool_.reset(wl_shm_create_pool(shm, memory_.get(), static_cast<std::int32_t>(size_)));
        buffer_.reset(wl_shm_pool_create_buffer(pool_.get(), 0, width, height, stride, format));
    }
    [[nodiscard]] bool Fits(std::uint32_t format, int width, int height, int stride) const noexcept {
        return buffer_ && format == format_ && width == width_ && height == height_ && stride == stride_;
    }
    [[nodiscard]] wl_buffer* buffer() const noexcept { return buffer_.get(); }
    [[nodiscard]] int width() const noexcept { return width_; }
    [[nodiscard]] int height() const noexcept { return height_; }
    // The colour 0xRRGGBB of pixel (x, y) of the capture.
    [[nodiscard]] std::uint32_t At(int x, int y, bool yInvert) const noexcept {
        const int row = yInvert ? height_ - 1 - y : y;
        const auto* bytes = reinterpret_cast<const unsigned char*>(mapping_.pixels()) +
                            static_cast<std::size_t>(row) * stride_ + static_cast<std::size_t>(x) * 4;
        const std::uint32_t v = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16);  // little-endian 32-bit
        if (format_ == WL_SHM_FORMAT_XBGR8888 || format_ == WL_SHM_FORMAT_ABGR8888)
            return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
        return v;  // ARGB8888 / XRGB8888: B, G, R in memory order
    }

private:
    std::uint32_t format_;
    int width_, height_, stride_;
    std::size_t size_;
    Fd memory_;
    Mapping mapping_;
    Owned<wl_shm_pool, wl_shm_pool_destroy> pool_;
    Owned<wl_buffer, wl_buffer_destroy> buffer_;
};

[[nodiscard]] bool KnownFormat(std::uint32_t f) noexcept {
    return f == WL_SHM_FORMAT_XRGB8888 || f == WL_SHM_FORMAT_ARGB8888 || f == WL_SHM_FORMAT_XBGR8888 ||
           f == WL_SHM_FORMAT_ABGR8888;
}

struct Capture {
    Globals* g = nullptr;
    std::optional<Target>* target = nullptr;
    zwlr_screencopy_frame_v1* frame = nullptr;
    bool yInvert = false;
    bool done = false;
    bool failed = false;
    std::int64_t frameNs = 0;
};

void Buffer(void* data, zwlr_screencopy_frame_v1* frame, std::uint32_t format, std::uint32_t width,
            std::uint32_t height, std::uint32_t stride) {
    auto& c = *static_cast<Capture*>(data);
    if (!KnownFormat(format)) {
        c.failed = true;
        return;
    }
    const int w = static_cast<int>(width), h = static_cast<int>(height), s = static_cast<int>(stride);
    if (!*c.target || !(*c.target)->Fits(format, w, h, s)) c.target->emplace(c.g->shm, format, w, h, s);
    if (!(*c.target)->buffer()) {
        c.failed = true;
        return;
    }
    zwlr_screencopy_frame_v1_copy(frame, (*c.target)->buffer());
}
void Flags(void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags) {
    static_cast<Capture*>(data)->yInvert = flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT;
}
void Ready(void* data, zwlr_screencopy_frame_v1*, std::uint32_t secHi, std::uint32_t secLo,
           std::uint32_t nsec) {
    auto& c = *static_cast<Capture*>(data);
    const auto seconds = static_cast<std::int64_t>((static_cast<std::uint64_t>(secHi) << 32) | secLo);
    c.frameNs = seconds * 1'000'000'000LL + nsec;
    c.done = true;
}
void Failed(void* data, zwlr_screencopy_frame_v1*) { static_cast<Capture*>(data)->failed = true; }
// Bound at version 1: no damage, linux_dmabuf or buffer_done events come.
const zwlr_screencopy_frame_v1_listener kFrameListener{Buffer,  Flags,   Ready,  Failed,
                                                       nullptr, nullptr, nullptr};

struct Point {
    int x, y;
    std::uint32_t colour;
};

class Probe {
public:
    Probe(wl_display* display, Globals& g) : display_(display), g_(g) {}

    // One frame of the rectangle (left, top, width, height): false if the compositor failed it.
    [[nodiscard]] bool Grab(int left, int top, int width, int height) {
        Capture c;
        c.g = &g_;
        c.target = &target_;
        Owned<zwlr_screencopy_frame_v1, zwlr_screencopy_frame_v1_destroy> frame(
            zwlr_screencopy_manager_v1_capture_output_region(g_.screencopy, 0, g_.output, left, top, width,
                                                             height));
        zwlr_screencopy_frame_v1_add_listener(frame.get(), &kFrameListener, &c);
        while (!c.done && !c.failed)
            if (wl_display_dispatch(display_) < 0) return false;
        if (c.failed) return false;
        seenNs_ = NowNs();
        frameNs_ = c.frameNs;
        yInvert_ = c.yInvert;
        left_ = left;
        top_ = top;
        width_ = width;
        height_ = height;
        return true;
    }
    // Points are the output's logical pixels, the capture its own: at a whole scale above 1 a
    // point reads the first pixel of its block.
    [[nodiscard]] std::uint32_t At(int x, int y) const noexcept {
        const int sx = target_->width() / width_, sy = target_->height() / height_;
        return target_->At((x - left_) * sx, (y - top_) * sy, yInvert_);
    }
    [[nodiscard]] std::int64_t frameNs() const noexcept { return frameNs_; }
    [[nodiscard]] std::int64_t seenNs() const noexcept { return seenNs_; }

private:
    wl_display* display_;
    Globals& g_;
    std::optional<Target> target_;
    std::int64_t frameNs_ = 0, seenNs_ = 0;
    bool yInvert_ = false;
    int width_ = 1, height_ = 1;  // the rectangle last grabbed, logical pixels
    int left_ = 0, top_ = 0;
};

struct Box {
    int left, top, width, height;
};
[[nodiscard]] Box Around(const std::vector<Point>& points) {
    int l = points[0].x, t = points[0].y, r = l, b = t;
    for (const auto& p : points) {
        l = std::min(l, p.x);
        t = std::min(t, p.y);
        r = std::max(r, p.x);
        b = std::max(b, p.y);
    }
    return {l, t, r - l + 1, b - t + 1};
}

std::string Colours(const Probe& probe, const std::vector<Point>& points) {
    std::string out;
    char text[8];
    for (const auto& p : points) {
        std::snprintf(text, sizeof text, "%06X", probe.At(p.x, p.y));
        out += ' ';
        out += text;
    }
    return out;
}

std::string Wait(Probe& probe, long timeoutMs, const std::vector<Point>& points) {
    const Box box = Around(points);
    const std::int64_t deadline = NowNs() + timeoutMs * 1'000'000LL;
    long captures = 0;
    for (;;) {
        if (!probe.Grab(box.left, box.top, box.width, box.height)) return "failed";
        ++captures;
        const bool all = std::all_of(points.begin(), points.end(),
                                     [&](const Point& p) { return probe.At(p.x, p.y) == p.colour; });
        if (all)
            return "ok " + std::to_string(probe.frameNs()) + " " + std::to_string(probe.seenNs()) + " " +
                   std::to_string(captures);
        if (NowNs() > deadline) return "timeout " + std::to_string(captures) + Colours(probe, points);
    }
}

std::string Answer(Probe& probe, const std::string& line) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "shown") {
        long timeoutMs = 0;
        in >> timeoutMs;
        std::vector<Point> points;
        Point p;
        std::string colour;
        while (in >> p.x >> p.y >> colour) {
            char* end = nullptr;
            p.colour = static_cast<std::uint32_t>(std::strtoul(colour.c_str(), &end, 16));
            if (colour.size() != 6 || *end) return "error: " + line;
            points.push_back(p);
        }
        if (points.empty() || !in.eof()) return "error: " + line;
        return Wait(probe, timeoutMs, points);
    }
    if (verb == "read") {
        std::vector<Point> points;
        Point p{0, 0, 0};
        while (in >> p.x >> p.y) points.push_back(p);
        if (points.empty() || !in.eof()) return "error: " + line;
        const Box box = Around(points);
        if (!probe.Grab(box.left, box.top, box.width, box.height)) return "failed";
        return "colours" + Colours(probe, points);
    }
    if (verb == "track") {
        long durationMs = 0;
        int x = 0, y0 = 0, y1 = 0;
        if (!(in >> durationMs >> x >> y0 >> y1) || y1 < y0) return "error: " + line;
        std::vector<Point> column;
        for (int y = y0; y <= y1; ++y) column.push_back({x, y, 0});
        const std::int64_t end = NowNs() + durationMs * 1'000'000LL;
        long captures = 0;
        std::string last, frames;
        while (NowNs() < end) {
            if (!probe.Grab(x, y0, 1, y1 - y0 + 1)) return "failed";
            ++captures;
            std::string colours = Colours(probe, column);
            if (colours != last) frames += "; " + std::to_string(probe.frameNs()) + colours;
            last = std::move(colours);
        }
        return "track " + std::to_string(captures) + frames;
    }
    return "error: " + line;
}

}  // namespace

int main() {
    Owned<wl_display, wl_display_disconnect> display(wl_display_connect(nullptr));
    if (!display) {
        std::fprintf(stderr, "probe: no Wayland display\n");
        return 1;
    }
    Globals g;
    Owned<wl_registry, wl_registry_destroy> registry(wl_display_get_registry(display.get()));
    wl_registry_add_listener(registry.get(), &kRegistry, &g);
    if (wl_display_roundtrip(display.get()) < 0 || !g.shm || !g.output || !g.screencopy) {
        std::fprintf(stderr, "probe: the compositor offers no screencopy, shm or output\n");
        return 1;
    }
    Owned<wl_shm, wl_shm_destroy> shm(g.shm);
    Owned<wl_output, wl_output_destroy> output(g.output);
    Owned<zwlr_screencopy_manager_v1, zwlr_screencopy_manager_v1_destroy> screencopy(g.screencopy);
    Probe probe(display.get(), g);
    std::cout << "ready" << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
        if (line.empty()) continue;
        std::cout << Answer(probe, line) << std::endl;
    }
    return 0;
}

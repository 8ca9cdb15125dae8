/*
 * Draws a bar at a monitor's scale and maps screen pixels back to its buttons. A view copies the
 * pictures it needs once, unmagnified, and blocks are spread out while composing, so a change of
 * the held button costs one composition and no reloading. When the window has exactly the bar's
 * size at the whole scale, the composed pixels are the result; otherwise a smaller composition is
 * averaged to the window through weights prepared in the constructor. Hit testing and redraw boxes
 * work in whole-scale coordinates and convert by the ratio of window to whole size, not by the
 * factor.
 */
#include "core/Scale.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <type_traits>
#include <utility>

namespace core::scale {

using composer::Pixels;
using composer::Rect;
using composer::Rgb;

// Takes the tolerance off before rounding up: 2.00005 gives 2, while 1.25 gives 2 and 2.5 gives 3.
int WholeScale(double factor) noexcept {
    // Written as a negated comparison so that NaN, for which every comparison is false, ends here
    // as 1.
    if (!(factor > 1 + kTolerance)) return 1;
    // The cap comes before the cast: infinity or a huge factor converted to int would be undefined
    // behaviour.
    if (!(factor < kMaxWholeScale)) return kMaxWholeScale;
    return static_cast<int>(std::ceil(factor - kTolerance));
}

// Each target pixel looks up its source by division: with n = 3, target column 7 reads source
// column 2. The alpha array is sized only for a picture that has one, so a picture without alpha
// stays without it.
Pixels Magnify(const Pixels& p, int n) {
    n = std::max(n, 1);
    Pixels out(p.width * n, p.height * n);
    if (p.HasAlpha()) out.alpha.resize(out.rgb.size());
    for (int y = 0; y < out.height; ++y) {
        const std::size_t from = static_cast<std::size_t>(y / n) * p.width;
        const std::size_t to = static_cast<std::size_t>(y) * out.width;
        for (int x = 0; x < out.width; ++x) {
            out.rgb[to + x] = p.rgb[from + x / n];
            if (p.HasAlpha()) out.alpha[to + x] = p.alpha[from + x / n];
        }
    }
    return out;
}

namespace {

// Multiplies the edges and not the sizes, so rectangles that share an edge at 1 still share it at
// n.
Rect Times(const Rect& r, int n) noexcept { return {r.left * n, r.top * n, r.right * n, r.bottom * n}; }

// Demands exactly twice the size in both directions. A @2x of another size is passed over, since
// its pixels would not line up with the 1× coordinates of the frames.
bool IsTwice(const std::optional<Pixels>& one, const std::optional<Pixels>& twice) noexcept {
    return one && twice && twice->width == 2 * one->width && twice->height == 2 * one->height;
}

// Which picture a part is drawn from at n, and the size of its blocks.
struct Choice {
    // Points into the bar the choice was made from and owns nothing, so that bar must outlive it.
    const Pixels* picture;
    int block;
    bool twice;
};
// The 1× picture must be present: it is dereferenced whenever the @2x is not taken. With a fitting
// @2x, n = 4 gives the @2x in blocks of 2; n = 3 gives the 1× in blocks of 3, because half a block
// cannot be drawn.
Choice Choose(const std::optional<Pixels>& one, const std::optional<Pixels>& twice, int n) noexcept {
    if (n % 2 == 0 && IsTwice(one, twice)) return {&*twice, n / 2, true};
    return {&*one, n, false};
}

// Copies the chosen picture at its own size and records its scale; Run does the enlarging later.
// Because it copies, the result does not depend on the bar's lifetime.
template <class T, class From>
View::Plane<T> PlaneOf(const Choice& c, From from) {
    View::Plane<T> plane{c.picture->width, c.picture->height, c.twice ? 2 : 1, {}, {}};
    // The colour plane keeps its alpha beside it for the later conversion in ComposePremultiplied;
    // a premultiplied plane carries alpha in its top byte and leaves this array empty.
    if constexpr (std::is_same_v<T, Rgb>) plane.alpha = c.picture->alpha;
    plane.px.reserve(c.picture->rgb.size());
    for (int y = 0; y < plane.height; ++y)
        for (int x = 0; x < plane.width; ++x) plane.px.push_back(from(*c.picture, x, y));
    return plane;
}

Rgb RgbOf(const Pixels& p, int x, int y) { return p.at(x, y); }
// Applied while the planes are built, so that an alpha skin is premultiplied once and not at each
// composition.
std::uint32_t PremultipliedOf(const Pixels& p, int x, int y) {
    return composer::Premultiply(p.at(x, y), p.AlphaAt(x, y));
}

// Each part chooses for itself, so one bar can mix @2x and 1× pictures; the scale kept in each
// plane is what evens them out again.
template <class T, class From>
View::Planes<T> PlanesOf(const composer::Bar& bar, int n, From from) {
    View::Planes<T> planes;
    planes.background = PlaneOf<T>(Choose(bar.background, bar.backgroundTwice, n), from);
    for (int i = 0; i < buttons::kCount; ++i)
        planes.strip[i] = PlaneOf<T>(Choose(bar.buttons[i].strip, bar.buttons[i].stripTwice, n), from);
    return planes;
}

// `count` pixels of row `y` of a plane drawn in blocks of `block`, from column x, put into `out`.
template <class T, class Put>
void Run(const View::Plane<T>& p, int block, int y, int x, int count, T* out, Put put) {
    // Needed before any indexing: a strip that lies wholly outside its box gives an empty run
    // whose x may be negative.
    if (count <= 0) return;
    const T* row = p.px.data() + static_cast<std::size_t>(y / block) * p.width;
    // Dividing once and then counting the phase avoids a division per pixel. With block = 3 and x
    // = 5 the run starts in source column 1 at phase 2, draws one pixel of it and moves on to
    // column 2.
    int from = x / block, phase = x % block;
    for (int k = 0; k < count; ++k) {
        put(out[k], row[from]);
        if (++phase == block) {
            phase = 0;
            ++from;
        }
    }
}

// One axis of the area average from `source` pixels to `size`: window pixel d spans source
// [d, d + 1) × source / size. In units of 1 / size of a source pixel (reduced by their common
// divisor to keep the weights small) d spans [d × source, (d + 1) × source) and source pixel s
// spans [s × size, (s + 1) × size); the weight is the overlap.
View::Taps TapsOf(int source, int size) {
    // Example: 200 source pixels to 150 have the divisor 50, so along = 4 and unit = 3. Window
    // pixel 0 spans [0, 4) and takes weights 3 and 1 of source pixels 0 and 1; pixel 1 spans [4,
    // 8) and takes 2 and 2 of pixels 1 and 2. Each pixel's weights add up to 4, which is the
    // total.
    View::Taps taps;
    // An empty axis keeps size 0, so the reductions have no pixels to loop over.
    if (source <= 0 || size <= 0) return taps;
    const int g = std::gcd(source, size);
    const std::int64_t along = source / g, unit = size / g;
    taps.size = size;
    taps.total = static_cast<std::uint32_t>(along);
    std::vector<std::vector<std::pair<int, std::uint32_t>>> each(static_cast<std::size_t>(size));
    for (int d = 0; d < size; ++d) {
        // 64-bit, as the product of a window position and a source size may not fit an int.
        const std::int64_t begin = d * along, end = begin + along;
        for (std::int64_t s = begin / unit; s * unit < end && s < source; ++s) {
            const std::int64_t overlap = std::min(end, (s + 1) * unit) - std::max(begin, s * unit);
            if (overlap > 0) each[d].emplace_back(static_cast<int>(s), static_cast<std::uint32_t>(overlap));
        }
        // Every window pixel gets the largest count, which lets readers find its taps by
        // multiplication instead of a table of offsets.
        taps.count = std::max(taps.count, static_cast<int>(each[d].size()));
    }
    for (const auto& pixel : each)
        for (int t = 0; t < taps.count; ++t) {
            const bool real = t < static_cast<int>(pixel.size());
            // Padding repeats the pixel's first source index, so a reader that does not skip zero
            // weights still reads within the source.
            taps.index.push_back(real ? pixel[t].first : pixel.front().first);
            taps.weight.push_back(real ? pixel[t].second : 0);
        }
    return taps;
}

// A colour averaged from others that came out as the key would be cut out: it goes one step off.
inline void Put(Rgb& to, std::uint8_t r, std::uint8_t g, std::uint8_t b) noexcept {
    to.r = r;
    to.g = g;
    // Moving blue alone is enough, as long as the key's own blue is not 254.
    to.b = r == composer::kSeeThrough.r && g == composer::kSeeThrough.g && b == composer::kSeeThrough.b ? 254
                                                                                                        : b;
}

// Adding half the divisor rounds to the nearest, halves up: 6 of 4 gives (6 + 2) / 4 = 2. The
// total must not be 0.
std::uint8_t Share(std::uint64_t sum, std::uint64_t total) noexcept {
    return static_cast<std::uint8_t>((sum + total / 2) / total);
}

// Share by one divisor for a whole picture without a division per channel: floor(a / d) is
// floor(a × m / 2^s) for every a below 2^31 with s = 31 + ceil(log2 d) and m = ceil(2^s / d)
// (Granlund and Montgomery); m × a stays below 2^64 while d is below 2^23.
struct Reciprocal {
    // A channel's sum is at most 255 × total, so with the rounding half it stays below 255.5 ×
    // 2^23, which is under the 2^31 the method needs.
    static constexpr std::uint64_t kLargest = std::uint64_t{1} << 23;
    std::uint64_t half, multiplier;
    int shift;
    explicit Reciprocal(std::uint64_t total) : half(total / 2), multiplier(1), shift(0) {
        while ((std::uint64_t{1} << shift) < total) ++shift;
        // The loop has left ceil(log2 total) in shift. For a total of 6 that is 3, so the shift
        // becomes 34 and the multiplier 2863311531; a sum of 20 then gives 23 × 2863311531 >> 34 =
        // 3, the same as 23 / 6.
        shift += 31;
        multiplier = ((std::uint64_t{1} << shift) + total - 1) / total;
    }
    [[nodiscard]] std::uint8_t operator()(std::uint64_t sum) const noexcept {
        return static_cast<std::uint8_t>(((sum + half) * multiplier) >> shift);
    }
};
// The same by division, for the larger ones.
struct Quotient {
    std::uint64_t total;
    [[nodiscard]] std::uint8_t operator()(std::uint64_t sum) const noexcept { return Share(sum, total); }
};

// A window row lies over at most this many source rows: more (a reduction to well below half the
// size, which no shell asks for) leaves the rest out.
constexpr int kMostTaps = 8;

// The source rows under window row y and their weights, the empty ones left out.
template <class T>
int RowsUnder(const View::Taps& down, int y, const T* whole, int wholeWidth, const T** rows,
              std::uint32_t* weights) {
    int count = 0;
    // Stops at kMostTaps because the callers' arrays hold no more.
    for (int t = y * down.count; t < (y + 1) * down.count && count < kMostTaps; ++t) {
        // Padding taps would add nothing to the sums, and skipping them spares a pass over a whole
        // source row.
        if (down.weight[t] == 0) continue;
        rows[count] = whole + static_cast<std::size_t>(down.index[t]) * wholeWidth;
        weights[count++] = down.weight[t];
    }
    return count;
}

// The four sums of the columns under window pixel x: the taps across, over the columns' sums.
inline void SumAcross(const View::Taps& across, int x, const std::uint32_t* columns, std::uint64_t* sum) {
    // `columns` holds four sums side by side for each source column, hence the index times 4.
    // Padding taps are multiplied in with weight 0, which is cheaper than a branch here.
    sum[0] = sum[1] = sum[2] = sum[3] = 0;
    const int* index = across.index.data() + static_cast<std::size_t>(x) * across.count;
    const std::uint32_t* weight = across.weight.data() + static_cast<std::size_t>(x) * across.count;
    for (int t = 0; t < across.count; ++t) {
        const std::uint64_t w = weight[t];
        const std::uint32_t* c = columns + static_cast<std::size_t>(index[t]) * 4;
        sum[0] += w * c[0];
        sum[1] += w * c[1];
        sum[2] += w * c[2];
        sum[3] += w * c[3];
    }
}

// Both reductions take the rows under a window row first, column by column, into four sums per
// source column, and then the columns under each window pixel: separable, so each source pixel is
// read once for each window row over it.
template <class Shares>
Pixels ReduceBy(const std::vector<Rgb>& whole, int wholeWidth, const View::Taps& across,
                const View::Taps& down, Shares share) {
    Pixels out(across.size, down.size);
    // The weight of one whole window pixel: the product of both axes' totals.
    const std::uint64_t total = static_cast<std::uint64_t>(across.total) * down.total;
    // Of each source column under the row: the see-through weight, and the others' red, green, blue.
    std::vector<std::uint32_t> columns(static_cast<std::size_t>(wholeWidth) * 4);
    for (int y = 0; y < down.size; ++y) {
        const Rgb* rows[kMostTaps];
        std::uint32_t weights[kMostTaps];
        const int count = RowsUnder(down, y, whole.data(), wholeWidth, rows, weights);
        std::uint32_t* c = columns.data();
        for (int x = 0; x < wholeWidth; ++x, c += 4) {
            // 32 bits hold a column's sums while down.total is below 2^24, as each is at most 255
            // × that total; SumAcross widens to 64 bits before multiplying by the weights across.
            std::uint32_t key = 0, r = 0, g = 0, b = 0;
            for (int t = 0; t < count; ++t) {
                const Rgb p = rows[t][x];
                const std::uint32_t w = weights[t];
                // A see-through pixel gives its weight but not its colour, or the key colour would
                // bleed into the edges of the shape.
                if (p == composer::kSeeThrough) {
                    key += w;
                    continue;
                }
                r += w * p.r;
                g += w * p.g;
                b += w * p.b;
            }
            c[0] = key;
            c[1] = r;
            c[2] = g;
            c[3] = b;
        }
        Rgb* to = out.rgb.data() + static_cast<std::size_t>(y) * out.width;
        for (int x = 0; x < across.size; ++x) {
            std::uint64_t sum[4];
            SumAcross(across, x, columns.data(), sum);
            const std::uint64_t key = sum[0], kept = total - key;
            // A tie goes to see-through. Past this test kept is more than half the total, so the
            // divisions below cannot be by 0. With a total of 16, a key weight of 8 cuts the pixel
            // out; one of 4 averages the rest over 12.
            if (2 * key >= total) {
                to[x] = composer::kSeeThrough;
                continue;
            }
            // Without see-through pixels the divisor is the same for the whole picture and the
            // prepared `share` serves; otherwise it varies from pixel to pixel and needs a real
            // division.
            const bool whole = key == 0;
            Put(to[x], whole ? share(sum[1]) : Share(sum[1], kept),
                whole ? share(sum[2]) : Share(sum[2], kept), whole ? share(sum[3]) : Share(sum[3], kept));
        }
    }
    return out;
}

// No case for the key is needed here: colours already carry their alpha as a factor, so averaging
// the four bytes alike weights them properly.
template <class Shares>
std::vector<std::uint32_t> ReduceBy(const std::vector<std::uint32_t>& whole, int wholeWidth,
                                    const View::Taps& across, const View::Taps& down, Shares share) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(across.size) *
                                   static_cast<std::size_t>(down.size));
    std::vector<std::uint32_t> columns(static_cast<std::size_t>(wholeWidth) * 4);
    for (int y = 0; y < down.size; ++y) {
        const std::uint32_t* rows[kMostTaps];
        std::uint32_t weights[kMostTaps];
        const int count = RowsUnder(down, y, whole.data(), wholeWidth, rows, weights);
        std::uint32_t* c = columns.data();
        for (int x = 0; x < wholeWidth; ++x, c += 4) {
            std::uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
            for (int t = 0; t < count; ++t) {
                const std::uint32_t p = rows[t][x], w = weights[t];
                s0 += w * (p & 0xFF);
                s1 += w * (p >> 8 & 0xFF);
                s2 += w * (p >> 16 & 0xFF);
                s3 += w * (p >> 24);
            }
            c[0] = s0;
            c[1] = s1;
            c[2] = s2;
            c[3] = s3;
        }
        std::uint32_t* to = out.data() + static_cast<std::size_t>(y) * across.size;
        for (int x = 0; x < across.size; ++x) {
            std::uint64_t sum[4];
            SumAcross(across, x, columns.data(), sum);
            // All four channels round by the same rule and divisor, so a colour that was at most
            // its alpha in the source stays so in the result.
            to[x] = static_cast<std::uint32_t>(share(sum[0])) |
                    static_cast<std::uint32_t>(share(sum[1])) << 8 |
                    static_cast<std::uint32_t>(share(sum[2])) << 16 |
                    static_cast<std::uint32_t>(share(sum[3])) << 24;
        }
    }
    return out;
}

// Picks the way to divide once per picture, outside the loops; both give the same rounding.
template <class T>
auto Reduce(const std::vector<T>& whole, int wholeWidth, const View::Taps& across, const View::Taps& down) {
    const std::uint64_t total = static_cast<std::uint64_t>(across.total) * down.total;
    if (total < Reciprocal::kLargest) return ReduceBy(whole, wholeWidth, across, down, Reciprocal(total));
    return ReduceBy(whole, wholeWidth, across, down, Quotient{total});
}

// Integer a × b / c, rounded down or up; all of them not negative, c above 0.
int ScaleDown(int a, int b, int c) noexcept { return static_cast<int>(static_cast<std::int64_t>(a) * b / c); }
// Adding c - 1 lifts any remainder to the next whole number: 5 × 3 / 2 gives 16 / 2 = 8, while an
// exact quotient is unchanged.
int ScaleUp(int a, int b, int c) noexcept {
    return static_cast<int>((static_cast<std::int64_t>(a) * b + c - 1) / c);
}

}  // namespace

composer::Bar WholeBar(const composer::Bar& bar, int n) {
    n = std::max(n, 1);
    // Starts from a copy so that what does not scale, such as the face colour, carries over. The
    // background must be present; a missing strip stays missing.
    composer::Bar out = bar;
    const Choice background = Choose(bar.background, bar.backgroundTwice, n);
    out.background = Magnify(*background.picture, background.block);
    // The enlarged picture is now the 1× one. A @2x left behind would belong to the old size, and
    // at n = 1 would be chosen again by a later call.
    out.backgroundTwice.reset();
    for (int i = 0; i < buttons::kCount; ++i) {
        const composer::Button& b = bar.buttons[i];
        composer::Button& to = out.buttons[i];
        if (b.strip) {
            const Choice strip = Choose(b.strip, b.stripTwice, n);
            to.strip = Magnify(*strip.picture, strip.block);
        }
        to.stripTwice.reset();
        to.box = Times(b.box, n);
        to.normal = Times(b.normal, n);
        to.pressed = Times(b.pressed, n);
    }
    out.hiddenTop = bar.hiddenTop * n;
    return out;
}

// Members are initialised in the order of their declaration, so n_ must stay declared before the
// whole sizes and rgb_, which use it. The bar needs its background and every strip, as the planes
// dereference them; afterwards the view holds no reference to it.
View::View(const composer::Bar& bar, double factor, int width, int height)
    : factor_(factor),
      n_(WholeScale(factor)),
      width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      wholeWidth_(bar.background->width * n_),
      wholeHeight_(bar.background->height * n_),
      oneWidth_(bar.background->width),
      oneHeight_(bar.background->height),
      hiddenTop_(bar.hiddenTop),
      buttonFace_(bar.buttonFace),
      rgb_(PlanesOf<Rgb>(bar, n_, RgbOf)) {
    twice_[0] = Choose(bar.background, bar.backgroundTwice, n_).twice;
    for (int i = 0; i < buttons::kCount; ++i) {
        const composer::Button& b = bar.buttons[i];
        twice_[i + 1] = Choose(b.strip, b.stripTwice, n_).twice;
        box_[i] = b.box;
        normal_[i] = b.normal;
        pressed_[i] = b.pressed;
    }
    // Must follow the loop above, which completes twice_. At a factor of 3.5 with a @2x, n_ is 4
    // but the reduction starts from 2, a quarter of the pixels.
    reduceFrom_ = UsedTwice() ? 2 : 1;
    if (bar.AlphaSkin()) premultiplied_ = PlanesOf<std::uint32_t>(bar, n_, PremultipliedOf);
    // An exact view leaves the taps empty, as neither composing function reads them then.
    if (!Exact()) {
        across_ = TapsOf(oneWidth_ * reduceFrom_, width_);
        down_ = TapsOf(oneHeight_ * reduceFrom_, height_);
    }
}

bool View::UsedTwice(int part) const noexcept {
    if (part < composer::Source::kBackground || part >= buttons::kCount) return false;
    // The background is entry 0 and button i entry i + 1, which relies on kBackground being -1.
    return twice_[part + 1];
}

bool View::UsedTwice() const noexcept {
    return std::any_of(std::begin(twice_), std::end(twice_), [](bool t) { return t; });
}

int View::HiddenTop() const noexcept {
    if (wholeHeight_ == 0) return 0;
    // Uses the window's real height, so the result fits the size the shell chose. A top of -58
    // with n_ = 2, a whole height of 120 and a window height of 90 gives -58 × 2 × 90 / 120 = -87.
    const double top = static_cast<double>(hiddenTop_) * n_ * height_ / wholeHeight_;
    return static_cast<int>(std::lround(top));
}

// The composer's order: the background, then each button's container over what lies below it,
// later buttons last; a container shows its strip where the strip reaches and its face elsewhere.
template <class T, class Put>
std::vector<T> View::ComposeAt(int at, const Planes<T>& planes, int held, T face, Put put) const {
    // `at` must be a multiple of each plane's scale, or a block would be 0 and Run would divide by
    // it. Both callers' values keep this: n_ is even when a @2x was chosen, and reduceFrom_ is
    // then 2.
    const int width = oneWidth_ * at, height = oneHeight_ * at;
    std::vector<T> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // The background is stored and not blended, so its own alpha reaches the result; `put` applies
    // to the buttons alone.
    const auto assign = [](T& to, T from) { to = from; };
    const int backgroundBlock = at / planes.background.scale;
    for (int y = 0; y < height; ++y)
        Run(planes.background, backgroundBlock, y, 0, width, out.data() + static_cast<std::size_t>(y) * width,
            assign);
    const Rect window{0, 0, width, height};
    for (int i = 0; i < buttons::kCount; ++i) {
        const Rect whole = Times(box_[i], at);
        const Rect box = composer::Intersection(whole, window);
        if (box.Empty()) continue;
        const Rect frame = Times(held == i ? pressed_[i] : normal_[i], at);
        const Plane<T>& strip = planes.strip[i];
        const int block = at / strip.scale;
        const int stripWidth = strip.width * block, stripHeight = strip.height * block;
        // Measured from the unclipped box: taking the clipped one would shift the picture of a
        // button that sticks out of the window.
        const int originX = whole.left + frame.left, originY = whole.top + frame.top;
        // The clamps split a row into face, strip and face. For a box 20 wide, a strip of 40 and a
        // frame at -20, from is the box's left edge and the run starts at strip column 20, so the
        // right half shows.
        const int from = std::clamp(originX, box.left, box.right);
        const int to = std::clamp(originX + stripWidth, box.left, box.right);
        for (int y = box.top; y < box.bottom; ++y) {
            T* row = out.data() + static_cast<std::size_t>(y) * width;
            const int sy = y - originY;
            if (sy < 0 || sy >= stripHeight) {
                for (int x = box.left; x < box.right; ++x) put(row[x], face);
                continue;
            }
            for (int x = box.left; x < from; ++x) put(row[x], face);
            Run(strip, block, sy, from - originX, to - from, row + from, put);
            for (int x = to; x < box.right; ++x) put(row[x], face);
        }
    }
    return out;
}

Pixels View::Compose(int held) const {
    // Button pixels replace what lies below, so a key-coloured strip pixel cuts a hole through the
    // background too.
    const auto assign = [](Rgb& to, Rgb from) { to = from; };
    if (!Exact())
        return Reduce(ComposeAt(reduceFrom_, rgb_, held, buttonFace_, assign), oneWidth_ * reduceFrom_,
                      across_, down_);
    Pixels out;
    out.width = width_;
    out.height = height_;
    out.rgb = ComposeAt(n_, rgb_, held, buttonFace_, assign);
    return out;
}

std::vector<std::uint32_t> View::ComposePremultiplied(int held) const {
    const auto over = [](std::uint32_t& below, std::uint32_t top) { below = composer::Over(top, below); };
    // Opaque, so blending the face covers the background completely, as plain assignment does in
    // Compose.
    const std::uint32_t face = composer::Premultiply(buttonFace_, 255);
    const int at = Exact() ? n_ : reduceFrom_;
    std::vector<std::uint32_t> whole;
    if (!premultiplied_.background.px.empty()) {
        whole = ComposeAt(at, premultiplied_, held, face, over);
    } else {
        // A colour-key skin asked for premultiplied pixels: rare, made for this once.
        Planes<std::uint32_t> planes;
        const auto convert = [](const Plane<Rgb>& p) {
            Plane<std::uint32_t> to{p.width, p.height, p.scale, {}, {}};
            to.px.reserve(p.px.size());
            for (std::size_t k = 0; k < p.px.size(); ++k) {
                const Rgb c = p.px[k];
                // A picture's own alpha decides when it has one; the key colour means see-through
                // only in a picture without.
                const std::uint32_t a = !p.alpha.empty() ? p.alpha[k] : c == composer::kSeeThrough ? 0 : 255;
                to.px.push_back(composer::Premultiply(c, a));
            }
            return to;
        };
        planes.background = convert(rgb_.background);
        for (int i = 0; i < buttons::kCount; ++i) planes.strip[i] = convert(rgb_.strip[i]);
        whole = ComposeAt(at, planes, held, face, over);
    }
    if (Exact()) return whole;
    return Reduce(whole, oneWidth_ * reduceFrom_, across_, down_);
}

int View::ButtonAt(int x, int y) const noexcept {
    // Also keeps the divisors below above 0: no x passes when width_ is 0, and no y when height_
    // is.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
    // The pixel's centre, (x + ½) × whole / size.
    const int wx = ScaleDown(2 * x + 1, wholeWidth_, 2 * width_);
    const int wy = ScaleDown(2 * y + 1, wholeHeight_, 2 * height_);
    // A centre inside the window falls inside the bar, unless the bar itself has no size.
    if (wx >= wholeWidth_ || wy >= wholeHeight_) return -1;
    // Backwards, because later buttons are drawn over earlier ones: where boxes overlap, the click
    // goes to the one on top.
    for (int i = buttons::kCount - 1; i >= 0; --i)
        if (Times(box_[i], n_).Contains(wx, wy)) return i;
    return -1;
}

std::vector<Rect> View::HeldChanged(int before, int held) const {
    std::vector<Rect> boxes;
    // A bar without size is refused here because the scaling below divides by the whole sizes.
    if (before == held || wholeWidth_ == 0 || wholeHeight_ == 0) return boxes;
    const Rect window{0, 0, wholeWidth_, wholeHeight_};
    for (const int changed : {before, held}) {
        if (changed < 0 || changed >= buttons::kCount) continue;
        // Clipping also makes the edges non-negative, which ScaleDown and ScaleUp require. The
        // whole box is enough, since holding a button changes nothing outside it.
        const Rect box = composer::Intersection(Times(box_[changed], n_), window);
        if (box.Empty()) continue;
        // A window pixel on the box's edge mixes in pixels of the button, so it must be redrawn
        // too. From 200 to 150, edges 25 and 51 fall at 18.75 and 38.25 and become 18 and 39.
        const Rect screen{ScaleDown(box.left, width_, wholeWidth_), ScaleDown(box.top, height_, wholeHeight_),
                          ScaleUp(box.right, width_, wholeWidth_),
                          ScaleUp(box.bottom, height_, wholeHeight_)};
        if (!screen.Empty()) boxes.push_back(screen);
    }
    return boxes;
}

}  // namespace core::scale

// The bar at any factor and any window size: the window is exactly its size; at a whole scale it
// is the composer's bar at that scale pixel for pixel; premultiplied pixels stay premultiplied;
// every pixel a held button changes lies in what HeldChanged names, inside the window; and a
// click lands on a button or nothing.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "ScaleInput.h"
#include "core/Compose.h"
#include "core/Scale.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Reader in(data, size);
    const scale_input::Scenario s = scale_input::Read(in);
    const core::scale::View view(s.bar, s.factor, s.width, s.height);
    const int n = view.Whole();
    const bool exact = s.width == s.bar.background->width * n && s.height == s.bar.background->height * n;
    const core::composer::Bar whole = core::scale::WholeBar(s.bar, n);
    const std::size_t pixels = static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height);
    const core::composer::Pixels none = view.Compose(-1);
    for (int held = -1; held < core::buttons::kCount; ++held) {
        const core::composer::Pixels colours = view.Compose(held);
        const std::vector<std::uint32_t> premultiplied = view.ComposePremultiplied(held);
        FUZZ_CHECK(colours.width == s.width && colours.height == s.height && colours.rgb.size() == pixels,
                   "%d x %d for %d x %d", colours.width, colours.height, s.width, s.height);
        FUZZ_CHECK(premultiplied.size() == pixels, "%zu pixels", premultiplied.size());
        if (exact) {
            FUZZ_CHECK(colours == core::composer::Compose(whole, held), "held %d at %d", held, n);
            FUZZ_CHECK(premultiplied == core::composer::ComposePremultiplied(whole, held), "held %d at %d",
                       held, n);
        }
        for (const std::uint32_t c : premultiplied) {
            const std::uint32_t a = c >> 24;
            FUZZ_CHECK(a >= (c >> 16 & 0xFF) && a >= (c >> 8 & 0xFF) && a >= (c & 0xFF), "%08x", c);
        }
        const std::vector<core::composer::Rect> boxes = view.HeldChanged(-1, held);
        for (const core::composer::Rect& r : boxes)
            FUZZ_CHECK(r.left >= 0 && r.top >= 0 && r.right <= s.width && r.bottom <= s.height && !r.Empty(),
                       "(%d, %d)-(%d, %d) in %d x %d", r.left, r.top, r.right, r.bottom, s.width, s.height);
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                if (colours.at(x, y) == none.at(x, y)) continue;
                bool named = false;
                for (const core::composer::Rect& r : boxes) named = named || r.Contains(x, y);
                FUZZ_CHECK(named, "(%d, %d) changed by %d, not named", x, y, held);
            }
    }
    for (int y = -1; y <= s.height; ++y)
        for (int x = -1; x <= s.width; ++x) {
            const int button = view.ButtonAt(x, y);
            FUZZ_CHECK(button >= -1 && button < core::buttons::kCount, "%d at (%d, %d)", button, x, y);
        }
    return 0;
}

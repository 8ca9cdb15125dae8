#pragma once
// The auto-hide fuzz input, field by field in the order it is read: a bar and a state to slide
// from, then events (polls and timer ticks) played on a bar that starts as the program starts it.
// The seed maker writes the same fields, so seeds can be real scenarios.
#include <cstdint>

#include "FuzzSupport.h"
#include "core/AutoHide.h"

namespace autohide_input {

struct Scenario {
    // Twips per pixel: with the top bit clear, 1440 over a whole number of dots per inch
    // (1 + value % 1440); with it set, any factor from 1 to 1440.
    std::uint32_t factorX = 0, factorY = 0;
    std::int32_t leftPx = 0;  // the bar's left edge, pixels (modulo 2^20)
    std::uint16_t widthPx = 0, heightPx = 0;
    std::int16_t padding = 0;    // twips
    std::int16_t hiddenTop = 0;  // twips
    std::uint8_t topKind = 0;    // how topValue gives the top to slide from (see the fuzz target)
    std::int32_t topValue = 0;
    std::uint8_t flags = 0;  // bit 0: hidden; bit 1: the opposite slide is running as well
};

// A factor as Scenario's comment says.
inline double Factor(std::uint32_t v) {
    if (!(v & 0x80000000u)) return 1440.0 / (1 + v % 1440);
    return 1 + (v & 0x7FFFFFFFu) * (1439.0 / 0x7FFFFFFF);
}

// The bar a scenario describes, hidden at `hiddenTop` twips.
inline core::autohide::Geometry BarOf(const Scenario& s, std::int16_t hiddenTop) {
    const double x = Factor(s.factorX);
    const double y = Factor(s.factorY);
    return {static_cast<float>(s.leftPx % (1 << 20) * x),
            static_cast<float>(s.widthPx * x),
            static_cast<float>(s.heightPx * y),
            s.padding,
            hiddenTop,
            x,
            y};
}

enum EventKind : std::uint8_t {
    kPollNearBar,    // pointer int16 a pixels right of the bar's left edge, on screen row int16 b
    kPollAnywhere,   // pointer at (a, b)
    kTimerTick,      // one tick of the running slide, if any
    kSlideToTheEnd,  // ticks until the running slide ends
};

struct Event {
    std::uint8_t kind = 0;  // an EventKind, modulo 4
    std::int32_t a = 0, b = 0;
};

inline Scenario ReadScenario(fuzz::Reader& in) {
    Scenario s;
    s.factorX = in.U32();
    s.factorY = in.U32();
    s.leftPx = in.I32();
    s.widthPx = in.U16();
    s.heightPx = in.U16();
    s.padding = in.I16();
    s.hiddenTop = in.I16();
    s.topKind = in.U8();
    s.topValue = in.I32();
    s.flags = in.U8();
    return s;
}

inline void Write(fuzz::Writer& out, const Scenario& s) {
    out.U32(s.factorX);
    out.U32(s.factorY);
    out.I32(s.leftPx);
    out.U16(s.widthPx);
    out.U16(s.heightPx);
    out.I16(s.padding);
    out.I16(s.hiddenTop);
    out.U8(s.topKind);
    out.I32(s.topValue);
    out.U8(s.flags);
}

inline Event ReadEvent(fuzz::Reader& in) {
    Event e;
    e.kind = in.U8();
    e.a = in.I32();
    e.b = in.I32();
    return e;
}

inline void Write(fuzz::Writer& out, const Event& e) {
    out.U8(e.kind);
    out.I32(e.a);
    out.I32(e.b);
}

}  // namespace autohide_input

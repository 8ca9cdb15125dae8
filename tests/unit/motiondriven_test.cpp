#include "core/MotionDriven.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using core::autohide::Geometry;
using core::autohide::State;

// A 200 x 120 pixel bar at pixel 100 with a 6 px margin and a 4 px handle: 116 px to slide, not a
// multiple of the 5 px step.
Geometry Bar(double factor, int paddingPx = 6, int handlePx = 4, int heightPx = 120) {
    const float height = static_cast<float>(heightPx * factor);
    const auto handle = static_cast<std::int16_t>(std::nearbyint(handlePx * factor));
    return {static_cast<float>(100 * factor),
            static_cast<float>(200 * factor),
            height,
            static_cast<std::int16_t>(std::nearbyint(paddingPx * factor)),
            static_cast<std::int16_t>(std::nearbyint(handle - height)),
            factor,
            factor};
}

// The pointer at (x, y) for some ticks of 10 ms.
struct Hold {
    int x, y, ticks;
};

std::vector<std::pair<int, int>> PointerPerTick(const std::vector<Hold>& path) {
    std::vector<std::pair<int, int>> at;
    for (const Hold& h : path)
        for (int i = 0; i < h.ticks; ++i) at.emplace_back(h.x, h.y);
    return at;
}

// What a slide does that anyone can see: where the bar is, whether it counts as hidden, and each
// time it is raised, in order.
struct Step {
    float top;
    bool hidden;
    bool raise;
    friend bool operator==(const Step& a, const Step& b) {
        return a.top == b.top && a.hidden == b.hidden && a.raise == b.raise;
    }
};

std::string Describe(const std::vector<Step>& steps) {
    std::string text;
    for (const Step& s : steps)
        text += std::to_string(static_cast<int>(s.top)) + (s.hidden ? "h" : "") + (s.raise ? "^" : "") + " ";
    return text;
}

void Record(std::vector<Step>& trace, const State& before, const State& after, bool raise) {
    if (raise || after.top != before.top || after.hidden != before.hidden)
        trace.push_back({after.top, after.hidden, raise});
}

// The Windows bar's way: the near test on every tick, after the slide's step of that tick.
std::vector<Step> Polled(const Geometry& bar, const std::vector<std::pair<int, int>>& pointer) {
    std::vector<Step> trace;
    State state;
    for (const auto& [x, y] : pointer) {
        State before = state;
        if (state.slideDown)
            state = core::autohide::SlideDownTick(bar, state);
        else if (state.slideUp)
            state = core::autohide::SlideUpTick(bar, state);
        Record(trace, before, state, false);
        before = state;
        bool raise = false;
        switch (core::autohide::Poll(bar, state, x, y)) {
            case core::autohide::PollAction::SlideDown:
                raise = !state.slideDown;
                state.slideDown = true;
                break;
            case core::autohide::PollAction::SlideUp:
                state.slideUp = true;
                break;
            case core::autohide::PollAction::Nothing:
                break;
        }
        Record(trace, before, state, raise);
    }
    return trace;
}

struct MotionRun {
    std::vector<Step> trace;
    int nearTests = 0;
    int ticks = 0;
};

// The Linux bar's way: the near test when the bar is shown, when the pointer moves and when a
// slide ends; the slide timer runs only while a slide does (its first tick one tick after it starts).
MotionRun Driven(const Geometry& bar, const std::vector<std::pair<int, int>>& pointer) {
    MotionRun run;
    core::motion::Driver driver(bar, State{});
    auto look = [&](int x, int y) {
        const State before = driver.State();
        const core::motion::Effects e = driver.PointerAt(x, y);
        ++run.nearTests;
        Record(run.trace, before, driver.State(), e.raise);
    };
    bool timerRuns = false;
    for (std::size_t t = 0; t < pointer.size(); ++t) {
        const auto [x, y] = pointer[t];
        if (t == 0) look(x, y);
        if (timerRuns) {
            const State before = driver.State();
            const core::motion::Effects e = driver.Tick();
            ++run.ticks;
            EXPECT_EQ(e.moved, driver.State().top != before.top);
            Record(run.trace, before, driver.State(), false);
            if (e.lookAgain) look(x, y);
        }
        if (t > 0 && pointer[t - 1] != pointer[t]) look(x, y);
        timerRuns = driver.Sliding();
    }
    return run;
}

// Hidden at each end of a slide, in order.
std::vector<bool> Ends(const std::vector<Step>& trace) {
    std::vector<bool> ends;
    bool hidden = false;
    for (const Step& s : trace)
        if (s.hidden != hidden) ends.push_back(hidden = s.hidden);
    return ends;
}

struct PathCase {
    const char* what;
    Geometry bar;
    std::vector<Hold> path;
    std::vector<bool> ends;  // Hidden at each slide's end
};

constexpr int kAway = 600;       // far right of the bar
constexpr int kSlideTicks = 25;  // 116 px: 23 full steps, a clamped one, and the tick that ends it

TEST(MotionDriven, SlidesAsThePollingBarDoesOnTheSamePointerPaths) {
    const Geometry bar15 = Bar(15), bar12 = Bar(12);
    const PathCase cases[] = {
        {"the pointer away from the start: up, and it stays up", bar15, {{kAway, 400, 60}}, {true}},
        {"on the bar from the start: it stays", bar15, {{150, 30, 60}}, {}},
        {"away, then over the strip", bar15, {{kAway, 400, 40}, {150, 1, 40}}, {true, false}},
        {"leaves during the slide down: it ends first, then goes up",
         bar15,
         {{kAway, 400, 40}, {150, 1, 5}, {kAway, 400, 60}},
         {true, false, true}},
        {"comes back during the slide up: it ends first, then comes down",
         bar15,
         {{kAway, 400, 3}, {150, 1, 60}},
         {true, false}},
        {"leaves on the very tick the slide up ends",
         bar15,
         {{kAway, 400, kSlideTicks}, {150, 1, 40}},
         {true, false}},
        {"leaves one tick before the slide up ends",
         bar15,
         {{kAway, 400, kSlideTicks - 1}, {150, 1, 40}},
         {true, false}},
        {"leaves one tick after the slide up ends",
         bar15,
         {{kAway, 400, kSlideTicks + 1}, {150, 1, 40}},
         {true, false}},
        {"moves about on the strip while hidden and during the slide down",
         bar15,
         {{kAway, 400, 30}, {150, 1, 2}, {160, 2, 3}, {170, 3, 4}, {180, 1, 40}},
         {true, false}},
        {"the margin's bounds while hidden: beyond, beyond, beyond, then the last near row",
         bar15,
         {{kAway, 400, 30}, {150, 4 + 6 + 1, 5}, {100 - 6, 1, 5}, {300 + 6 + 1, 1, 5}, {150, 4 + 6, 40}},
         {true, false}},
        {"the top row over a shown bar with no margin", Bar(15, 0, 1), {{150, 0, 30}}, {}},
        {"the top row at the bar's very left edge with no margin", Bar(15, 0, 1), {{100, 0, 40}}, {true}},
        {"a handle as tall as the bar: each slide ends at once",
         Bar(15, 6, 120),
         {{kAway, 400, 5}, {150, 1, 5}, {kAway, 400, 5}},
         {true, false, true}},
        {"back and forth every tick: neither slide turns back",
         bar12,
         {{kAway, 400, 1},
          {150, 1, 1},
          {kAway, 400, 1},
          {150, 1, 1},
          {kAway, 400, 40},
          {150, 2, 1},
          {kAway, 400, 1},
          {150, 2, 40}},
         {true, false}},
    };
    for (const PathCase& c : cases) {
        const auto pointer = PointerPerTick(c.path);
        const std::vector<Step> polled = Polled(c.bar, pointer);
        const MotionRun driven = Driven(c.bar, pointer);
        EXPECT_EQ(Describe(driven.trace), Describe(polled)) << c.what;
        EXPECT_EQ(Ends(polled), c.ends) << c.what << ": " << Describe(polled);
    }
}

TEST(MotionDriven, AStillPointerOverAStillBarCostsNoTick) {
    const auto pointer = PointerPerTick({{kAway, 400, 100}, {150, 1, 200}});
    const MotionRun run = Driven(Bar(15), pointer);
    // One slide up, one down, nothing in between or after: the look at the start, the move's, and
    // one at each end.
    EXPECT_EQ(run.ticks, 2 * kSlideTicks);
    EXPECT_EQ(run.nearTests, 1 + 1 + 2);
}

TEST(MotionDriven, RandomWalksAcrossTheMarginSlideAsThePollingBarDoes) {
    std::mt19937 random(20240611);
    for (const double factor : {15.0, 12.0, 14.4}) {
        const Geometry bar = Bar(factor, 3, 5);
        for (int walk = 0; walk < 40; ++walk) {
            // Around the bar's edges, where the near test changes its mind, held 1 to 30 ticks.
            std::vector<Hold> path;
            for (int i = 0; i < 60; ++i) {
                const int x = std::uniform_int_distribution<int>(90, 310)(random);
                const int y = std::uniform_int_distribution<int>(0, 130)(random);
                path.push_back({x, y, std::uniform_int_distribution<int>(1, 30)(random)});
            }
            const auto pointer = PointerPerTick(path);
            const std::vector<Step> polled = Polled(bar, pointer);
            ASSERT_EQ(Describe(Driven(bar, pointer).trace), Describe(polled))
                << "factor " << factor << ", walk " << walk;
        }
    }
}

TEST(MotionDriven, TicksWithoutASlideDoNothing) {
    core::motion::Driver driver(Bar(15), State{});
    const core::motion::Effects e = driver.Tick();
    EXPECT_FALSE(e.moved || e.lookAgain || e.raise);
    EXPECT_EQ(driver.State(), State{});
}

}  // namespace

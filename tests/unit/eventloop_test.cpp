// The Linux shells' event loop, on pipes and real time: which handlers a turn calls, and in what
// order, never how long anything takes.
#include "posix/EventLoop.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "posix/OwnedFd.h"

namespace {

using posix::EventLoop;
using posix::OwnedFd;
using namespace std::chrono_literals;
using Clock = EventLoop::Clock;

class Pipe {
public:
    Pipe() {
        int fds[2] = {-1, -1};
        EXPECT_EQ(pipe(fds), 0);
        read_ = OwnedFd(fds[0]);
        write_ = OwnedFd(fds[1]);
    }
    int ReadEnd() const { return read_.get(); }
    int WriteEnd() const { return write_.get(); }
    void Write() const { EXPECT_EQ(write(write_.get(), "x", 1), 1); }
    void Drain() const {
        char buffer[16];
        EXPECT_GT(read(read_.get(), buffer, sizeof buffer), 0);
    }
    void CloseWriter() { write_ = OwnedFd(); }

private:
    OwnedFd read_, write_;
};

// Runs the loop until a handler quits it or 5 s pass; whether a handler quit it.
bool RunWithin(EventLoop& loop) {
    bool gaveUp = false;
    EventLoop::Timer watchdog(loop, [&] {
        gaveUp = true;
        loop.Quit();
    });
    watchdog.At(Clock::now() + 5s);
    loop.Run();
    return !gaveUp;
}

// One turn that does not sleep: a timer due at once ends it, after the descriptors' handlers and
// the timers due before it.
void OneTurn(EventLoop& loop) {
    EventLoop::Timer end(loop, [&] { loop.Quit(); });
    end.At(Clock::now());
    loop.Run();
}

std::string Events(short revents) {
    std::string text;
    if (revents & POLLIN) text += "in";
    if (revents & POLLOUT) text += "out";
    if (revents & POLLHUP) text += "hup";
    return text.empty() ? "0" : text;
}

TEST(EventLoop, ATurnCallsTheHandlersOfTheReadyDescriptorsInOrder) {
    const struct {
        const char* what;
        bool writeA, writeB, closeB;
        const char* expected;
    } cases[] = {
        {"none ready", false, false, false, ""},
        {"one readable", true, false, false, "a:in "},
        {"the other readable", false, true, false, "b:in "},
        {"both, in the order they were registered", true, true, false, "a:in b:in "},
        {"a writer gone", false, false, true, "b:hup "},
        {"a writer gone after writing", false, true, true, "b:inhup "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EventLoop loop;
        Pipe a, b;
        std::string log;
        const auto handler = [&](const char* name) {
            return [&log, name](short revents) { log += std::string(name) + ":" + Events(revents) + " "; };
        };
        EventLoop::Watch wa(loop, a.ReadEnd(), POLLIN, handler("a"));
        EventLoop::Watch wb(loop, b.ReadEnd(), POLLIN, handler("b"));
        if (c.writeA) a.Write();
        if (c.writeB) b.Write();
        if (c.closeB) b.CloseWriter();
        OneTurn(loop);
        EXPECT_EQ(log, c.expected);
    }
}

TEST(EventLoop, AWatchWaitsOnWhatItWasLastSetTo) {
    EventLoop loop;
    Pipe a, b;
    a.Write();
    std::string log;
    EventLoop::Watch watch(loop, a.ReadEnd(), POLLIN, [&](short revents) { log += Events(revents) + " "; });
    EXPECT_EQ(loop.Watched(), 1u);
    watch.Set(-1, POLLIN);  // a bus not connected yet
    EXPECT_EQ(loop.Watched(), 0u);
    OneTurn(loop);
    watch.Set(b.WriteEnd(), POLLOUT);  // the same watch, another descriptor and other events
    OneTurn(loop);
    watch.Set(b.WriteEnd(), POLLIN);  // a pipe's writing end never becomes readable
    OneTurn(loop);
    watch.Set(a.ReadEnd(), POLLIN);
    OneTurn(loop);
    EXPECT_EQ(log, "out in ");
}

TEST(EventLoop, InputAlreadyQueuedIsHandledWithoutWaiting) {
    // As Xlib's queue: read from the descriptor already, so poll() would never tell.
    EventLoop loop;
    Pipe silent;
    int queued = 3, asked = 0;
    std::string log;
    EventLoop::Watch watch(
        loop, silent.ReadEnd(), POLLIN,
        [&](short revents) {
            log += Events(revents) + " ";
            if (--queued == 0) loop.Quit();
        },
        [&] {
            ++asked;
            return queued > 0;
        });
    ASSERT_TRUE(RunWithin(loop)) << "it slept with input queued";
    EXPECT_EQ(log, "0 0 0 ");
    EXPECT_EQ(asked, 3);  // before every wait
}

TEST(EventLoop, IdleItSleepsUntilADescriptorIsReady) {
    EventLoop loop;
    Pipe later;
    int waits = 0;
    EventLoop::Watch watch(
        loop, later.ReadEnd(), POLLIN, [&](short) { loop.Quit(); },
        [&] {
            ++waits;
            return false;
        });
    EXPECT_FALSE(loop.NextDeadline());
    std::thread writer([&] {
        std::this_thread::sleep_for(50ms);
        later.Write();
    });
    loop.Run();
    writer.join();
    EXPECT_EQ(waits, 1) << "it woke up before the descriptor was ready";
}

// What a turn of timers does; each scene ends with `end`, a one-shot timer that quits.
struct TimerScene {
    EventLoop loop;
    std::string log;
    EventLoop::Timer end{loop, [this] {
                             log += "end";
                             loop.Quit();
                         }};
    EventLoop::Timer a, b;
    int count = 0;
    EventLoop::Time Past(int ms) const { return EventLoop::Time{} + std::chrono::milliseconds(ms); }
    EventLoop::Time Soon(int ms) const { return Clock::now() + std::chrono::milliseconds(ms); }
};

TEST(EventLoop, TimersFireWhileArmed) {
    const struct {
        const char* what;
        std::function<void(TimerScene&)> arm;
        const char* expected;
    } cases[] = {
        {"a periodic timer ticks until it stops itself",
         [](TimerScene& s) {
             s.a = EventLoop::Timer(s.loop, [&s] {
                 s.log += "a ";
                 if (++s.count < 3) return;
                 s.a.Stop();
                 s.end.At(s.Soon(20));
             });
             s.a.Every(1ms);
         },
         "a a a end"},
        {"a timer stopped before it is due never fires",
         [](TimerScene& s) {
             s.a = EventLoop::Timer(s.loop, [&s] { s.log += "a "; });
             s.a.Every(1ms);
             s.a.Stop();
             s.b = EventLoop::Timer(s.loop, [&s] { s.log += "b "; });
             s.b.At(s.Soon(1));
             s.b.Stop();
             s.end.At(s.Soon(20));
         },
         "end"},
        {"a one-shot deadline fires once",
         [](TimerScene& s) {
             s.a = EventLoop::Timer(s.loop, [&s] { s.log += "a "; });
             s.a.At(s.Soon(2));
             s.end.At(s.Soon(20));
         },
         "a end"},
        {"a deadline re-armed by its own handler",
         [](TimerScene& s) {
             s.a = EventLoop::Timer(s.loop, [&s] {
                 s.log += "a ";
                 if (++s.count < 3)
                     s.a.At(s.Soon(1));
                 else
                     s.end.At(s.Soon(20));
             });
             s.a.At(s.Past(0));
         },
         "a a a end"},
        {"a periodic timer armed again runs on the new interval",
         [](TimerScene& s) {
             s.a = EventLoop::Timer(s.loop, [&s] {
                 s.log += "a ";
                 if (++s.count == 1) s.a.Every(1h);  // not again within the scene
             });
             s.a.Every(1ms);
             s.end.At(s.Soon(20));
         },
         "a end"},
        {"a one-shot made periodic, and a periodic made one-shot",
         [](TimerScene& s) {
             s.a = EventLoop::Timer(s.loop, [&s] {
                 s.log += "a ";
                 if (++s.count == 2) s.a.At(s.Soon(1));
                 if (s.count == 3) s.end.At(s.Soon(20));
             });
             s.a.At(s.Past(0));
             s.a.Every(1ms);
         },
         "a a a end"},
        {"deadlines past are called earliest first, equal ones in the order registered",
         [](TimerScene& s) {
             s.a = EventLoop::Timer(s.loop, [&s] { s.log += "a "; });
             s.b = EventLoop::Timer(s.loop, [&s] { s.log += "b "; });
             s.a.At(s.Past(2));
             s.b.At(s.Past(1));
             s.end.At(s.Past(2));  // registered first
         },
         "b end"},
        {"a timer stopped by an earlier handler of the same turn is not called",
         [](TimerScene& s) {
             s.a = EventLoop::Timer(s.loop, [&s] {
                 s.log += "a ";
                 s.b.Stop();
             });
             s.b = EventLoop::Timer(s.loop, [&s] { s.log += "b "; });
             s.a.At(s.Past(1));
             s.b.At(s.Past(2));
             s.end.At(s.Soon(20));
         },
         "a end"},
        {"a timer moved later by an earlier handler of the same turn waits",
         [](TimerScene& s) {
             s.a = EventLoop::Timer(s.loop, [&s] {
                 s.log += "a ";
                 s.b.At(s.Soon(5));
             });
             s.b = EventLoop::Timer(s.loop, [&s] {
                 s.log += "b ";
                 s.end.At(s.Past(0));
             });
             s.a.At(s.Past(1));
             s.b.At(s.Past(2));
         },
         "a b end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TimerScene scene;
        c.arm(scene);
        ASSERT_TRUE(RunWithin(scene.loop));
        EXPECT_EQ(scene.log, c.expected);
    }
}

TEST(EventLoop, ALatePeriodicTimerIsCalledOnceAndKeepsItsSchedule) {
    EventLoop loop;
    int ticks = 0;
    EventLoop::Timer timer(loop, [&] { ++ticks; });
    timer.Every(1ms);
    std::this_thread::sleep_for(20ms);  // many intervals missed
    const EventLoop::Time before = Clock::now();
    OneTurn(loop);
    EXPECT_EQ(ticks, 1);
    ASSERT_TRUE(loop.NextDeadline());
    EXPECT_GT(*loop.NextDeadline(), before) << "the missed intervals are still due";
    EXPECT_TRUE(timer.Armed());
}

// Sources added and dropped by handlers, their own included (the sanitizers catch a handler run
// after its source has gone).
struct SourceScene {
    EventLoop loop;
    Pipe a, b, c;
    std::string log;
    std::optional<EventLoop::Watch> wa, wb, wc;
    std::optional<EventLoop::Timer> ta, tb;
    EventLoop::Timer end{loop, [this] {
                             log += "end";
                             loop.Quit();
                         }};
    EventLoop::Watch::Handler Note(const char* name, const Pipe& pipe) {
        return [this, name, &pipe](short) {
            log += std::string(name) + " ";
            pipe.Drain();
        };
    }
};

TEST(EventLoop, HandlersMayAddAndDropSources) {
    const struct {
        const char* what;
        std::function<void(SourceScene&)> arm;
        const char* expected;
    } cases[] = {
        {"a watch dropped by its own handler",
         [](SourceScene& s) {
             s.wa.emplace(s.loop, s.a.ReadEnd(), POLLIN, [&s](short) {
                 s.log += "a ";
                 s.wa.reset();  // the pipe stays readable: called again if still registered
             });
             s.a.Write();
             s.end.At(Clock::now() + 20ms);
         },
         "a end"},
        {"a ready watch dropped by the handler before it",
         [](SourceScene& s) {
             s.wa.emplace(s.loop, s.a.ReadEnd(), POLLIN, [&s](short) {
                 s.Note("a", s.a)(0);
                 s.wb.reset();
             });
             s.wb.emplace(s.loop, s.b.ReadEnd(), POLLIN, s.Note("b", s.b));
             s.a.Write();
             s.b.Write();
             s.end.At(Clock::now() + 20ms);
         },
         "a end"},
        {"a watch added by a handler, for a ready descriptor, waits for the next turn",
         [](SourceScene& s) {
             s.wa.emplace(s.loop, s.a.ReadEnd(), POLLIN, [&s](short) {
                 s.Note("a", s.a)(0);
                 s.wc.emplace(s.loop, s.c.ReadEnd(), POLLIN, [&s](short) {
                     s.Note("c", s.c)(0);
                     s.end.At(EventLoop::Time{});
                 });
             });
             s.ta.emplace(s.loop, [&s] { s.log += "t "; });  // the end of the first turn
             s.ta->At(EventLoop::Time{});
             s.a.Write();
             s.c.Write();
         },
         "a t c end"},
        {"a watch replaced by its own handler",
         [](SourceScene& s) {
             s.wa.emplace(s.loop, s.a.ReadEnd(), POLLIN, [&s](short) {
                 s.log += "a ";
                 s.wa = EventLoop::Watch(s.loop, s.a.ReadEnd(), POLLIN, [&s](short) {
                     s.Note("a2", s.a)(0);
                     s.end.At(EventLoop::Time{});
                 });
             });
             s.a.Write();
         },
         "a a2 end"},
        {"a timer dropped by its own handler",
         [](SourceScene& s) {
             s.ta.emplace(s.loop, [&s] {
                 s.log += "t ";
                 s.ta.reset();
             });
             s.ta->Every(1ms);
             s.end.At(Clock::now() + 20ms);
         },
         "t end"},
        {"a due timer dropped by a descriptor's handler in the same turn",
         [](SourceScene& s) {
             s.wa.emplace(s.loop, s.a.ReadEnd(), POLLIN, [&s](short) {
                 s.Note("a", s.a)(0);
                 s.ta.reset();
             });
             s.ta.emplace(s.loop, [&s] { s.log += "t "; });
             s.ta->At(EventLoop::Time{});
             s.a.Write();
             s.end.At(Clock::now() + 20ms);
         },
         "a end"},
        {"a timer added by a timer's handler",
         [](SourceScene& s) {
             s.ta.emplace(s.loop, [&s] {
                 s.log += "t ";
                 s.tb.emplace(s.loop, [&s] {
                     s.log += "u ";
                     s.end.At(EventLoop::Time{});
                 });
                 s.tb->At(EventLoop::Time{});
             });
             s.ta->At(EventLoop::Time{});
         },
         "t u end"},
        {"quitting leaves the rest of the turn",
         [](SourceScene& s) {
             s.wa.emplace(s.loop, s.a.ReadEnd(), POLLIN, [&s](short) {
                 s.Note("a", s.a)(0);
                 s.loop.Quit();
             });
             s.wb.emplace(s.loop, s.b.ReadEnd(), POLLIN, s.Note("b", s.b));
             s.ta.emplace(s.loop, [&s] { s.log += "t "; });
             s.ta->At(EventLoop::Time{});
             s.a.Write();
             s.b.Write();
         },
         "a "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SourceScene scene;
        c.arm(scene);
        ASSERT_TRUE(RunWithin(scene.loop));
        EXPECT_EQ(scene.log, c.expected);
    }
}

TEST(EventLoop, QuitLeavesTheRestForTheNextRun) {
    EventLoop loop;
    Pipe a, b;
    std::string log;
    EventLoop::Watch wa(loop, a.ReadEnd(), POLLIN, [&](short) {
        log += "a ";
        a.Drain();
        loop.Quit();
    });
    EventLoop::Watch wb(loop, b.ReadEnd(), POLLIN, [&](short) {
        log += "b ";
        b.Drain();
        loop.Quit();
    });
    a.Write();
    b.Write();
    ASSERT_TRUE(RunWithin(loop));
    ASSERT_TRUE(RunWithin(loop));
    EXPECT_EQ(log, "a b ");
}

TEST(EventLoop, SourcesMayOutliveTheLoop) {
    Pipe a;
    auto loop = std::make_unique<EventLoop>();
    EventLoop::Watch watch(*loop, a.ReadEnd(), POLLIN, [](short) {});
    EventLoop::Timer timer(*loop, [] {});
    timer.Every(1ms);
    loop.reset();
    watch.Set(a.WriteEnd(), POLLOUT);
    timer.Stop();
    EXPECT_FALSE(timer.Armed());
}  // dropped after their loop: nothing to tell it

volatile sig_atomic_t g_signals = 0;
void CountSignal(int) { g_signals = g_signals + 1; }

TEST(EventLoop, ASignalWhileItWaitsDoesNotEndTheLoop) {
    struct sigaction action {};
    action.sa_handler = CountSignal;  // no SA_RESTART: poll() fails with EINTR
    sigemptyset(&action.sa_mask);
    struct sigaction saved {};
    ASSERT_EQ(sigaction(SIGUSR1, &action, &saved), 0);
    g_signals = 0;

    EventLoop loop;
    Pipe done;
    bool handled = false;
    EventLoop::Watch watch(loop, done.ReadEnd(), POLLIN, [&](short) {
        handled = true;
        loop.Quit();
    });
    const pthread_t waiter = pthread_self();
    std::thread signaller([&] {
        for (int i = 0; i < 5; ++i) {
            std::this_thread::sleep_for(10ms);  // by then the loop sleeps in poll()
            pthread_kill(waiter, SIGUSR1);
        }
        std::this_thread::sleep_for(10ms);
        done.Write();
    });
    EXPECT_NO_THROW(loop.Run());
    signaller.join();
    sigaction(SIGUSR1, &saved, nullptr);
    EXPECT_EQ(g_signals, 5);
    EXPECT_TRUE(handled);
}

}  // namespace

// The watch on a skin's files, on real folders: which changes make a load due, and that a folder
// deleted, renamed or replaced is still heard. inotify queues an event before the call that caused
// it returns, so one turn of the loop after a change has seen it: no test waits on a guess.
#include "posix/ChangeWatch.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using posix::ChangeWatch;
using posix::EventLoop;

void Write(const fs::path& path, const std::string& text = "x") { std::ofstream(path) << text; }

// One turn that does not sleep: the handlers of whatever is ready, then a timer due at once.
void OneTurn(EventLoop& loop) {
    EventLoop::Timer end(loop, [&] { loop.Quit(); });
    end.At(EventLoop::Clock::now());
    loop.Run();
}

class Watching : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "brivel-watch-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        settings_ = dir_ / "config";
        skin_ = settings_ / "skins" / "t";
        fs::create_directories(skin_);
        Write(settings_ / "settings.ini");
        for (const char* file : {"skin.ini", "bg.bmp", "play.bmp", "notes.txt"}) Write(skin_ / file);
        watch_.Follow({{settings_.string(), true, false}, {skin_.string() + "/", false, true}});
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // After one turn: whether a load is due, which is then let run. Ends with nothing due.
    bool Due() {
        OneTurn(loop_);
        const bool due = watch_.Due();
        if (due) {
            EXPECT_EQ(Settle(), 1) << "the load that was due";
        }
        return due;
    }
    // Runs the loop until the load that is due has been asked for (5 s at most); how many were.
    int Settle() {
        const int before = loads_;
        EventLoop::Timer giveUp(loop_, [&] { loop_.Quit(); });
        giveUp.At(EventLoop::Clock::now() + 5s);
        stop_ = true;
        loop_.Run();
        stop_ = false;
        return loads_ - before;
    }

    EventLoop loop_;
    fs::path dir_, settings_, skin_;
    int loads_ = 0;
    bool stop_ = false;
    ChangeWatch watch_{loop_, [this] {
                           ++loads_;
                           if (stop_) loop_.Quit();
                       }};
};

TEST_F(Watching, TheChangesEditorsMakeToTheFilesTheBarReads) {
    const struct {
        const char* what;
        std::function<void(const fs::path& settings, const fs::path& skin)> change;
        bool due;
    } cases[] = {
        {"skin.ini written in place", [](auto&, auto& skin) { Write(skin / "skin.ini", "[pos]"); }, true},
        {"a copy renamed over bg.bmp",
         [](auto&, auto& skin) {
             Write(skin / ".bg.bmp.tmp");
             fs::rename(skin / ".bg.bmp.tmp", skin / "bg.bmp");
         },
         true},
        {"play.bmp deleted", [](auto&, auto& skin) { fs::remove(skin / "play.bmp"); }, true},
        {"play.bmp made again", [](auto&, auto& skin) { Write(skin / "play.bmp"); }, true},
        {"bg.bmp renamed away", [](auto&, auto& skin) { fs::rename(skin / "bg.bmp", skin / "bg.bmp~"); },
         true},
        {"settings.ini in the settings' folder",
         [](auto& settings, auto&) { Write(settings / "settings.ini"); }, true},
        {"notes.txt in the skin", [](auto&, auto& skin) { Write(skin / "notes.txt", "more"); }, false},
        {"an editor's swap file", [](auto&, auto& skin) { Write(skin / ".skin.ini.swp"); }, false},
        {"a settings.ini in the skin", [](auto&, auto& skin) { Write(skin / "settings.ini"); }, false},
        {"skin.ini beside the settings", [](auto& settings, auto&) { Write(settings / "skin.ini"); }, false},
        {"bg.bmp only read", [](auto&, auto& skin) { std::ifstream(skin / "bg.bmp").get(); }, false},
        // A picture may be a PNG instead, and editors export it as they save a BMP.
        {"bg.png written in place", [](auto&, auto& skin) { Write(skin / "bg.png"); }, true},
        {"an export renamed over next.png",
         [](auto&, auto& skin) {
             Write(skin / "next.png.part");
             fs::rename(skin / "next.png.part", skin / "next.png");
         },
         true},
        {"bg.png deleted", [](auto&, auto& skin) { fs::remove(skin / "bg.png"); }, true},
        {"a preview.png in the skin", [](auto&, auto& skin) { Write(skin / "preview.png"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change(settings_, skin_);
        EXPECT_EQ(Due(), c.due);
    }
}

TEST_F(Watching, EachChangeStartsTheQuietAgainAndOneLoadFollowsThem) {
    Write(skin_ / "bg.bmp", "");
    OneTurn(loop_);
    const auto first = loop_.NextDeadline();
    ASSERT_TRUE(first);
    Write(skin_ / "bg.bmp", "the rest");
    OneTurn(loop_);
    const auto second = loop_.NextDeadline();
    ASSERT_TRUE(second);
    EXPECT_GT(*second, *first);
    EXPECT_EQ(Settle(), 1);
    EXPECT_FALSE(loop_.NextDeadline());  // nothing armed once the load is asked for
}

TEST_F(Watching, AFolderDeletedOrReplacedIsHeardAgainOnceItIsBack) {
    const struct {
        const char* what;
        bool turnWhileGone;  // the bar sees the folder gone before it is back
        std::function<void(const fs::path& skin)> replace;
    } cases[] = {
        {"rm -r, then copied back, seen between", true, [](const fs::path& skin) { fs::remove_all(skin); }},
        {"rm -r and copied back at once", false, [](const fs::path& skin) { fs::remove_all(skin); }},
        {"renamed away, another renamed in", false,
         [](const fs::path& skin) { fs::rename(skin, skin.string() + ".old"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.replace(skin_);
        if (c.turnWhileGone) {
            EXPECT_TRUE(Due());
        }
        const fs::path made = dir_ / "made";
        fs::create_directories(made);
        Write(made / "skin.ini");
        fs::rename(made, skin_);
        EXPECT_TRUE(Due());
        Write(skin_ / "bg.bmp");
        EXPECT_TRUE(Due()) << "deaf to the folder made again";
        const fs::path old = skin_.string() + ".old";
        if (fs::exists(old)) {
            Write(old / "skin.ini");
            EXPECT_FALSE(Due()) << "still listening to the folder renamed away";
            fs::remove_all(old);
            OneTurn(loop_);
        }
    }
}

TEST_F(Watching, AFolderNotThereYetIsWaitedForInItsParent) {
    const fs::path other = settings_ / "skins" / "u";
    watch_.Follow({{settings_.string(), true, false}, {other.string(), false, true}});
    Write(settings_ / "skins" / "notes.txt");
    EXPECT_FALSE(Due()) << "another file in the parent";
    fs::create_directories(other);
    EXPECT_TRUE(Due());
    Write(other / "skin.ini");
    EXPECT_TRUE(Due());
}

TEST_F(Watching, OnlyTheFoldersFollowedLastAreHeard) {
    const fs::path other = settings_ / "skins" / "u";
    fs::create_directories(other);
    watch_.Follow({{settings_.string(), true, false}, {other.string(), false, true}});
    Write(skin_ / "skin.ini");
    EXPECT_FALSE(Due()) << "the skin of before";
    Write(other / "skin.ini");
    EXPECT_TRUE(Due());
    Write(settings_ / "settings.ini");
    EXPECT_TRUE(Due());

    // One folder as both: the skins folder itself as the skin, beside its settings.
    watch_.Follow({{settings_.string(), true, false}, {settings_.string() + "/", false, true}});
    Write(settings_ / "skin.ini");
    EXPECT_TRUE(Due());
    Write(settings_ / "settings.ini");
    EXPECT_TRUE(Due());
}

}  // namespace

#include "core/Owned.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace {

// Each release written down as "<context>:<handle>", so a test sees what went, how often and with
// which context (the X display a pixmap belongs to, say).
struct Log {
    std::vector<std::string> released;
};
struct Release {
    Log* log = nullptr;
    char context = '?';
    void operator()(int handle) const {
        log->released.push_back(std::string(1, context) + ":" + std::to_string(handle));
    }
};
// As a descriptor: 0 is a handle, -1 none.
using Owner = core::owned::Owned<int, Release, -1>;

struct Stateless {
    void operator()(int*) const noexcept {}
};

// Copies would release twice; a release holding nothing costs nothing (the Windows bar's size).
static_assert(!std::is_copy_constructible_v<Owner> && !std::is_copy_assignable_v<Owner>);
static_assert(std::is_nothrow_move_constructible_v<Owner> && std::is_nothrow_move_assignable_v<Owner>);
static_assert(sizeof(core::owned::Owned<int*, Stateless>) == sizeof(int*));
static_assert(sizeof(core::owned::Owned<int, Stateless, -1>) == sizeof(int));

TEST(Owned, EachHandleIsReleasedOnceWithItsOwnContextAndNoneNever) {
    Log log;
    {
        const Owner empty;
        const Owner none(-1, Release{&log, 'a'});
        EXPECT_FALSE(empty);
        EXPECT_EQ(none.get(), -1);
        const Owner zero(Release{&log, 'a'}, 0);  // either order: (display, id) as X takes them
        EXPECT_TRUE(zero);
    }
    EXPECT_EQ(log.released, (std::vector<std::string>{"a:0"}));
}

TEST(Owned, AMoveHandsOverTheHandleAndItsContext) {
    Log log;
    {
        Owner from(7, Release{&log, 'a'});
        Owner to(std::move(from));
        EXPECT_EQ(from.get(), -1);
        EXPECT_EQ(to.get(), 7);
        EXPECT_TRUE(log.released.empty());

        Owner other(8, Release{&log, 'b'});
        other = std::move(to);  // 8 goes with its own context, 7 keeps its
        EXPECT_EQ(log.released, (std::vector<std::string>{"b:8"}));
        EXPECT_EQ(to.get(), -1);

        Owner& same = other;
        other = std::move(same);
        EXPECT_EQ(other.get(), 7);
        EXPECT_EQ(log.released.size(), 1u);
    }
    EXPECT_EQ(log.released, (std::vector<std::string>{"b:8", "a:7"}));
}

TEST(Owned, ResetReleasesWhatWasHeldAndReleaseLetsGoWithoutIt) {
    Log log;
    {
        Owner owner(1, Release{&log, 'a'});
        owner.reset(2);
        EXPECT_EQ(owner.get(), 2);
        owner.reset();
        EXPECT_FALSE(owner);
        owner.reset();  // nothing held: nothing released
        owner.reset(3);
        EXPECT_EQ(owner.release(), 3);
        EXPECT_FALSE(owner);
    }
    EXPECT_EQ(log.released, (std::vector<std::string>{"a:1", "a:2"}));
}

}  // namespace

// Which mappings the trim lets go of: a wrong pick is a crash (relocated data read back as the file
// had it) or lost writes, so the rule is checked on listings, then the trim on this very process.
#include "posix/Slim.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<posix::slim::Range> Picked(const std::string& listing, int room = 16) {
    std::FILE* file = fmemopen(const_cast<char*>(listing.data()), listing.size(), "r");
    EXPECT_NE(file, nullptr);
    std::vector<posix::slim::Range> out(static_cast<std::size_t>(room));
    out.resize(static_cast<std::size_t>(posix::slim::FilePagesOnly(file, out.data(), room)));
    std::fclose(file);
    return out;
}

std::string Mapping(const std::string& head, int anonymous) {
    return head + "\nSize:                 16 kB\nRss:                   8 kB\nAnonymous:      " +
           std::to_string(anonymous) + " kB\nAnonHugePages:         0 kB\nVmFlags: rd mr mw me\n";
}

TEST(Slim, OnlyMappingsOfFilesNeitherWritableNorWrittenAreLetGo) {
    const std::string longPath = "/" + std::string(700, 'p') + "/libq.so";
    const std::string listing =
        Mapping("1000-2000 r-xp 00001000 fe:00 11 /usr/lib/libz.so", 0) +        // code: goes
        Mapping("2000-3000 r--p 00005000 fe:00 11 /usr/lib/libz.so", 8) +        // relocated: stays
        Mapping("3000-4000 rw-p 00006000 fe:00 11 /usr/lib/libz.so", 0) +        // writable: stays
        Mapping("4000-5000 r--p 00000000 00:00 0 ", 0) +                         // no file: stays
        Mapping("5000-6000 r-xp 00000000 00:00 0                  [vdso]", 0) +  // the kernel's
        Mapping("6000-7000 rw-s 00000000 00:01 9 /memfd:brivel (deleted)", 0) +  // a shared buffer
        Mapping("7000-8000 r--p 00000000 fe:00 12 " + longPath, 0) +             // a long line: goes
        Mapping("8000-9000 r--p 00000000 fe:00 13 /usr/share/locale/x.mo", 0);   // and what follows
    const std::vector<posix::slim::Range> picked = Picked(listing);
    ASSERT_EQ(picked.size(), 3u);
    EXPECT_EQ(picked[0].from, 0x1000u);
    EXPECT_EQ(picked[0].to, 0x2000u);
    EXPECT_EQ(picked[1].from, 0x7000u);
    EXPECT_EQ(picked[2].from, 0x8000u);
    // No more than there is room for; a listing without the Anonymous line picks nothing.
    EXPECT_EQ(Picked(listing, 1).size(), 1u);
    EXPECT_TRUE(Picked("1000-2000 r-xp 00001000 fe:00 11 /usr/lib/libz.so\nRss: 4 kB\n").empty());
}

struct Shape {
    virtual ~Shape() = default;
    [[nodiscard]] virtual int Sides() const = 0;
};
struct Triangle final : Shape {
    [[nodiscard]] int Sides() const override { return 3; }
};
// Pointers the loader fills in at start: read-only data with pages of the process's own.
const char* const kNames[] = {"prev", "pause", "stop", "play", "next"};

long ResidentOfFiles() {
    std::FILE* smaps = std::fopen("/proc/self/smaps", "re");
    if (!smaps) return -1;
    long kib = 0, rss = 0;
    bool file = false;
    char line[512];
    while (std::fgets(line, sizeof line, smaps)) {
        int path = 0;
        unsigned long from = 0, to = 0;
        if (std::sscanf(line, "%lx-%lx %*s %*s %*s %*s %n", &from, &to, &path) >= 2 && path > 0)
            file = line[path] == '/';
        else if (std::sscanf(line, "Rss: %ld", &rss) == 1 && file)
            kib += rss;
    }
    std::fclose(smaps);
    return kib;
}

TEST(Slim, TheTrimmedProcessRunsOnWithItsDataAsItWasAndFewerPagesOfItsFiles) {
    const long before = ResidentOfFiles();
    posix::slim::TrimWorkingSet();
    const long after = ResidentOfFiles();
    EXPECT_LT(after, before);
    const Triangle triangle;
    const Shape& shape = triangle;
    EXPECT_EQ(shape.Sides(), 3);
    EXPECT_STREQ(kNames[0], "prev");
    EXPECT_STREQ(kNames[4], "next");
    EXPECT_EQ(std::to_string(12345), "12345");
}

}  // namespace

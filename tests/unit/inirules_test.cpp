// The INI reading of the Linux bar, against what GetPrivateProfileStringA answers for the same file.
#include "core/IniRules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "BmpFiles.h"

namespace {

struct Case {
    const char* name;
    std::string file;
    const char* section;
    std::string key;
    std::optional<std::string> value;  // nothing: the key is not there, so it reads "1"
};

void ExpectAll(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const core::ini::Profile profile = core::ini::Parse(c.file);
        EXPECT_EQ(profile.Find(c.section, c.key), c.value) << c.name;
        EXPECT_EQ(profile.Get(c.section, c.key), c.value.value_or("1")) << c.name;
    }
}

std::string Utf16(const std::u16string& text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

TEST(IniRules, MissingFileSectionOrKeyReadsOne) {
    const core::ini::Profile noFile;
    EXPECT_EQ(noFile.Get("gen", "skin"), "1");
    EXPECT_EQ(noFile.Find("gen", "skin"), std::nullopt);
    ExpectAll({
        {"the key is there", "[gen]\nskin=dark\n", "gen", "skin", "dark"},
        {"another key", "[gen]\nskin=dark\n", "gen", "padding", std::nullopt},
        {"another section", "[gen]\nskin=dark\n", "pos", "skin", std::nullopt},
        {"an empty file", "", "gen", "skin", std::nullopt},
        {"a key before any section belongs to none", "x=7\n[gen]\n", "gen", "x", std::nullopt},
    });
}

TEST(IniRules, NamesMatchWithoutRegardToCase) {
    ExpectAll({
        {"capital section and key", "[GEN]\nSkin=bright\n", "gen", "skin", "bright"},
        {"asked in capitals", "[pos]\nx=12\n", "POS", "X", "12"},
        {"only ASCII folds", "[gen]\n\xC3\x89T\xC3\x89=7\n", "gen", "\xC3\xA9t\xC3\xA9", std::nullopt},
    });
}

TEST(IniRules, TheFirstOfDuplicatesWins) {
    ExpectAll({
        {"a key twice", "[gen]\nx=7\nX=8\n", "gen", "x", "7"},
        {"a section twice: only the first is read", "[gen]\na=1\n[o]\n[gen]\nb=2\n", "gen", "b",
         std::nullopt},
        {"a section twice, the same key", "[gen]\na=1\n[GEN]\na=2\n", "gen", "a", "1"},
        {"an empty section first hides the next", "[gen]\n[o]\n[gen]\nx=7\n", "gen", "x", std::nullopt},
        {"a line without '=' is a key with no value", "[gen]\nx\nx=5\n", "gen", "x", std::nullopt},
    });
}

TEST(IniRules, SpacesAroundNamesAndValuesGo) {
    ExpectAll({
        {"spaces", "[gen]\n   x   =  7 \n", "gen", "x", "7"},
        {"tabs", "[gen]\n\tx\t=\t7\t\n", "gen", "x", "7"},
        {"other white space", "[gen]\nx=\v7\f\n", "gen", "x", "7"},
        {"Ctrl-Z", "[gen]\nx=4\x1A\n", "gen", "x", "4"},
        {"inside the brackets", "[ gen ]\nx=2\n", "gen", "x", "2"},
        {"an indented header", "[gen]\n [pos] \nx=7\n", "pos", "x", "7"},
        {"spaces inside names stay", "[g en]\npos x=4\n", "g en", "pos x", "4"},
        {"an empty value is empty", "[ops]\nhandle=\n", "ops", "handle", ""},
        {"spaces only are empty", "[ops]\nhandle=   \n", "ops", "handle", ""},
        {"'=' in the value", "[gen]\nx==4=\n", "gen", "x", "=4="},
    });
}

TEST(IniRules, AValueInMatchingQuotesLosesThem) {
    ExpectAll({
        {"double", "[gen]\nx=\"q\"\n", "gen", "x", "q"},
        {"single", "[gen]\nx='q'\n", "gen", "x", "q"},
        {"spaces inside stay", "[gen]\nx= \" a b \" \n", "gen", "x", " a b "},
        {"empty quotes", "[gen]\nx=\"\"\n", "gen", "x", ""},
        {"quotes inside", "[gen]\nx=\"a\"b\"\n", "gen", "x", "a\"b"},
        {"one quote", "[gen]\nx=\"q\n", "gen", "x", "\"q"},
        {"a lone quote", "[gen]\nx=\"\n", "gen", "x", "\""},
        {"quotes that differ", "[gen]\nx=\"a'\n", "gen", "x", "\"a'"},
    });
}

TEST(IniRules, ValuesAreCutTo254Bytes) {
    const std::string v(300, 'v');
    ExpectAll({
        {"300 characters", "[gen]\nskin=" + v + "\n", "gen", "skin", v.substr(0, 254)},
        {"exactly 254", "[gen]\nskin=" + v.substr(0, 254) + "\n", "gen", "skin", v.substr(0, 254)},
        {"quoted, cut after the quotes go", "[gen]\nx='" + v + "'\n", "gen", "x", v.substr(0, 254)},
        {"a character across the cut goes whole", "[gen]\nx=" + v.substr(0, 253) + "\xC3\xA9" + "\n", "gen",
         "x", v.substr(0, 253)},
        {"a character just inside stays", "[gen]\nx=" + v.substr(0, 252) + "\xC3\xA9" + "v\n", "gen", "x",
         v.substr(0, 252) + "\xC3\xA9"},
        {"four bytes across the cut", "[gen]\nx=" + v.substr(0, 252) + "\xF0\x9F\x8E\xB5" + "\n", "gen", "x",
         v.substr(0, 252)},
        {"a long line with '=' in its value", "[gen]\nx=" + std::string(300, 'w') + "=zz\n", "gen", "x",
         std::string(254, 'w')},
        {"a 5000-byte line, then a key", "[gen]\nx=" + std::string(5000, 'w') + "\ny=2\n", "gen", "y", "2"},
        {"a 2 MiB line, then a key", "[gen]\nx=" + std::string(2 << 20, 'w') + "\ny=2\n", "gen", "y", "2"},
        {"a long section name", "[" + std::string(300, 's') + "]\ny=2\n", std::string(300, 's').c_str(), "y",
         "2"},
    });
}

// Where a parser of the Unix kind reads differently, the bar reads as on Windows.
TEST(IniRules, NoCommentsNoContinuationsOnlyEquals) {
    ExpectAll({
        {"';' inside a value", "[gen]\nx = 40 ; note\n", "gen", "x", "40 ; note"},
        {"'#' inside a value", "[gen]\nx = 40 # note\n", "gen", "x", "40 # note"},
        {"an indented key is a key", "[gen]\na=1\n  y=3\n", "gen", "y", "3"},
        {"and leaves the key before it alone", "[gen]\na=1\n  y=3\n", "gen", "a", "1"},
        {"a ';' line is a key", "[gen]\n;x=2\nx=3\n", "gen", ";x", "2"},
        {"and no comment", "[gen]\n;x=2\nx=3\n", "gen", "x", "3"},
        {"a '#' line is no header", "[gen]\n# [pos]\nx=7\n", "gen", "x", "7"},
        {"':' separates nothing", "[gen]\nx: 5\n", "gen", "x", std::nullopt},
        {"':' before '=' is part of the name", "[gen]\na:b=c\n", "gen", "a:b", "c"},
        {"so no key of the first part", "[gen]\na:b=c\n", "gen", "a", std::nullopt},
        {"':' after '=' is part of the value", "[gen]\nurl=a:b\n", "gen", "url", "a:b"},
        {"a header ends at its last ']'", "[a]b]\nx=7\n", "a]b", "x", "7"},
        {"text after the header is ignored", "[gen] junk\nx=2\n", "gen", "x", "2"},
        {"a header without ']' starts no section", "[pos]\n[gen\nx=7\n", "pos", "x", "7"},
        {"brackets in a value", "[gen]\nx=[a]\n", "gen", "x", "[a]"},
    });
}

TEST(IniRules, LineEndsAndEncodings) {
    ExpectAll({
        {"LF", "[gen]\nx=7\ny=8\n", "gen", "y", "8"},
        {"CRLF", "[gen]\r\nx=7\r\ny=8\r\n", "gen", "x", "7"},
        {"CR alone", "[gen]\rx=7\ry=8\r", "gen", "x", "7"},
        {"no line end at the end", "[gen]\nx=7", "gen", "x", "7"},
        {"a NUL ends its line", std::string("[gen]\nx=ab\0cd\ny=2\n", 18), "gen", "x", "ab"},
        {"but not the file", std::string("[gen]\nx=ab\0cd\ny=2\n", 18), "gen", "y", "2"},
        {"a UTF-8 mark", "\xEF\xBB\xBF[gen]\nx=4\n", "gen", "x", "4"},
        {"UTF-8 as it is", "[gen]\nskin=\xC3\xA9t\xC3\xA9\n", "gen", "skin", "\xC3\xA9t\xC3\xA9"},
        {"UTF-16 LE", Utf16(u"[gen]\r\nskin=\u00E9t\u00E9\r\n", false), "gen", "skin", "\xC3\xA9t\xC3\xA9"},
        {"UTF-16 BE", Utf16(u"[GEN]\nskin=\u266B\n", true), "gen", "skin", "\xE2\x99\xAB"},
        {"UTF-16, a surrogate pair", Utf16(u"[gen]\nskin=\U0001F3B5\n", false), "gen", "skin",
         "\xF0\x9F\x8E\xB5"},
        {"UTF-16, a lone surrogate", Utf16(u"[gen]\nskin=a\xD800z\n", false), "gen", "skin",
         "a\xEF\xBF\xBDz"},
        {"UTF-16 without its mark is not read", Utf16(u"[gen]\nx=5\n", false).substr(2), "gen", "x",
         std::nullopt},
    });
}

// What the skin tool lists to find the keys the bar never reads: sections as the Windows reader
// lists them, each once, with the key names of the one the bar reads.
TEST(IniRules, SectionsAreListedAsTheWindowsReaderListsThem) {
    using Listing = std::vector<core::ini::SectionKeys>;
    const struct {
        const char* name;
        std::string file;
        Listing sections;
    } cases[] = {
        {"no sections", "", {}},
        {"key names in file order",
         "[pos]\nprevX=1\nprevY=2\n[ops]\nhandle=4\n",
         {{"pos", {"prevX", "prevY"}}, {"ops", {"handle"}}}},
        {"the keys before the first header are in no section", "x=1\ny\n[pos]\nz=3\n", {{"pos", {"z"}}}},
        {"a \"[]\" header after them is never read", "x=1\n[pos]\n[]\ny=2\n", {{"pos", {}}}},
        {"a section twice: the first, as it is written",
         "[Pos]\na=1\n[ops]\n[POS]\nb=2\n",
         {{"Pos", {"a"}}, {"ops", {}}}},
        {"a key twice, each time", "[pos]\nx=1\nX=2\n", {{"pos", {"x", "X"}}}},
        {"names trimmed; lines without '=' and empty names count",
         "[ pos ]\n  a b  = 1\nflag\n=5\n",
         {{"pos", {"a b", "flag", ""}}}},
        {"';' lines are the listing's comments, '#' lines are keys",
         "[pos]\n;c=2\n  ; note\n#d=1\n",
         {{"pos", {"#d"}}}},
        {"blank lines are no keys", "[pos]\n\n   \nx=1\n", {{"pos", {"x"}}}},
    };
    for (const auto& c : cases) EXPECT_EQ(core::ini::Parse(c.file).Sections(), c.sections) << c.name;
}

TEST(IniRules, BinaryFilesHoldNoKeys) {
    const char pngStart[] = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\x01\0\0\0\x01\0\x08\x06";
    const std::string png(pngStart, sizeof pngStart - 1);
    const bmpfiles::Bytes bmp = bmpfiles::Picture(bmpfiles::Header{});
    const std::string bitmap(bmp.begin(), bmp.end());
    ExpectAll({
        {"a PNG header", png, "gen", "skin", std::nullopt},
        {"a bitmap", bitmap, "gen", "skin", std::nullopt},
    });
}

}  // namespace

// INI reading and number conversion on the real Win32 functions.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "forms/Forms_win.h"
#include "core/IniNumbers.h"
#include "forms/RuntimeError.h"
#include "win/ReadWrite.h"

namespace {

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[MAX_PATH];
        GetTempPathA(MAX_PATH, folder);
        char file[MAX_PATH];
        GetTempFileNameA(folder, "ini", 0, file);
        path_ = file;
    }
    void TearDown() override { DeleteFileA(path_.c_str()); }

    void Write(const std::string& text) {
        std::ofstream(path_, std::ios::binary) << text;
        ReadWrite::SetIniPath(path_);
    }

    std::string path_;
};

TEST_F(IniFileTest, MissingFileSectionOrKeyReadsOne) {
    Write("[gen]\nskin=dark\n");
    EXPECT_EQ(ReadWrite::ReadIni("gen", "skin"), "dark");
    EXPECT_EQ(ReadWrite::ReadIni("gen", "padding"), "1");
    EXPECT_EQ(ReadWrite::ReadIni("pos", "x"), "1");
    ReadWrite::SetIniPath(path_ + ".absent");
    EXPECT_EQ(ReadWrite::ReadIni("gen", "skin"), "1");
}

TEST_F(IniFileTest, SectionAndKeyNamesIgnoreCase) {
    Write("[GEN]\nSkin=bright\n[Pos]\nX=12\n");
    EXPECT_EQ(ReadWrite::ReadIni("gen", "skin"), "bright");
    EXPECT_EQ(ReadWrite::ReadIni("pos", "x"), "12");
}

TEST_F(IniFileTest, LongValuesAreCutTo254Characters) {
    const std::string value(300, 'v');
    Write("[gen]\nskin=" + value + "\nexact=" + value.substr(0, 254) + "\n");
    EXPECT_EQ(ReadWrite::ReadIni("gen", "skin"), value.substr(0, 254));
    EXPECT_EQ(ReadWrite::ReadIni("gen", "exact"), value.substr(0, 254));
}

TEST_F(IniFileTest, AnEmptyValueIsEmptyNotTheDefault) {
    Write("[ops]\nhandle=\n");
    EXPECT_EQ(ReadWrite::ReadIni("ops", "handle"), "");
}

TEST(SetIniFile, NamesAFileInTheProgramFolder) {
    ReadWrite::SetIniFile("settings.ini");
    char exe[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string folder(exe, length);
    folder.erase(folder.find_last_of('\\'));
    EXPECT_EQ(ReadWrite::IniFile, folder + "\\settings.ini");
    ReadWrite::SetIniPath("D:\\skins\\x\\skin.ini");
    EXPECT_EQ(ReadWrite::IniFile, "D:\\skins\\x\\skin.ini");
}

TEST(CDbl, ConvertsWhatTheLocaleCallsANumber) {
    struct Case {
        const char* text;
        double value;
    };
    const Case numbers[] = {{"1", 1},  {"1.5", 1.5},  {" 12 ", 12},  {"-4", -4},
                            {"+7", 7}, {"1e3", 1000}, {"0.25", .25}, {"&H10", 16}};
    for (const Case& c : numbers) {
        const forms::Number number = forms::CDbl(c.text);
        EXPECT_EQ(number.status, forms::Conversion::Ok) << c.text;
        EXPECT_DOUBLE_EQ(number.value, c.value) << c.text;
    }
    for (const char* text : {"", "abc", "12px", "1.2.3", "--1"})
        EXPECT_EQ(forms::CDbl(text).status, forms::Conversion::TypeMismatch) << '"' << text << '"';
    EXPECT_EQ(forms::CDbl("1e400").status, forms::Conversion::Overflow);
}

// Run once as the machine is and once under a comma locale (see CMakeLists.txt).
TEST(DecimalSeparator, FollowsTheUsersLocale) {
    char separator[8] = {};
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, sizeof separator);
    if (const char* expected = std::getenv("BRIVEL_EXPECT_DECIMAL")) {
        ASSERT_STREQ(separator, expected);
    }
    const forms::Number local = forms::CDbl(std::string("2") + separator + "5");
    ASSERT_EQ(local.status, forms::Conversion::Ok);
    EXPECT_DOUBLE_EQ(local.value, 2.5);
    if (std::string(separator) != ".") {
        const forms::Number dotted = forms::CDbl("2.5");
        EXPECT_FALSE(dotted.status == forms::Conversion::Ok && dotted.value == 2.5);
    }
}

// Number keys, read with ReadIni and converted with CDbl: the report names the file, section, key
// and value.
TEST_F(IniFileTest, NumberKeysThatAreNotNumbersAreRefusedAndNamed) {
    Write("[pos]\nx=abc\nprevX=\n[ops]\nhandle=99999\nfine=2.5\n");
    const auto value = [&](const char* section, const char* key) {
        return core::ininumbers::Value{path_, section, key, ReadWrite::ReadIni(section, key)};
    };
    EXPECT_FLOAT_EQ(*core::ininumbers::Twips(value("ops", "fine"), &forms::CDbl, 15.0).value, 37.5f);
    EXPECT_EQ(*core::ininumbers::Twips16(value("ops", "fine"), &forms::CDbl, 15.0).value,
              38);  // 37.5 ties to even
    EXPECT_EQ(*core::ininumbers::Twips16(value("ops", "absent"), &forms::CDbl, 15.0).value, 15);
    struct Case {
        const char* section;
        const char* key;
        bool sixteenBits;
        std::string message;
    };
    const Case failures[] = {
        {"pos", "x", false, "Type mismatch in " + path_ + ", section [pos], key x = \"abc\": not a number."},
        {"pos", "prevX", false,
         "Type mismatch in " + path_ + ", section [pos], key prevX = \"\": not a number."},
        {"ops", "handle", true,
         "Overflow in " + path_ +
             ", section [ops], key handle = \"99999\": 1499985 twips is outside -32768..32767."},
    };
    for (const Case& c : failures) {
        const std::string report =
            c.sixteenBits ? core::ininumbers::Twips16(value(c.section, c.key), &forms::CDbl, 15.0).report
                          : core::ininumbers::Twips(value(c.section, c.key), &forms::CDbl, 15.0).report;
        EXPECT_EQ(report, c.message) << c.key;
    }
}

}  // namespace

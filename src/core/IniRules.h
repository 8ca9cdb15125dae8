#pragma once
// How the Windows bar's INI reading (GetPrivateProfileStringA with the default "1" into 255 bytes)
// answers, over the sections and keys a parser found in a file. No platform headers: the Linux bar
// reads settings.ini and skin.ini by these rules, and they are tested natively.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core::ini {

// A section as the Windows reader lists it: its name and its key names, in file order.
struct SectionKeys {
    std::string name;
    std::vector<std::string> keys;
    friend bool operator==(const SectionKeys& a, const SectionKeys& b) {
        return a.name == b.name && a.keys == b.keys;
    }
};

// What a missing file, section or key reads as.
constexpr std::string_view kMissing = "1";
// The most a value reads as, in bytes (a UTF-8 character is never split).
constexpr std::size_t kMaxValue = 254;

// Whether two names are the same without regard to ASCII case, as Windows compares INI and file
// names.
[[nodiscard]] bool SameName(std::string_view a, std::string_view b) noexcept;

class Profile {
public:
    // The parser's part, in file order: each section header as it appears, with the text between
    // its brackets, then each key line with the text before and after its first '='. Keys before
    // the first header belong to a section named "". Names and values are trimmed here.
    void BeginSection(std::string_view name);
    void AddKey(std::string_view key, std::string_view value);
    // A line without '=': a key of that name with no value, which reads as missing (and hides
    // any later key of its name).
    void AddKeyWithoutValue(std::string_view key);

    // The value of `key` in `section`, names compared without regard to ASCII case: the first of
    // duplicate keys, only in the first of sections of one name; a value in a pair of matching
    // quotes (' or ") without them; cut to kMaxValue bytes. Nothing when the key is not there, or
    // has no value.
    [[nodiscard]] std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    // The same, "1" when the key is not there. A profile of no file reads "1" everywhere.
    [[nodiscard]] std::string Get(std::string_view section, std::string_view key) const;
    // The sections as GetPrivateProfileSectionNamesA lists them and GetPrivateProfileSectionA
    // gives their lines: each name once, as its first header writes it, with that section's key
    // names only (a later section of the name is never read); the keys before the first header are
    // in no section. Duplicates and lines without '=' count; a line starting with ';' is the one
    // the listing takes for a comment and leaves out (the bar still reads it as a key).
    [[nodiscard]] std::vector<SectionKeys> Sections() const;

private:
    struct Key {
        std::string name;
        std::optional<std::string> value;
    };
    struct Section {
        std::string name;
        std::vector<Key> keys;
    };
    std::vector<Section> sections_{Section{}};
};

// The profile of a file's bytes, as the Windows bar would read the file: lines end at LF, CR or
// CRLF; a UTF-8 byte order mark is skipped and a UTF-16 file (LE or BE, with its mark) is read as
// UTF-8; a line ends at a NUL byte; a line without '=' is no key; ';' and '#' start no comments
// (such lines are keys that no one asks for). Built on libinih: it is in the library brivel_ini
// (src/core/IniParse.cpp), which the Linux bar links; the Windows bar reads with the system.
[[nodiscard]] Profile Parse(std::string_view fileBytes);

}  // namespace core::ini

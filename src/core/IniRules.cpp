#include "core/IniRules.h"

#include <algorithm>

namespace core::ini {

namespace {

// The Windows reader also takes Ctrl-Z (the old end-of-file mark) for a space.
bool IsSpace(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '\x1A';
}

std::string_view Trim(std::string_view text) noexcept {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

// The first kMaxValue bytes; a UTF-8 character that would straddle the cut goes whole.
std::string_view Cut(std::string_view value) noexcept {
    if (value.size() <= kMaxValue) return value;
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(value[at]); };
    std::size_t start = kMaxValue;  // the first byte of the character the cut falls in
    while (start > 0 && kMaxValue - start < 3 && (byte(start) & 0xC0) == 0x80) --start;
    const unsigned char lead = byte(start);
    const std::size_t length = lead >= 0xF0 && lead <= 0xF7   ? 4
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xC0 && lead <= 0xDF ? 2
                                                              : 1;
    return value.substr(0, start < kMaxValue && start + length > kMaxValue ? start : kMaxValue);
}

}  // namespace

bool SameName(std::string_view a, std::string_view b) noexcept {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

void Profile::BeginSection(std::string_view name) { sections_.push_back({std::string(Trim(name)), {}}); }

void Profile::AddKey(std::string_view key, std::string_view value) {
    sections_.back().keys.push_back({std::string(Trim(key)), std::string(Trim(value))});
}

void Profile::AddKeyWithoutValue(std::string_view key) {
    sections_.back().keys.push_back({std::string(Trim(key)), std::nullopt});
}

std::optional<std::string> Profile::Find(std::string_view section, std::string_view key) const {
    for (const Section& s : sections_) {
        if (!SameName(s.name, section)) continue;
        for (const Key& k : s.keys) {
            if (!SameName(k.name, key)) continue;
            if (!k.value) return std::nullopt;
            std::string_view value = *k.value;
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            return std::string(Cut(value));
        }
        return std::nullopt;  // a later section of the same name is never read
    }
    return std::nullopt;
}

std::string Profile::Get(std::string_view section, std::string_view key) const {
    return Find(section, key).value_or(std::string(kMissing));
}

std::vector<SectionKeys> Profile::Sections() const {
    std::vector<SectionKeys> listed;
    // sections_ starts with the nameless keys before any header: they name no section, and a "[]"
    // header after them is a second section of their name, never read.
    for (std::size_t i = 1; i < sections_.size(); ++i) {
        const Section& s = sections_[i];
        const auto seen = [&](const Section& before) { return SameName(before.name, s.name); };
        if (std::any_of(sections_.begin(), sections_.begin() + static_cast<std::ptrdiff_t>(i), seen))
            continue;
        SectionKeys section{s.name, {}};
        for (const Key& k : s.keys)
            if (k.name.empty() || k.name.front() != ';') section.keys.push_back(k.name);
        listed.push_back(std::move(section));
    }
    return listed;
}

}  // namespace core::ini

// ini::Parse on Debian's libinih, configured and corrected to read as GetPrivateProfileStringA does.
// Kept out of brivel_core, in brivel_ini: the Windows build has no libinih and needs none.
//
// Where libinih by itself reads differently, and what is done about it:
// - Inline comments: by default "x = 40 ; note" reads "40"; Windows reads "40 ; note". Turned off.
// - Continuation lines: by default an indented line continues the previous key's value; Windows
//   reads it as a key of its own. Turned off.
// - Comment lines: ';' and '#' start one; Windows knows no comments, so ";x=2" is the key ";x".
//   Turned off (no key the bars read starts with either, so either way reads the same for them).
// - Line length: 200 bytes at most, the rest of a line dropped. Lines grow on the heap here, up to
//   kLongestLine.
// - ':' separates a key from its value as '=' does; Windows only knows '='. The handler splits the
//   raw line again where the first separator was a ':'.
// - A line without '=' is an error libinih skips; to Windows it is a key with no value, which
//   reads as missing and hides a later key of its name. Passed on as such.
// - Section headers: libinih ends a name at the first ']' and cuts it to 49 bytes, and does not
//   report a header with no keys under it. The reader takes every header itself, up to the last
//   ']' and whole, so that a second section of a name already seen stays a section of its own.
// - Line ends: only LF ends a line; Windows also ends one at a lone CR. The reader splits lines.
// - NUL bytes: ini_parse_string stops at the first; Windows ends only that line there.
// - UTF-8 mark: skipped here, once, before libinih sees the text (its own check is turned off).
// Debian builds libinih with these options as process-wide variables, so one parse at a time sets
// and uses them.
#include <ini.h>

#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <vector>

#include "core/IniRules.h"

namespace core::ini {

namespace {

// Longer lines are cut there; only their values could be that long, and those are cut to 254.
constexpr std::size_t kLongestLine = 1 << 20;

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-16 code units (after the mark) to UTF-8; a lone surrogate becomes U+FFFD, an odd last byte
// is dropped.
std::string Utf8FromUtf16(std::string_view bytes, bool bigEndian) {
    const auto unit = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        return static_cast<char32_t>(bigEndian ? first << 8 | second : second << 8 | first);
    };
    const std::size_t units = bytes.size() / 2;
    std::string out;
    out.reserve(units);
    for (std::size_t i = 0; i < units; ++i) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

bool StartsWith(std::string_view text, std::string_view prefix) noexcept {
    return text.substr(0, prefix.size()) == prefix;
}

struct Line {
    std::string_view text;  // without its line end, up to a NUL
    bool header = false;
    std::string_view sectionName;  // between '[' and the last ']'
};

std::vector<Line> Lines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = text.size();
        Line line;
        line.text = text.substr(at, end - at);
        line.text = line.text.substr(0, std::min(line.text.find('\0'), kLongestLine));
        const std::size_t first = line.text.find_first_not_of(" \t\v\f\x1A");
        const std::size_t last = line.text.rfind(']');
        if (first != std::string_view::npos && line.text[first] == '[' && last != std::string_view::npos &&
            last > first) {
            line.header = true;
            line.sectionName = line.text.substr(first + 1, last - first - 1);
        }
        lines.push_back(line);
        at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

struct Reading {
    std::vector<Line> lines;
    std::size_t next = 0;    // the line handed out next
    std::size_t offset = 0;  // how much of it went already, when libinih's buffer was too short
    Profile profile;
    std::exception_ptr failure;  // from inside libinih's loop, which is C: rethrown after it
};

// libinih's fgets: one line at a time, with a LF, in pieces when the buffer is short.
char* ReadLine(char* buffer, int size, void* stream) {
    Reading& reading = *static_cast<Reading*>(stream);
    if (reading.next == reading.lines.size() || size < 2 || reading.failure) return nullptr;
    const Line& line = reading.lines[reading.next];
    // libinih is done with the line before, so the header comes in its place among the keys.
    if (reading.offset == 0 && line.header) {
        try {
            reading.profile.BeginSection(line.sectionName);
        } catch (...) {
            reading.failure = std::current_exception();
            return nullptr;
        }
    }
    const std::string_view rest = line.text.substr(reading.offset);
    const std::size_t room = static_cast<std::size_t>(size) - 1;
    if (rest.size() + 1 <= room) {
        std::memcpy(buffer, rest.data(), rest.size());
        buffer[rest.size()] = '\n';
        buffer[rest.size() + 1] = '\0';
        ++reading.next;
        reading.offset = 0;
    } else {
        std::memcpy(buffer, rest.data(), room);
        buffer[room] = '\0';
        reading.offset += room;
    }
    return buffer;
}

int OnKey(void* user, const char* /*section: the reader keeps it*/, const char* name, const char* value) {
    Reading& reading = *static_cast<Reading*>(user);
    if (reading.failure) return 0;
    const Line& line = reading.lines[reading.next - 1];  // handed out whole by now
    if (line.header) return 1;
    const std::size_t equals = line.text.find('=');
    try {
        if (equals == std::string_view::npos) {
            reading.profile.AddKeyWithoutValue(line.text);
        } else if (line.text.find(':') < equals || !name || !value) {
            reading.profile.AddKey(line.text.substr(0, equals), line.text.substr(equals + 1));
        } else {
            reading.profile.AddKey(name, value);
        }
    } catch (...) {
        reading.failure = std::current_exception();
    }
    return 1;
}

}  // namespace

Profile Parse(std::string_view fileBytes) {
    std::string converted;
    std::string_view text = fileBytes;
    if (StartsWith(text, "\xFF\xFE") || StartsWith(text, "\xFE\xFF")) {
        converted = Utf8FromUtf16(text.substr(2), text[0] == '\xFE');
        text = converted;
    } else if (StartsWith(text, "\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    Reading reading;
    reading.lines = Lines(text);

    static std::mutex options;
    static char noCommentPrefixes[] = "";
    const std::lock_guard<std::mutex> lock(options);
    ini_allow_inline_comments = false;
    ini_allow_multiline = false;
    ini_start_comment_prefixes = noCommentPrefixes;
    ini_allow_bom = false;
    ini_use_stack = false;
    ini_allow_realloc = true;
    ini_max_line = static_cast<int>(kLongestLine + 3);  // the line, a CR, a LF and a NUL
    ini_allow_no_value = true;                          // a line without '=' or ':' comes to the handler too
    ini_stop_on_first_error = false;
    // The lines libinih reports as errors (broken headers) mean nothing to Windows either.
    if (ini_parse_stream(ReadLine, &reading, OnKey, &reading) == -2) throw std::bad_alloc();
    if (reading.failure) std::rethrow_exception(reading.failure);
    return std::move(reading.profile);
}

}  // namespace core::ini

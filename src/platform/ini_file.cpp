/*
 * Holds an ini file as a list of raw lines and answers every query by scanning them, so comments,
 * blank lines and unknown text survive an edit. Load passes the file's bytes to Parse, which fills
 * lines_; Save writes what Text joins back together. Reads and writes both locate a key through
 * FindKey, and Put changes or inserts a single entry line. The lines stay in CP1251: ReadString
 * converts on the way out, WriteString on the way in.
 */
#include "platform/ini_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/cp1251.h"
#include "platform/durable_file.h"

namespace quorvel {
namespace {

// Strips spaces and tabs only. An all-blank string returns early, since substr would throw on a
// begin of npos.
std::string Trim(const std::string& s) {
    const auto begin = s.find_first_not_of(" \t");
    if (begin == std::string::npos) return {};
    const auto end = s.find_last_not_of(" \t");
    return s.substr(begin, end - begin + 1);
}

// Folds ASCII letters only: "Port" matches "PORT", but Cyrillic names in CP1251 must match byte
// for byte.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The section name of a "[name]" line, or false.
bool SectionOf(const std::string& line, std::string& name) {
    const std::string t = Trim(line);
    if (t.size() < 2 || t.front() != '[') return false;
    // The first ']' ends the name and whatever follows it is ignored: "[ Port ] x" gives "Port".
    const auto close = t.find(']');
    if (close == std::string::npos) return false;
    name = Trim(t.substr(1, close - 1));
    return true;
}

// The key and value of a "key=value" line, or false.
bool EntryOf(const std::string& line, std::string& key, std::string& value) {
    // The first '=' splits the line, so "a=b=c" is key "a" with value "b=c".
    const auto eq = line.find('=');
    if (eq == std::string::npos) return false;
    key   = Trim(line.substr(0, eq));
    value = Trim(line.substr(eq + 1));
    // A line starting with ';' is a comment even when it contains '='. The outputs are already
    // overwritten when this returns false.
    return !key.empty() && key.front() != ';';
}

} // namespace

bool IniFile::Load(const std::string& path) {
    // Cleared before anything can fail, so a failed Load leaves no entries from an earlier file.
    lines_.clear();
    struct stat st {};
    // Opening a directory for reading can succeed on Linux, so it is refused before the stream is
    // tried.
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return errno == ENOENT;
    std::stringstream text;
    text << in.rdbuf();
    if (in.bad()) return false;
    Parse(text.str());
    return true;
}

void IniFile::Parse(std::string_view text) {
    lines_.clear();
    std::size_t start = 0;
    // A final LF starts no extra line: "a\r\nb\r\n" and "a\r\nb" both give "a" and "b".
    while (start < text.size()) {
        const std::size_t lf = text.find('\n', start);
        std::string_view line =
            text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines_.emplace_back(line);
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
}

std::string IniFile::Text() const {
    std::string text;
    // Each line gets CR LF, so a file that had bare LF ends, or none on its last line, is
    // normalised when saved.
    for (const std::string& line : lines_) text += line + "\r\n";
    return text;
}

bool IniFile::Save(const std::string& path) const {
    return WriteFileDurably(path, Text(), ".new");
}

// The first match wins. A section that appears twice is searched in both places, and entries
// before the first header never match.
long IniFile::FindKey(const std::string& section, const std::string& key) const {
    bool inSection = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        std::string name, k, v;
        if (SectionOf(lines_[i], name))
            inSection = SameName(name, section);
        else if (inSection && EntryOf(lines_[i], k, v) && SameName(k, key))
            return static_cast<long>(i);
    }
    return -1;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& fallback) const {
    const long i = FindKey(section, key);
    if (i < 0) return fallback;
    std::string k, v;
    // The result can be ignored because FindKey accepted this same line. A key with an empty value
    // yields an empty string, not the fallback.
    EntryOf(lines_[static_cast<std::size_t>(i)], k, v);
    return Cp1251ToUtf8(v);
}

std::int32_t IniFile::ReadInteger(const std::string& section, const std::string& key,
                                  std::int32_t fallback) const {
    const long i = FindKey(section, key);
    if (i < 0) return fallback;
    std::string k, v;
    EntryOf(lines_[static_cast<std::size_t>(i)], k, v);
    if (v.empty()) return fallback;
    bool negative  = false;
    std::size_t at = 0;
    if (v[at] == '-' || v[at] == '+') negative = v[at++] == '-';
    int base = 10;
    // The sign is taken off first, so "-0x10" and "-$10" both give -16.
    if (v.compare(at, 2, "0x") == 0 || v.compare(at, 2, "0X") == 0)
        base = 16, at += 2;
    else if (v.compare(at, 1, "$") == 0)
        base = 16, at += 1;
    // Catches a lone sign or prefix, such as "-" or "0x", with no digits behind it.
    if (at >= v.size()) return fallback;
    errno                     = 0;
    char* end                 = nullptr;
    const long long magnitude = std::strtoll(v.c_str() + at, &end, base);
    // Refuses overflow, trailing text such as "12a", and a second sign as in "--5", which strtoll
    // would accept by itself.
    if (errno != 0 || *end != '\0' || end == v.c_str() + at || v[at] == '-' || v[at] == '+') return fallback;
    const long long value = negative ? -magnitude : magnitude;
    // The 64-bit magnitude lets "-2147483648" through, while "0xFFFFFFFF" is 4294967295 and yields
    // the fallback rather than -1.
    if (value < INT32_MIN || value > INT32_MAX) return fallback;
    return static_cast<std::int32_t>(value);
}

void IniFile::Put(const std::string& section, const std::string& key, const std::string& rawValue) {
    const std::string entry = key + "=" + rawValue;
    if (const long i = FindKey(section, key); i >= 0) {
        // The whole line is replaced, so the caller's spelling of the key and no blanks around '='
        // take the place of the old text.
        lines_[static_cast<std::size_t>(i)] = entry;
        return;
    }
    // At the end of the section: after its last non-blank line.
    bool inSection = false;
    // The header itself counts, so an empty section takes its entry right below it. With "[A]",
    // "x=1", "", "[B]", last ends as 1 and the entry goes in at 2, keeping the blank line before
    // "[B]".
    long last      = -1;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        std::string name;
        if (SectionOf(lines_[i], name)) {
            if (inSection) break;
            inSection = SameName(name, section);
            if (inSection) last = static_cast<long>(i);
        } else if (inSection && !Trim(lines_[i]).empty()) {
            last = static_cast<long>(i);
        }
    }
    if (last >= 0) {
        lines_.insert(lines_.begin() + last + 1, entry);
        return;
    }
    lines_.push_back("[" + section + "]");
    lines_.push_back(entry);
}

bool IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    const Cp1251Encoding encoded = Utf8ToCp1251(value);
    if (encoded.invalid) return false;
    Put(section, key, encoded.bytes);
    return true;
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, std::int32_t value) {
    Put(section, key, std::to_string(value));
}

bool SetReadOnly(const std::string& path, bool readOnly) {
    struct stat st {};
    // Only a file: a directory in its place keeps its mode.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits.
    mode_t mode = st.st_mode & 07777;
    // Not a symmetric pair: 0664 becomes 0444 when read-only, then 0644 when writable again, as
    // only the owner's write bit returns.
    mode        = readOnly ? static_cast<mode_t>(mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH))
                           : static_cast<mode_t>(mode | S_IWUSR);
    return ::chmod(path.c_str(), mode) == 0;
}

} // namespace quorvel

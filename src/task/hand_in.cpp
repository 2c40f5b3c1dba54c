/*
 * Turns a pupil's program and its check results into a UTF-8 text file, reads such a file back and
 * makes a file name for it. WriteHandIn puts keyed header lines first and then the program byte
 * for byte, its length announced in the line before it. ReadHandIn walks the same layout and stops
 * at the first thing that does not fit, with a message that mostly names the line. HandInResult
 * and HandInTime produce text of the kind the header carries, and CleanPupilName and
 * HandInFileName tidy names. Writer and reader share nothing but the constants below, so changing
 * one of those changes the format for both.
 */
#include "task/hand_in.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <optional>

#include "platform/cp1251.h"
#include "platform/text_encoding.h"
#include "task/task_texts.h"

namespace quorvel {
namespace {

constexpr std::string_view kSignature    = "Quorvel: сданная работа";
constexpr std::string_view kFirstLine    = "Quorvel: сданная работа, формат 1";
constexpr std::string_view kPupil        = "ученик";
constexpr std::string_view kTitle        = "задача";
constexpr std::string_view kDigest       = "задача, SHA-256";
constexpr std::string_view kTime         = "сдано";
constexpr std::string_view kResult       = "результат при сдаче";
constexpr std::string_view kProgram      = "программа";
constexpr std::string_view kProgramEnd   = "конец программы";
constexpr std::string_view kResultIndent = "  ";

std::string Line(std::size_t number, const std::string& text) {
    return "стр. " + std::to_string(number) + ": " + text;
}

// One line of text: every control character a blank.
std::string OneLine(std::string_view text) {
    std::string line(text);
    // The cast matters where char is signed: the bytes of a Cyrillic letter are 0x80 and up, would
    // compare as negative and be blanked.
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return line;
}

// An unfinished last line counts too: "a\nb" and "a\nb\n" both have 2 lines, an empty text has 0.
std::size_t LineCount(std::string_view text) {
    std::size_t lines = 0;
    for (const char c : text) lines += c == '\n';
    return lines + (!text.empty() && text.back() != '\n');
}

// Strict UTF-8 (a U+FFFD written as such is a character like any other); the first bad byte's offset.
std::optional<std::size_t> FirstInvalidUtf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t start = at;
        // DecodeUtf8 moves `at` on and answers U+FFFD for bad bytes as well as for a real U+FFFD;
        // only the three bytes EF BF BD at the start tell the two apart.
        if (DecodeUtf8(bytes, at) == kReplacementCharacter && bytes.substr(start, 3) != "\xEF\xBF\xBD")
            return start;
    }
    return std::nullopt;
}

// Counted from 1. A newline at the offset itself belongs to the line it ends, as only the bytes
// before the offset are counted.
std::size_t LineAt(std::string_view bytes, std::size_t offset) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < offset && i < bytes.size(); ++i) line += bytes[i] == '\n';
    return line;
}

bool ParseCount(std::string_view text, std::size_t& value) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be digits: "12x", "+5", " 5" and a number too big for size_t are all
    // refused. After "12x" value already holds 12, so it means nothing when the result is false.
    return error == std::errc{} && end == text.data() + text.size();
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

// "программа, байт: 120, строк: 6"
bool ParseProgramHeader(std::string_view line, std::size_t& bytes, std::size_t& lines) {
    constexpr std::string_view kBytes = ", байт: ", kLines = ", строк: ";
    if (!line.starts_with(kProgram)) return false;
    line.remove_prefix(kProgram.size());
    if (!line.starts_with(kBytes)) return false;
    line.remove_prefix(kBytes.size());
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos || !ParseCount(line.substr(0, comma), bytes)) return false;
    // The comma stays in the line because kLines begins with it: after "120" is read, ", строк: 6"
    // is left.
    line.remove_prefix(comma);
    if (!line.starts_with(kLines)) return false;
    return ParseCount(Trim(line.substr(kLines.size())), lines);
}

bool IsDigest(std::string_view text) {
    if (text.size() != 64) return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

} // namespace

std::string WriteHandIn(const HandIn& h) {
    std::string out;
    out += std::string(kFirstLine) + "\n";
    out += std::string(kPupil) + ": " + OneLine(h.pupil) + "\n";
    out += std::string(kTitle) + ": " + OneLine(h.taskTitle) + "\n";
    out += std::string(kDigest) + ": " + OneLine(h.taskDigest) + "\n";
    out += std::string(kTime) + ": " + OneLine(h.time) + "\n";
    out += std::string(kResult) + ":\n";
    // The indent is what tells a result line from a header line, so a result that begins with
    // "программа" cannot be taken for the program's header. OneLine keeps a line break inside a
    // value from starting a line of its own.
    for (const std::string& line : h.result) out += std::string(kResultIndent) + OneLine(line) + "\n";
    out += std::string(kProgram) + ", байт: " + std::to_string(h.program.size()) +
           ", строк: " + std::to_string(LineCount(h.program)) + "\n";
    out += h.program;
    // This newline is added even when the program ends with one and is not part of the byte count.
    // The reader takes off exactly one, so a program comes back with or without its last newline
    // as it was, and it may itself contain the line "конец программы".
    out += "\n" + std::string(kProgramEnd) + "\n";
    return out;
}

bool LooksLikeHandIn(std::string_view bytes) {
    return WithoutByteOrderMark(bytes).starts_with(kSignature);
}

// Header lines may come in any order, each key once, and the program line closes the header. On
// failure the fields read so far stay in handIn beside the error, so the error has to be looked at
// first.
HandInRead ReadHandIn(std::string_view file) {
    HandInRead read;
    const auto fail = [&read](std::string error) {
        read.error = std::move(error);
        return read;
    };
    if (file.size() > kMaxHandInBytes)
        return fail("файл больше " + std::to_string(kMaxHandInBytes) + " байт — это не сданная работа");
    const std::string_view bytes = WithoutByteOrderMark(file);
    // The whole file is checked before any line is quoted in a message, the program included.
    if (const std::optional<std::size_t> bad = FirstInvalidUtf8(bytes))
        return fail(Line(LineAt(bytes, *bad), "текст не в UTF-8 — файл сохранили в другой кодировке?"));
    if (!bytes.starts_with(kSignature))
        return fail("это не сданная работа: первая строка не «" + std::string(kFirstLine) + "»");

    HandIn& h = read.handIn;
    struct Field {
        std::string_view key;
        std::string* value;
        bool seen = false;
    };
    // Each entry points into read.handIn. When several keys are missing, the first in this order
    // is the one reported.
    std::array fields{Field{kPupil, &h.pupil}, Field{kTitle, &h.taskTitle}, Field{kDigest, &h.taskDigest},
                      Field{kTime, &h.time}};
    bool resultSeen = false, inResult = false;
    std::size_t at = 0, number = 0;
    while (true) {
        // `at` can be one past the size, after a last line without a newline, hence >= and not ==.
        if (at >= bytes.size())
            return fail("файл кончился до строки «" + std::string(kProgram) + ", байт: …»");
        const std::size_t end  = bytes.find('\n', at);
        const std::size_t stop = end == std::string_view::npos ? bytes.size() : end;
        std::string_view line  = bytes.substr(at, stop - at);
        // CRLF is accepted in the header only; the program is taken by its byte count and its line
        // ends are left alone.
        if (line.ends_with('\r')) line.remove_suffix(1);
        at = stop + 1;
        ++number;
        if (number == 1) {
            if (line != kFirstLine)
                return fail(Line(1, "«" + std::string(line) + "»: этот формат незнаком, ожидался «" +
                                        std::string(kFirstLine) + "»"));
            continue;
        }
        if (inResult && line.starts_with(kResultIndent)) {
            // Only one indent is removed, so the detail lines from HandInResult keep their own two
            // blanks: four in the file, two here.
            h.result.emplace_back(line.substr(kResultIndent.size()));
            continue;
        }
        inResult = false;
        if (Trim(line).empty()) continue;
        // Has to come before the split at the colon: the program line has colons too, and its key
        // would be unknown.
        if (line.starts_with(kProgram)) {
            std::size_t size = 0, lines = 0;
            if (!ParseProgramHeader(line, size, lines))
                return fail(Line(number, "ожидалось «программа, байт: N, строк: N»"));
            for (const Field& f : fields)
                if (!f.seen) return fail("нет строки «" + std::string(f.key) + ": …» перед программой");
            if (!resultSeen) return fail("нет строки «" + std::string(kResult) + ":» перед программой");
            // The test for a missing newline must stay first: without one, `at` is past the end
            // and the subtraction would wrap to a huge number.
            if (end == std::string_view::npos || bytes.size() - at < size)
                return fail(Line(number, "программа короче " + std::to_string(size) +
                                             " байт — файл обрезан или изменён вручную"));
            h.program                 = std::string(bytes.substr(at, size));
            std::string_view rest     = bytes.substr(at + size);
            const std::size_t endLine = LineAt(bytes, at + size) + 1;
            if (!rest.starts_with('\n'))
                return fail(Line(endLine - 1, "после " + std::to_string(size) +
                                                  " байт программы нет конца строки — файл изменён вручную"));
            rest.remove_prefix(1);
            const std::size_t markEnd = rest.find('\n');
            if (Trim(rest.substr(0, markEnd)) != kProgramEnd)
                return fail(
                    Line(endLine, "ожидалось «" + std::string(kProgramEnd) +
                                      "» — длина программы не та, что указана: файл изменён вручную"));
            if (markEnd != std::string_view::npos &&
                rest.substr(markEnd + 1).find_first_not_of(" \t\r\n") != std::string_view::npos)
                return fail(Line(endLine + 1, "после «" + std::string(kProgramEnd) + "» ещё что-то есть"));
            // Catches an edit that keeps the byte count but changes the line breaks, such as a
            // newline replaced by a blank.
            if (LineCount(h.program) != lines)
                return fail(Line(number, "в программе " + std::to_string(LineCount(h.program)) +
                                             " строк, а указано " + std::to_string(lines) +
                                             " — файл изменён вручную"));
            if (!IsDigest(h.taskDigest))
                return fail("«" + std::string(kDigest) + "»: ожидались 64 шестнадцатеричные цифры");
            return read;
        }
        // The first colon splits the line, so a value may hold more of them, as the time does.
        const std::size_t colon    = line.find(':');
        const std::string_view key = Trim(line.substr(0, colon));
        if (colon != std::string_view::npos && key == kResult && Trim(line.substr(colon + 1)).empty()) {
            if (resultSeen) return fail(Line(number, "второй «" + std::string(kResult) + "»"));
            resultSeen = inResult = true;
            continue;
        }
        Field* field = nullptr;
        for (Field& f : fields)
            if (colon != std::string_view::npos && key == f.key) field = &f;
        // Also reached by a result key with text after its colon, since that key is not among the
        // fields.
        if (!field) return fail(Line(number, "непонятная строка «" + std::string(line) + "»"));
        // `seen` is kept apart from the value because an empty value is accepted: "ученик:" counts
        // as present.
        if (field->seen) return fail(Line(number, "второй раз «" + std::string(field->key) + "»"));
        field->seen   = true;
        *field->value = std::string(Trim(line.substr(colon + 1)));
    }
}

std::vector<std::string> HandInResult(const TaskVerdict& verdict) {
    std::vector<std::string> lines{VerdictSummary(verdict)};
    for (const CheckVerdict& check : verdict.checks) {
        lines.push_back(CheckLine(check));
        if (const std::string detail = CheckDetail(check); !detail.empty()) lines.push_back("  " + detail);
    }
    return lines;
}

// Shifts the moment by the offset and then splits it as if it were UTC: 0 with 180 minutes gives
// "1970-01-01 03:00:00 +03:00".
std::string HandInTime(std::int64_t unixSeconds, int utcOffsetMinutes) {
    const std::int64_t local = unixSeconds + std::int64_t{utcOffsetMinutes} * 60;
    std::int64_t days        = local / 86400;
    std::int64_t secs        = local % 86400;
    // Division rounds towards zero, so a moment before 1970 needs a day borrowed: -18000 seconds
    // become day -1 and 68400 seconds, 19:00 on 1969-12-31.
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    // Days since 1970-01-01 to the civil date (proleptic Gregorian).
    const std::int64_t z   = days + 719468;
    // Years are counted from 1 March, which puts the leap day last, in eras of 400 years or 146097
    // days. Day 0 gives z 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10: day 1, month 1,
    // and the year 369 + 1600 + 1 = 1970, the last 1 because January and February belong to the
    // March year before.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp  = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t mon = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t yr  = yoe + era * 400 + (mon <= 2);
    // Offsets on Earth stay within a day.
    const int offset = (utcOffsetMinutes < 0 ? -utcOffsetMinutes : utcOffsetMinutes) % (24 * 60);
    char text[96];
    // The sign comes from utcOffsetMinutes, as the hours alone would lose it: -30 prints as
    // "-00:30".
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld %c%02d:%02d",
                  static_cast<long long>(yr), static_cast<long long>(mon), static_cast<long long>(day),
                  static_cast<long long>(secs / 3600), static_cast<long long>(secs / 60 % 60),
                  static_cast<long long>(secs % 60), utcOffsetMinutes < 0 ? '-' : '+', offset / 60,
                  offset % 60);
    return text;
}

namespace {

// The bytes of the first `chars` characters (never half a character).
std::size_t CharsPrefix(std::string_view text, std::size_t chars) {
    std::size_t at = 0;
    for (std::size_t n = 0; n < chars && at < text.size(); ++n) DecodeUtf8(text, at);
    return at;
}

// Runs of blanks and control characters become one blank, with none at either end: a blank is
// added only after other text, and the one that may trail is removed last.
std::string Collapsed(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const bool blank = static_cast<unsigned char>(c) <= 0x20 || c == 0x7F;
        if (blank) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The upper-case ASCII of a name's part before its first dot, blanks after it dropped: what Windows
// compares with its device names.
bool IsDeviceName(std::string_view part) {
    std::string stem(part.substr(0, part.find('.')));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (char& c : stem)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    constexpr std::array<std::string_view, 6> kDevices{"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const std::string_view device : kDevices)
        if (stem == device) return true;
    // Exactly four characters, so "com1.txt" is a device name and "COM10" is not.
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '0' &&
           stem[3] <= '9';
}

// Bytes of UTF-8 per part: two parts, the separator and ".txt" stay far below 255 bytes (ext4) and
// 255 UTF-16 units (NTFS), with room for a folder's path on an old Windows.
constexpr std::size_t kPartBytes = 90;

// The order counts: the cut can leave a blank or dot at the end, so trimming follows it, and
// trimming can bare a device name (".con." becomes "con"), so that test is last.
std::string SafePart(std::string_view text, std::string_view fallback) {
    std::string part;
    for (const char c : Collapsed(text))
        part += std::string_view("<>:\"/\\|?*").find(c) == std::string_view::npos ? c : '_';
    // Cut on a character's border.
    std::size_t cut = 0;
    for (std::size_t at = 0; at < part.size();) {
        DecodeUtf8(part, at);
        // Fifty Cyrillic letters take 100 bytes; the cut stays at 90, after the 45th.
        if (at > kPartBytes) break;
        cut = at;
    }
    part.resize(cut);
    const auto trimmed = [](char c) { return c == ' ' || c == '.'; };
    while (!part.empty() && trimmed(part.back())) part.pop_back();
    std::size_t lead = 0;
    while (lead < part.size() && trimmed(part[lead])) ++lead;
    part.erase(0, lead);
    if (part.empty()) part = fallback;
    if (IsDeviceName(part)) part.insert(0, "_");
    return part;
}

} // namespace

std::string CleanPupilName(std::string_view name) {
    const std::string collapsed = Collapsed(name);
    // Collapsing first keeps surplus blanks from using up the character limit.
    return collapsed.substr(0, CharsPrefix(collapsed, kMaxPupilNameChars));
}

// Different inputs can give the same name: "a?" and "a*" both become "a_". With both parts empty
// it is "ученик - задача.txt".
std::string HandInFileName(std::string_view pupil, std::string_view taskTitle) {
    return SafePart(pupil, "ученик") + " - " + SafePart(taskTitle, "задача") + ".txt";
}

} // namespace quorvel

#include "language/line_hints.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "language/keywords.h"
#include "platform/cp1251.h"

namespace quorvel {
namespace {

constexpr std::string_view kRemark = "//";

// A Latin letter that looks like a Cyrillic one: typed with the keyboard on the other layout, it reads
// as right and fails all the same.
struct Lookalike {
    char latin;
    std::string_view cyrillic; // UTF-8
};
constexpr std::array kLookalikes{
    Lookalike{'A', "А"}, Lookalike{'B', "В"}, Lookalike{'C', "С"}, Lookalike{'E', "Е"}, Lookalike{'H', "Н"},
    Lookalike{'K', "К"}, Lookalike{'M', "М"}, Lookalike{'O', "О"}, Lookalike{'P', "Р"}, Lookalike{'T', "Т"},
    Lookalike{'X', "Х"}, Lookalike{'a', "а"}, Lookalike{'c', "с"}, Lookalike{'e', "е"}, Lookalike{'o', "о"},
    Lookalike{'p', "р"}, Lookalike{'x', "х"}, Lookalike{'y', "у"},
};

// The names that carry a number, and the numbers the board has of each.
struct Numbered {
    std::string_view prefix; // CP1251, with its '_'
    int least, most;
    std::string_view hint; // UTF-8
};
constexpr std::array kNumbered{
    Numbered{kw::kPort_, 1, 7, "порты: порт_1 … порт_7"},
    Numbered{kw::kRelay_, 1, 4, "реле: реле_1 … реле_4"},
    Numbered{kw::kKey_, 1, 6, "ключи: ключ_1 … ключ_6"},
    Numbered{kw::kButton_, 1, 4, "кнопки: кн_1 … кн_4"},
    Numbered{kw::kLabel, 1, 15, "метки: метка_1 … метка_15"},
    Numbered{kw::kLabelCap, 1, 15, "метки: метка_1 … метка_15"},
};
static_assert(std::all_of(kNumbered.begin(), kNumbered.end(),
                          [](const Numbered& n) { return n.prefix.back() == '_' && n.least <= n.most; }),
              "each name ends with its underscore and has a number");
constexpr int kPortLines = 8;

// The words a learner writes in lower case; a word that differs from one only by a slip of the
// keyboard is most likely it. (Values in capitals, "ЕСЛИ", "ВКЛ", are accepted spellings of their own.)
constexpr std::array<std::string_view, 12> kWords{
    "\xEF\xEE\xF0\xF2",                 // порт
    "\xF0\xE5\xEB\xE5",                 // реле
    "\xEA\xEB\xFE\xF7",                 // ключ
    "\xE7\xE2\xF3\xEA",                 // звук
    "\xEF\xE0\xF3\xE7\xE0",             // пауза
    "\xEF\xE5\xF0\xE5\xF5\xEE\xE4",     // переход
    "\xE2\xEE\xE7\xE2\xF0\xE0\xF2",     // возврат
    "\xEC\xE5\xF2\xEA\xE0",             // метка
    "\xE5\xF1\xEB\xE8",                 // если
    "\xF2\xEE\xE3\xE4\xE0",             // тогда
    "\xE7\xE0\xEF\xE8\xF1\xE0\xF2\xFC", // записать
    "\xF1\xF2\xE5\xF0\xE5\xF2\xFC",     // стереть
};
// Capitals that are spellings of their own, not a slip of the shift key.
constexpr std::array<std::string_view, 3> kCapitalWords{kw::kIfCap, kw::kThenCap,
                                                        kw::kLabelCap.substr(0, kw::kLabelCap.size() - 1)};
// Shorter words are left alone: every two-letter note is a slip away from another.
constexpr std::size_t kLeastGuessed = 4;
static_assert(std::all_of(kWords.begin(), kWords.end(),
                          [](std::string_view w) { return w.size() >= kLeastGuessed; }),
              "only words long enough to be told from a slip");

bool IsBlank(std::uint8_t c) {
    return c == ' ' || c == '\t';
}
bool IsDigit(std::uint8_t c) {
    return c >= '0' && c <= '9';
}
bool IsLatin(std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsCyrillic(std::uint8_t c) {
    return c >= 0xC0 || c == 0xA8 || c == 0xB8;
}
bool IsWordCharacter(std::uint8_t c) {
    return IsLatin(c) || IsCyrillic(c) || IsDigit(c) || c == '_';
}
std::uint8_t Lower(std::uint8_t c) {
    if (c >= 0xC0 && c <= 0xDF) return static_cast<std::uint8_t>(c + 0x20);
    return c == 0xA8 ? 0xB8 : c;
}
std::uint8_t At(std::string_view s, std::size_t i) {
    return static_cast<std::uint8_t>(s[i]);
}

// The line up to a remark that follows its command.
std::string_view CommandPart(std::string_view line) {
    for (std::size_t i = 1; i + 1 < line.size(); ++i)
        if (IsBlank(At(line, i - 1)) && line.substr(i, kRemark.size()) == kRemark) return line.substr(0, i);
    return line;
}

std::optional<std::string> IndentedRemark(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && IsBlank(At(line, i))) ++i;
    if (i > 0 && line.substr(i, kRemark.size()) == kRemark)
        return std::string("примечание начинается с // в первой колонке");
    return std::nullopt;
}

std::optional<std::string> LatinLetter(std::string_view command) {
    for (const char c : command) {
        if (!IsLatin(static_cast<std::uint8_t>(c))) continue;
        for (const Lookalike& l : kLookalikes)
            if (l.latin == c)
                return "латинская «" + std::string(1, c) + "» — нужна русская «" + std::string(l.cyrillic) +
                       "»";
        return "латинская «" + std::string(1, c) + "» — в командах только русские буквы";
    }
    return std::nullopt;
}

// A number written at `from`: its value, and where it ends.
std::pair<int, std::size_t> NumberAt(std::string_view s, std::size_t from) {
    int value     = 0;
    std::size_t i = from;
    for (; i < s.size() && IsDigit(At(s, i)); ++i) value = std::min(value * 10 + (s[i] - '0'), 1000);
    return {value, i};
}

std::optional<std::string> NumberedName(std::string_view command) {
    for (std::size_t at = 0; at < command.size(); ++at) {
        if (at > 0 && IsWordCharacter(At(command, at - 1))) continue;
        for (const Numbered& n : kNumbered) {
            const std::string_view name = n.prefix.substr(0, n.prefix.size() - 1);
            if (command.substr(at, name.size()) != name) continue;
            const std::size_t after = at + name.size();
            if (after < command.size() && IsDigit(At(command, after))) {
                const int number = NumberAt(command, after).first;
                return "между словом и номером — подчёркивание: " + Cp1251ToUtf8(name) + "_" +
                       std::to_string(number);
            }
            if (command.substr(at, n.prefix.size()) != n.prefix) continue;
            if (after + 1 >= command.size() || !IsDigit(At(command, after + 1))) continue;
            const auto [number, end] = NumberAt(command, after + 1);
            if (number < n.least || number > n.most) return std::string(n.hint);
            // A port's line: порт_2.9
            if (n.prefix == kw::kPort_ && end + 1 < command.size() && command[end] == '.' &&
                IsDigit(At(command, end + 1))) {
                const int line = NumberAt(command, end + 1).first;
                if (line < 1 || line > kPortLines) return std::string("линии порта: 1 … 8");
            }
        }
    }
    return std::nullopt;
}

// Edits between two words, a swap of two neighbours counting as one.
std::size_t Distance(std::string_view a, std::string_view b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min(
                {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

std::optional<std::string> MistypedWord(std::string_view command) {
    for (std::size_t at = 0; at < command.size();) {
        if (!IsCyrillic(At(command, at))) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < command.size() && IsCyrillic(At(command, end))) ++end;
        const std::string_view word = command.substr(at, end - at);
        at                          = end;
        if (word.size() < kLeastGuessed - 1 ||
            std::find(kWords.begin(), kWords.end(), word) != kWords.end() ||
            std::find(kCapitalWords.begin(), kCapitalWords.end(), word) != kCapitalWords.end())
            continue;
        std::string lower(word);
        for (char& c : lower) c = static_cast<char>(Lower(static_cast<std::uint8_t>(c)));
        for (const std::string_view known : kWords) {
            if (lower == known) return "команда пишется строчными буквами: «" + Cp1251ToUtf8(known) + "»";
            const std::size_t slips = known.size() >= 6 ? 2 : 1;
            if (Distance(word, known) <= slips) return "может быть, «" + Cp1251ToUtf8(known) + "»?";
        }
    }
    return std::nullopt;
}

} // namespace

std::string ExplainFailedLine(std::string_view line) {
    if (auto hint = IndentedRemark(line)) return *hint;
    const std::string_view command = CommandPart(line);
    for (auto explain : {LatinLetter, NumberedName, MistypedWord})
        if (auto hint = explain(command)) return *hint;
    return {};
}

} // namespace quorvel

/*
 * Reads single lines of a task's script into the steps and expectations that the checker plays.
 * Words cuts a line into words; IsAction tells whether it is an action, which ReadAction then
 * reads, while ReadExpectation reads the condition of a check and picks the reader for its target,
 * value, span or blink. ReadTime is shared by all that take a time and moves a position through
 * the words. Words are compared byte for byte with lower-case tables and nothing here changes
 * case, so the text has to arrive in lower case. A failed read returns false, mostly with a
 * Russian message in error.
 */
#include "task/task_lines.h"

#include <array>
#include <optional>

#include "task/task_texts.h"

namespace quorvel::task_lines {
namespace {

// Compares each pair once, at compile time through the static_asserts below. A word entered twice
// in a table would otherwise silently get the meaning of whichever entry its lookup loop settles
// on.
template <typename Table> constexpr bool WordsUnique(const Table& table) {
    for (std::size_t i = 0; i < table.size(); ++i)
        for (std::size_t j = i + 1; j < table.size(); ++j)
            if (table[i].word == table[j].word) return false;
    return true;
}

struct ActionWord {
    std::string_view word;
    TaskStep::Kind kind;
};
// The infinitive as a lesson sheet writes it, and the imperative as a teacher says it.
constexpr std::array kActions{
    ActionWord{"старт", TaskStep::Kind::Start},     ActionWord{"нажать", TaskStep::Kind::Press},
    ActionWord{"нажми", TaskStep::Kind::Press},     ActionWord{"отпустить", TaskStep::Kind::Release},
    ActionWord{"отпусти", TaskStep::Kind::Release}, ActionWord{"ждать", TaskStep::Kind::Wait},
    ActionWord{"жди", TaskStep::Kind::Wait},
};
static_assert(WordsUnique(kActions));

// A unit's length in milliseconds, the factor ReadTime multiplies by.
struct UnitWord {
    std::string_view word;
    std::int64_t ms;
};
constexpr std::array kUnits{UnitWord{"мс", 1}, UnitWord{"с", 1000}};
static_assert(WordsUnique(kUnits));

// Numbered objects: the word's stem and how many the board has.
struct NumberedWord {
    // Ends in an underscore, which ReadTarget strips for its messages.
    std::string_view word;
    TaskObject object;
    // Also the highest number, since numbering starts at 1.
    int count;
};
constexpr std::array kNumbered{
    NumberedWord{"порт_", TaskObject::Port, 7},
    NumberedWord{"реле_", TaskObject::Relay, 4},
    NumberedWord{"ключ_", TaskObject::Key, 6},
};
static_assert(WordsUnique(kNumbered));

struct PlainWord {
    std::string_view word;
    TaskObject object;
};
constexpr std::array kPlain{
    PlainWord{"звук", TaskObject::Sound},
    PlainWord{"а", TaskObject::VarA},
    PlainWord{"в", TaskObject::VarB},
    PlainWord{"конец", TaskObject::End},
};
static_assert(WordsUnique(kPlain));

// Also the number of digits in a port value written bit by bit.
constexpr int kPortLines               = 8;
constexpr int kButtons                 = 4;
// Seven note names in two octaves; code 0 is silence and is written as off.
constexpr int kHighestNote             = 14;
constexpr std::string_view kButtonWord = "кн_";
constexpr std::string_view kOn = "вкл", kOff = "выкл";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Digits only, no more than max.
std::optional<int> ReadCount(std::string_view word, int max) {
    // Six digits at most keep the value below a million, so the int cannot overflow. Zero is
    // accepted, so callers that need at least 1 test for it themselves; leading zeros count
    // towards the six.
    if (word.empty() || word.size() > 6) return std::nullopt;
    int value = 0;
    for (const char c : word) {
        if (!IsDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > max) return std::nullopt;
    return value;
}

std::string Quoted(std::string_view word) {
    return "«" + std::string(word) + "»";
}

} // namespace

std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    // Closes the word being gathered, if there is one. The clear is needed because a moved-from
    // string has no promised content.
    const auto end = [&] {
        if (!word.empty()) words.push_back(std::move(word));
        word.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Goes byte by byte through UTF-8. The separators are ASCII, which never occurs inside a
        // Cyrillic letter, so no letter is cut in two.
        const char c = text[i];
        if (c == ' ' || c == '\t') {
            end();
        } else if (c == '=' || c == ':' ||
                   (c == ',' &&
                    !(i > 0 && IsDigit(text[i - 1]) && i + 1 < text.size() && IsDigit(text[i + 1])))) {
            // A comma gets here unless digits stand on both sides of it: "1,5 с" keeps "1,5"
            // whole, while "500 мс, выкл" gives a separate ",".
            end();
            words.emplace_back(1, c);
        } else {
            // A number ends where a word begins: "500мс", "5раз". "порт_1.3" stays one word.
            const bool letter = static_cast<unsigned char>(c) >= 0x80 || (c >= 'a' && c <= 'z');
            // The underscore test keeps object names whole even with a letter after the digit. A
            // split cannot fall inside a letter, since only its first byte can follow a digit.
            if (letter && !word.empty() && IsDigit(word.back()) && word.find('_') == std::string::npos) end();
            word += c;
        }
    }
    end();
    return words;
}

// Reads two words, a number and its unit, starting at the given position. On success the position
// moves past both and error is emptied; on failure the position and ms stay as they were and error
// holds the reason.
bool ReadTime(const std::vector<std::string>& words, std::size_t& at, std::int64_t& ms, std::string& error) {
    error = "время: ожидалось число и мс или с, например 500 мс или 1,5 с";
    if (at + 1 >= words.size()) return false;
    const std::string& number = words[at];
    const UnitWord* unit      = nullptr;
    for (const UnitWord& u : kUnits)
        if (u.word == words[at + 1]) unit = &u;
    if (!unit) return false;
    // Without a point this is npos, and substr then takes the whole number.
    const std::size_t point        = number.find_first_of(",.");
    const std::optional<int> whole = ReadCount(number.substr(0, point), 1'000'000);
    if (!whole) return false;
    std::int64_t value = std::int64_t{*whole} * unit->ms;
    if (point != std::string::npos) {
        // Tenths, hundredths or thousandths of a second; a millisecond has no parts on the board.
        const std::string_view fraction = std::string_view(number).substr(point + 1);
        // The digits are read as a count and scaled by how many there are: "1,5" is 1000 + 5 * 100
        // = 1500 ms, "1,05" is 1000 + 5 * 10 = 1050 ms. The length is tested apart from the value
        // because "0005" would pass as 5. An empty fraction is refused by ReadCount.
        const std::optional<int> parts  = ReadCount(fraction, 999);
        if (!parts || unit->ms != 1000 || fraction.size() > 3) return false;
        std::int64_t scale = 1000;
        for (std::size_t i = 0; i < fraction.size(); ++i) scale /= 10;
        value += *parts * scale;
    }
    // The limit itself is allowed: 600 с passes, 601 с does not.
    if (value > kMaxTaskLimitMs) {
        error = "время: не больше " + TimeText(kMaxTaskLimitMs);
        return false;
    }
    ms = value;
    at += 2;
    error.clear();
    return true;
}

// Looks at the first word only, so a line that begins as an action but goes on wrongly is still an
// action, and ReadAction gives its error.
bool IsAction(const std::vector<std::string>& words) {
    for (const ActionWord& action : kActions)
        if (!words.empty() && words[0] == action.word) return true;
    return false;
}

// Needs a line for which IsAction is true: it reads words[0] without a test, and a word not in the
// table would leave step.kind as it came.
bool ReadAction(const std::vector<std::string>& words, TaskStep& step, std::string& error) {
    for (const ActionWord& action : kActions)
        if (words[0] == action.word) step.kind = action.kind;
    switch (step.kind) {
    case TaskStep::Kind::Start:
        if (words.size() == 1) return true;
        error = "после «старт» ничего не пишут";
        return false;
    case TaskStep::Kind::Press:
    case TaskStep::Kind::Release: {
        // ReadCount refuses numbers above 4 and the test below refuses кн_0, so button ends up
        // within 1..4.
        const std::optional<int> button =
            words.size() == 2 && words[1].starts_with(kButtonWord)
                ? ReadCount(std::string_view(words[1]).substr(kButtonWord.size()), kButtons)
                : std::nullopt;
        if (!button || *button < 1) {
            error = "кнопка: ожидалось кн_1, кн_2, кн_3 или кн_4";
            return false;
        }
        step.button = *button;
        return true;
    }
    case TaskStep::Kind::Wait: {
        // Word 0 is the action, so the time begins at word 1; anything left after it is an error.
        std::size_t at = 1;
        if (!ReadTime(words, at, step.ms, error)) return false;
        if (at == words.size() && step.ms > 0) return true;
        // Zero is reported first, so "ждать 0 мс" with further words after it gets the message
        // about the time.
        error = step.ms == 0 ? "ждать: время больше нуля" : "после времени ничего не пишут";
        return false;
    }
    // No word in kActions gives Check; such steps are not read here.
    case TaskStep::Kind::Check:
        break;
    }
    return false;
}

namespace {

std::optional<TaskTarget> ReadTarget(std::string_view word, std::string& error) {
    for (const PlainWord& plain : kPlain)
        if (word == plain.word) return TaskTarget{plain.object, 0, 0};
    for (const NumberedWord& numbered : kNumbered) {
        if (!word.starts_with(numbered.word)) continue;
        std::string_view rest           = word.substr(numbered.word.size());
        const std::size_t dot           = rest.find('.');
        const std::optional<int> number = ReadCount(rest.substr(0, dot), numbered.count);
        const std::string name          = std::string(numbered.word.substr(0, numbered.word.size() - 1));
        // The number is judged before the line, so "порт_9.3" is told about the port's number.
        if (!number || *number < 1) {
            error = name + ": номер от 1 до " + std::to_string(numbered.count);
            return std::nullopt;
        }
        if (dot == std::string_view::npos) return TaskTarget{numbered.object, *number, 0};
        const std::optional<int> line = ReadCount(rest.substr(dot + 1), kPortLines);
        // Only ports have lines, so "реле_2.1" is refused here although both its numbers are in
        // range.
        if (numbered.object != TaskObject::Port || !line || *line < 1) {
            error = "линия порта: от 1 до 8, например порт_1.3";
            return std::nullopt;
        }
        return TaskTarget{TaskObject::PortLine, *number, *line};
    }
    error = "неизвестно, что проверять: " + Quoted(word) +
            " (порт_N, порт_N.L, реле_N, ключ_N, звук, А, В или конец)";
    return std::nullopt;
}

std::optional<TaskValue> ReadValue(const TaskTarget& target, std::string_view word, std::string& error) {
    switch (target.object) {
    case TaskObject::Port: {
        // On means all eight lines at once, hence 255.
        if (word == kOn) return TaskValue{255, ValueForm::OnOff};
        if (word == kOff) return TaskValue{0, ValueForm::OnOff};
        // Eight digits of 0 and 1 are always lines, never a decimal number; a shorter "11" goes on
        // to ReadCount and means eleven.
        if (word.size() == kPortLines && word.find_first_not_of("01") == std::string_view::npos) {
            int value = 0;
            for (int line = 0; line < kPortLines; ++line)
                if (word[static_cast<std::size_t>(line)] == '1') value |= 1 << line;
            return TaskValue{value, ValueForm::Bits};
        }
        if (const std::optional<int> number = ReadCount(word, 255))
            return TaskValue{*number, ValueForm::Number};
        error = "значение порта: число от 0 до 255, восемь цифр 0 и 1 (первая - линия 1), вкл или выкл";
        return std::nullopt;
    }
    case TaskObject::PortLine:
    case TaskObject::Relay:
    case TaskObject::Key:
        if (word == kOn) return TaskValue{1, ValueForm::OnOff};
        if (word == kOff) return TaskValue{0, ValueForm::OnOff};
        // Compared as text, so "01" is refused.
        if (word == "1" || word == "0") return TaskValue{word == "1" ? 1 : 0, ValueForm::Number};
        error = "значение " + Quoted(TargetName(target)) + ": вкл, выкл, 1 или 0";
        return std::nullopt;
    case TaskObject::Sound:
        if (word == kOff) return TaskValue{0, ValueForm::OnOff};
        // Matching against TaskNoteName, the table of names kept elsewhere, means that a note is
        // read only in the spelling that function gives.
        for (int code = 1; code <= kHighestNote; ++code)
            if (word == TaskNoteName(code)) return TaskValue{code, ValueForm::Note};
        error = "звук: нота (до, ре, ми, фа, соль, ля, си; с + на октаву выше) или выкл";
        return std::nullopt;
    case TaskObject::VarA:
    case TaskObject::VarB:
        if (const std::optional<int> number = ReadCount(word, 255))
            return TaskValue{*number, ValueForm::Number};
        error = "значение " + Quoted(TargetName(target)) + ": число от 0 до 255";
        return std::nullopt;
    // ReadExpectation deals with the end before it asks for a value, so this case yields nothing
    // and no message.
    case TaskObject::End:
        break;
    }
    return std::nullopt;
}

// "в пределах T" or "в течение T" after a value, or nothing.
bool ReadSpan(const std::vector<std::string>& words, std::size_t at, TaskExpectation& e, std::string& error) {
    // With nothing after the value, kind stays as it came, which in a fresh expectation is Now.
    if (at == words.size()) return true;
    const bool within = at + 1 < words.size() && words[at] == "в" && words[at + 1] == "пределах";
    const bool hold   = at + 1 < words.size() && words[at] == "в" && words[at + 1] == "течение";
    if (!within && !hold) {
        error = "после значения ожидалось «в пределах N мс», «в течение N мс» или ничего";
        return false;
    }
    // "в течение" is the value held for the whole time; "в пределах" the value coming within it.
    if (hold && e.target.object == TaskObject::End) return false;
    // Hold is refused for the end just above without a message; ReadExpectation then supplies one.
    e.kind = within ? TaskExpectation::Kind::Within : TaskExpectation::Kind::Hold;
    at += 2;
    // Success empties error, so the checks after it set their own.
    if (!ReadTime(words, at, e.spanMs, error)) return false;
    if (at != words.size()) {
        error = "после времени ничего не пишут";
        return false;
    }
    if (e.spanMs > 0) return true;
    error = "время больше нуля";
    return false;
}

bool ReadBlink(const std::vector<std::string>& words, TaskExpectation& e, std::string& error) {
    const std::string form = "мигание: ожидалось «" + TargetName(e.target) +
                             " мигает: вкл 500 мс, выкл 500 мс, 5 раз», в конце можно «, допуск 20 мс»";
    e.kind          = TaskExpectation::Kind::Blink;
    // The target and "мигает" are words 0 and 1 and have been matched by the caller.
    std::size_t at  = 2;
    const auto word = [&](std::string_view expected) {
        if (at >= words.size() || words[at] != expected) return false;
        ++at;
        return true;
    };
    // The message from ReadTime is dropped, because a slip anywhere in the form is answered with
    // the whole form.
    const auto time = [&](std::int64_t& ms) {
        std::string ignored;
        return ReadTime(words, at, ms, ignored);
    };
    std::optional<int> times;
    // The chain runs strictly left to right, each part moving the position past what it read. A
    // count of 0 passes, since only the presence of a number is tested, and is refused further
    // down. Without a tolerance part the default of 20 ms stays.
    const bool read = word(":") && word(kOn) && time(e.onMs) && word(",") && word(kOff) && time(e.offMs) &&
                      word(",") && at < words.size() && (times = ReadCount(words[at++], kMaxBlinkTimes)) &&
                      word("раз") &&
                      (at == words.size() || (word(",") && word("допуск") && time(e.toleranceMs)));
    if (!read || at != words.size()) {
        error = form;
        return false;
    }
    e.times = *times;
    if (e.times < 1 || e.onMs < 1 || e.offMs < 1) {
        error = "мигание: времена и число раз больше нуля";
        return false;
    }
    // A tolerance as long as a half would let the checker accept a half of no length. The default
    // counts too: halves of 20 ms need a smaller tolerance written out.
    if (e.toleranceMs >= e.onMs || e.toleranceMs >= e.offMs) {
        error = "мигание: допуск меньше времени вкл и выкл";
        return false;
    }
    return true;
}

} // namespace

// Expects error to arrive empty, as the message for the end is set only then. An empty line is
// refused without a message.
bool ReadExpectation(const std::vector<std::string>& words, TaskExpectation& e, std::string& error) {
    if (words.empty()) return false;
    const std::optional<TaskTarget> target = ReadTarget(words[0], error);
    if (!target) return false;
    e.target = *target;
    if (e.target.object == TaskObject::End) {
        // The end is given the value 1, so the checker can compare it like any other target.
        e.value         = {1, ValueForm::Number};
        // Only "в" may follow, so "конец = 1" fails here and gets the general message, while
        // "конец в пределах 2 с" becomes Within with 2000 ms.
        const bool read = (words.size() == 1 || words[1] == "в") && ReadSpan(words, 1, e, error);
        if (!read && error.empty()) error = "конец: только «конец» или «конец в пределах N мс»";
        return read;
    }
    if (words.size() >= 2 && words[1] == "мигает") return ReadBlink(words, e, error);
    // The target, the equals sign and the value are the least a comparison needs, so words[2]
    // exists below.
    if (words.size() < 3 || words[1] != "=") {
        error = "условие: ожидалось «" + TargetName(e.target) + " = значение» или «" + TargetName(e.target) +
                " мигает: ...»";
        return false;
    }
    const std::optional<TaskValue> value = ReadValue(e.target, words[2], error);
    if (!value) return false;
    e.value = *value;
    return ReadSpan(words, 3, e, error);
}

} // namespace quorvel::task_lines

/*
 * Turns the bytes of a task file into a Task plus a list of errors. ReadTask brings the text to
 * UTF-8 lines, and a one-use Reader walks them once, sending each line either to a new section or
 * to the section that is open. A check spans two script lines, so its number and message wait in
 * pending until the condition arrives or something else ends the wait. Errors are collected and
 * reading goes on, so one pass reports many slips. What depends on the whole file, such as missing
 * sections and the time limit, is judged in Finish after the last line.
 */
#include "task/task_reader.h"

#include <algorithm>
#include <array>
#include <optional>

#include "language/program_lines.h"
#include "platform/cp1251.h"
#include "platform/text_encoding.h"
#include "task/task_lines.h"
#include "task/task_texts.h"

namespace quorvel {
namespace {

// The values double as indexes into kHeaders, seen and headerLines, so a new section needs its row
// in kHeaders at the same position.
enum class Section : std::uint8_t { Title, Text, Starter, Limit, Checks };

struct Header {
    std::string_view word;
    Section section;
    bool inlineValue; // the value stands after the colon (задача, время) rather than on the lines below
};
constexpr std::array kHeaders{
    Header{"задача", Section::Title, true},       Header{"текст", Section::Text, false},
    Header{"заготовка", Section::Starter, false}, Header{"время", Section::Limit, true},
    Header{"проверки", Section::Checks, false},
};
// Walks the table at compile time and compares each row's section with its index. Line() looks up
// a header's word by section number, so a row out of place would put the wrong word in its
// message.
constexpr bool HeadersFollowSections() {
    for (std::size_t i = 0; i < kHeaders.size(); ++i)
        if (static_cast<std::size_t>(kHeaders[i].section) != i) return false;
    return true;
}
static_assert(HeadersFollowSections(), "kHeaders must list the sections in the enum's order");

constexpr std::string_view kRemark = "//";

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Returns a view into the caller's text, not a copy, so the result lives only as long as that
// text.
std::string_view Trim(std::string_view s) {
    s = TrimRight(s);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

// The header that opens this line, and what stands after its colon.
const Header* HeaderOf(std::string_view line, std::string_view& value) {
    // A header must start in the first column; an indented "время: 5 с" is ordinary content of the
    // section it stands in.
    if (line.empty() || line[0] == ' ' || line[0] == '\t') return nullptr;
    // LowerCase keeps the byte length, so the word's size found in the lowered copy also cuts the
    // original line. The value is taken from the original, which keeps the title's capitals and
    // leaves no view into this local string.
    const std::string lowered = LowerCase(line);
    for (const Header& header : kHeaders) {
        if (!std::string_view(lowered).starts_with(header.word)) continue;
        const std::string_view rest = Trim(line.substr(header.word.size()));
        // Blanks may stand before the colon, as in "текст :", but a line that merely begins with a
        // header's word is not a header.
        if (rest.empty() || rest[0] != ':') continue;
        value = Trim(rest.substr(1));
        return &header;
    }
    return nullptr;
}

// "3. message": the number and the message.
bool NumberedLine(std::string_view line, int& number, std::string_view& message) {
    std::size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
    // At most four digits count as a number, so stoi below cannot overflow; "12345. text" is not a
    // numbered line.
    if (digits == 0 || digits > 4 || digits >= line.size() || line[digits] != '.') return false;
    // A blank or the line's end must follow the dot: "1.5" is refused, while "3." passes with an
    // empty message, which Script reports.
    if (digits + 1 < line.size() && line[digits + 1] != ' ' && line[digits + 1] != '\t') return false;
    number  = std::stoi(std::string(line.substr(0, digits)));
    message = Trim(line.substr(digits + 1));
    return true;
}

std::string Quoted(std::string_view word) {
    return "«" + std::string(word) + "»";
}

// The longest a step can take: a wait its time, a check until its verdict at the latest.
std::int64_t LongestMs(const TaskStep& step, const Task& task) {
    // Steps other than waits and checks add nothing to the sum.
    if (step.kind == TaskStep::Kind::Wait) return step.ms;
    if (step.kind != TaskStep::Kind::Check) return 0;
    // step.check is an index into task.checks, so this works only on steps whose check has been
    // stored.
    const TaskExpectation& e = task.checks[step.check].expectation;
    switch (e.kind) {
    case TaskExpectation::Kind::Now:
        return 0;
    case TaskExpectation::Kind::Within:
    case TaskExpectation::Kind::Hold:
        return e.spanMs;
    case TaskExpectation::Kind::Blink:
        // One period with a tolerance comes first, then the asked number of periods, each
        // stretched by a tolerance on both its parts. For 500 ms on, 500 ms off, 5 times,
        // tolerance 20 ms: 1020 + 5 * 1040 = 6220 ms.
        return e.onMs + e.offMs + e.toleranceMs + e.times * (e.onMs + e.offMs + 2 * e.toleranceMs);
    }
    return 0;
}

// Holds the state of one pass over a file. Read moves the result out at its end, so a Reader
// serves a single file.
class Reader {
  public:
    TaskRead Read(const std::vector<std::string>& fileLines) {
        for (std::size_t i = 0; i < fileLines.size(); ++i) Line(i + 1, fileLines[i]);
        // The file may end right after a check's number, with no later line to report the lacking
        // condition.
        EndCheck();
        Finish();
        return std::move(result);
    }

    void Error(std::size_t line, std::string text) { result.errors.push_back({line, std::move(text)}); }

  private:
    void Line(std::size_t number, std::string_view raw) {
        const std::string_view line = TrimRight(raw);
        std::string_view value;
        // Headers are looked for before anything else, so a line like "время: 5 с" in the first
        // column ends even the text or the starter program.
        if (const Header* header = HeaderOf(line, value)) return Open(number, *header, value);
        // This stands before the remark test because the starter's own "//" lines belong to the
        // program and must be kept.
        if (section == Section::Starter) {
            if (Utf8ToCp1251(line).invalid)
                Error(number, "в заготовке знак, которого нет в кодировке программ (CP1251)");
            result.task.starter.emplace_back(line);
            return;
        }
        if (line.starts_with(kRemark)) return;
        // section starts out as Title, so this flag is what tells "nothing opened yet" from an
        // open title. Blank lines before the first header are allowed.
        if (!opened) {
            if (!Trim(line).empty())
                Error(number, "строка до первого раздела: файл начинается с «задача: название»");
            return;
        }
        switch (section) {
        case Section::Text:
            result.task.text.emplace_back(line);
            break;
        case Section::Checks:
            Script(number, line);
            break;
        case Section::Title:
        case Section::Limit:
        // Starter lines have already returned above; the case is listed to complete the switch.
        case Section::Starter:
            if (!Trim(line).empty())
                Error(number,
                      "лишняя строка после " +
                          Quoted(std::string(kHeaders[static_cast<std::size_t>(section)].word) + ":") +
                          ": её раздел - одна строка");
            break;
        }
    }

    void Open(std::size_t number, const Header& header, std::string_view value) {
        // A header also ends the script, so a check still waiting for its condition is reported
        // here.
        EndCheck();
        opened          = true;
        section         = header.section;
        const auto slot = static_cast<std::size_t>(header.section);
        // A repeated section is an error, yet it is still opened and its lines are read, so their
        // own errors show as well.
        if (seen[slot]) Error(number, "второй раздел " + Quoted(std::string(header.word) + ":"));
        seen[slot]        = true;
        headerLines[slot] = number;
        if (!header.inlineValue) {
            // Text on the header's own line is taken as the first line of the task's text; the
            // other block sections refuse it.
            if (header.section == Section::Text && !value.empty())
                result.task.text.emplace_back(value);
            else if (!value.empty())
                Error(number,
                      "после " + Quoted(std::string(header.word) + ":") + " строка пуста: его строки ниже");
            return;
        }
        if (header.section == Section::Title) {
            if (value.empty()) Error(number, "у задачи нет названия: задача: название");
            result.task.title = value;
            return;
        }
        const std::vector<std::string> words = task_lines::Words(LowerCase(value));
        std::size_t at                       = 0;
        std::string error;
        // ReadTime leaves error empty when the time itself is good, so words left over after it,
        // or a time of zero, get the general message below.
        if (!task_lines::ReadTime(words, at, result.task.limitMs, error) || at != words.size() ||
            result.task.limitMs == 0)
            Error(number, error.empty() ? "время: одно время больше нуля, например 20 с" : error);
    }

    // A line of the script: an action, a check's number and message, or the condition under it.
    void Script(std::size_t number, std::string_view line) {
        int checkNumber = 0;
        std::string_view message;
        if (NumberedLine(Trim(line), checkNumber, message)) {
            // A new number while another waits means the earlier check got no condition.
            EndCheck();
            numbered = true;
            // Counted from the number before, so that one slip is one error, not one for every check after
            // it.
            const int expected = lastNumber + 1;
            // Numbers 1, 2, 4, 5 give one error: 4 where 3 was expected, after which 5 follows 4
            // correctly.
            lastNumber         = checkNumber;
            if (checkNumber != expected)
                Error(number, "номер проверки " + std::to_string(checkNumber) + ": ожидался " +
                                  std::to_string(expected));
            if (message.empty())
                Error(number,
                      "у проверки нет сообщения для ученика: " + std::to_string(checkNumber) + ". сообщение");
            // The check is kept even when its number or message was faulty, so the next line is
            // still read as its condition.
            pending = TaskCheck{checkNumber, number, std::string(message), {}};
            return;
        }
        // A remark may end an action or a condition; a message is the teacher's text, kept whole.
        const std::size_t remark             = line.find(kRemark);
        const std::vector<std::string> words = task_lines::Words(LowerCase(Trim(line.substr(0, remark))));
        if (words.empty()) return;
        std::string error;
        // An action where the condition should stand: the check lacks it, and the action is one.
        if (pending && task_lines::IsAction(words)) EndCheck();
        if (pending) {
            TaskCheck check = std::move(*pending);
            // Cleared before the condition is read: a refused condition uses up the number, and
            // EndCheck will not report the same check again.
            pending.reset();
            if (!task_lines::ReadExpectation(words, check.expectation, error)) return Error(number, error);
            if (!started)
                Error(check.line, "проверка " + std::to_string(check.number) +
                                      " до шага «старт»: программа ещё не запущена");
            // The index is the count of checks before the push below; swapping the two statements
            // would point the step one past its check.
            Step({TaskStep::Kind::Check, check.line, 0, 0, result.task.checks.size()});
            result.task.checks.push_back(std::move(check));
            return;
        }
        if (!task_lines::IsAction(words)) {
            // A trial reading whose result is dropped: it only tells a condition lacking its
            // number from an unknown step.
            TaskExpectation ignored;
            if (task_lines::ReadExpectation(words, ignored, error))
                return Error(number, "условие без номера: над ним пишут «N. сообщение для ученика»");
            return Error(number,
                         "неизвестный шаг " + Quoted(words[0]) +
                             ": ожидались старт, нажать кн_N, отпустить кн_N, ждать N мс или «N. сообщение»");
        }
        TaskStep step;
        step.line = number;
        if (!task_lines::ReadAction(words, step, error)) return Error(number, error);
        if (step.kind == TaskStep::Kind::Start) started = true;
        Step(step);
    }

    void Step(const TaskStep& step) { result.task.steps.push_back(step); }

    // A number whose condition never came.
    void EndCheck() {
        if (!pending) return;
        Error(pending->line,
              "у проверки " + std::to_string(pending->number) + " нет условия на следующей строке");
        pending.reset();
    }

    void Finish() {
        // Blank lines go from both ends of the text but only from the end of the starter, whose
        // leading blank lines stay.
        Task& task = result.task;
        while (!task.text.empty() && Trim(task.text.back()).empty()) task.text.pop_back();
        while (!task.text.empty() && Trim(task.text.front()).empty()) task.text.erase(task.text.begin());
        while (!task.starter.empty() && Trim(task.starter.back()).empty()) task.starter.pop_back();
        const auto missing = [&](Section s) { return !seen[static_cast<std::size_t>(s)]; };
        if (missing(Section::Title)) Error(0, "нет строки «задача: название»");
        if (missing(Section::Text))
            Error(0, "нет раздела «текст:» с условием задачи для ученика");
        else if (task.text.empty())
            Error(headerLines[static_cast<std::size_t>(Section::Text)], "раздел «текст:» пуст");
        if (missing(Section::Checks))
            Error(0, "нет раздела «проверки:»");
        else if (!numbered)
            Error(headerLines[static_cast<std::size_t>(Section::Checks)],
                  "в разделе «проверки:» нет ни одной проверки");
        // Only now, as "время:" may stand below the script it bounds: the step whose end may pass it.
        std::int64_t longestMs = 0;
        for (const TaskStep& step : task.steps) {
            // Worst cases add up: with a limit of 20 s, a wait of 15 s and a check within 6 s make
            // 21000 ms, so the check's line is named. Only the first step over the limit is
            // reported.
            longestMs += LongestMs(step, task);
            if (longestMs <= task.limitMs) continue;
            Error(step.line, "проверки могут идти до " + TimeText(longestMs) + ", дольше времени задачи " +
                                 TimeText(task.limitMs) + ": укажи «время: ...» больше");
            break;
        }
        std::stable_sort(result.errors.begin(), result.errors.end(),
                         [](const TaskError& a, const TaskError& b) { return a.line < b.line; });
    }

    TaskRead result;
    Section section = Section::Title;
    bool opened     = false;
    std::array<bool, kHeaders.size()> seen{};
    std::array<std::size_t, kHeaders.size()> headerLines{};
    std::optional<TaskCheck> pending;
    bool started   = false;
    // Keeps a refused condition from also causing the error that the section has no checks.
    bool numbered  = false; // a check was begun, though its condition may have been refused
    int lastNumber = 0;
};

} // namespace

// The size is tested before any decoding, and a file of exactly kMaxTaskFileBytes is still
// accepted. Lines in CP1251 are converted after the split, so the Reader sees UTF-8 in either
// case.
TaskRead ReadTask(std::string_view bytes) {
    if (bytes.size() > kMaxTaskFileBytes) {
        TaskRead result;
        result.errors.push_back(
            {0, "файл больше " + std::to_string(kMaxTaskFileBytes) + " байт: это не задача"});
        return result;
    }
    const bool utf8                = DetectTextEncoding(bytes) == TextEncoding::Utf8;
    std::vector<std::string> lines = SplitProgramLines(utf8 ? WithoutByteOrderMark(bytes) : bytes);
    if (!utf8)
        for (std::string& line : lines) line = Cp1251ToUtf8(line);
    return Reader().Read(lines);
}

std::string TaskErrorText(const TaskError& error) {
    return error.line == 0 ? error.text : "стр. " + std::to_string(error.line) + ": " + error.text;
}

} // namespace quorvel

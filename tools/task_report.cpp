/*
 * Writes a finished list of program reports in three forms: text, JSON and CSV. The writers judge
 * nothing and keep no state; they take the reports in the order given and put their output on the
 * stream they are handed. Each looks first at whether a report has a verdict, since without one
 * only readError can be used. Text and CSV then stop at a program that failed its own check, while
 * JSON goes on to the single results. JsonString and CsvField do the escaping for their formats.
 */
#include "task_report.h"

#include <cstdio>

#include "task/task_texts.h"

namespace quorvel::tool {
namespace {

// Returns the text with its quotes. Bytes from 0x20 up, other than the quote and backslash, are
// copied as they are, so UTF-8 stays UTF-8 and is not checked.
std::string JsonString(std::string_view text) {
    std::string json = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            json += "\\\"";
            break;
        case '\\':
            json += "\\\\";
            break;
        case '\n':
            json += "\\n";
            break;
        case '\r':
            json += "\\r";
            break;
        case '\t':
            json += "\\t";
            break;
        default:
            // Where char is signed, the bytes of Cyrillic letters are negative: 0xD0 is -48 and
            // would count as a control character without the cast.
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                json += escaped;
            } else {
                json += c;
            }
        }
    }
    return json + "\"";
}

// A report without a verdict counts as not passed. It still belongs to the total that the text
// report prints beside this number.
std::size_t ProgramsPassed(const std::vector<ProgramReport>& programs) {
    std::size_t passed = 0;
    for (const ProgramReport& p : programs) passed += p.verdict && p.verdict->AllPassed();
    return passed;
}

} // namespace

void WriteTaskText(std::ostream& out, const std::string& taskFile, const Task& task,
                   const std::vector<ProgramReport>& programs) {
    out << "Задача: " << task.title << " (" << taskFile << ")\n";
    for (const ProgramReport& p : programs) {
        out << "\n" << p.file << ": ";
        if (p.handIn) {
            out << "ученик " << p.handIn->pupil;
            if (p.handIn->otherTask) out << ", для другой версии задачи";
            out << "; ";
        }
        if (!p.verdict) {
            out << "файл не прочитан: " << p.readError << "\n";
            continue;
        }
        const TaskVerdict& v = *p.verdict;
        // The task's checks are not listed for such a program; its own message stands in their
        // place.
        if (!v.program.passed) {
            out << "программа не прошла проверку: " << v.program.text << "\n";
            continue;
        }
        out << "выполнено " << v.Passed() << " из " << v.checks.size() << "\n";
        for (const CheckVerdict& c : v.checks) {
            out << "  " << c.number << ". " << (c.passed ? "да   " : "НЕТ  ") << c.message << "\n";
            // A passed check takes one line; what was expected and what was seen follow only for a
            // failed one.
            if (c.passed) continue;
            out << "        ожидалось: " << c.expected << "\n";
            out << "        на деле:   " << c.seen << " (время платы " << TimeText(c.atMs) << ")\n";
        }
    }
    out << "\nИтог: задачу выполнили " << ProgramsPassed(programs) << " из " << programs.size() << "\n";
}

void WriteTaskJson(std::ostream& out, const std::string& taskFile, const Task& task,
                   const std::vector<ProgramReport>& programs) {
    out << "{\"task\":" << JsonString(taskFile) << ",\"title\":" << JsonString(task.title)
        << ",\"checks\":" << task.checks.size() << ",\"programs\":[";
    for (std::size_t i = 0; i < programs.size(); ++i) {
        const ProgramReport& p = programs[i];
        // The object opened here is closed in one of two places: right after "error" when there is
        // no verdict, or after the results array. A reader finds either "error" or the verdict's
        // keys, never both.
        out << (i > 0 ? "," : "") << "{\"file\":" << JsonString(p.file);
        if (p.handIn)
            out << ",\"pupil\":" << JsonString(p.handIn->pupil)
                << ",\"other_task\":" << (p.handIn->otherTask ? "true" : "false");
        if (!p.verdict) {
            out << ",\"error\":" << JsonString(p.readError) << "}";
            continue;
        }
        const TaskVerdict& v = *p.verdict;
        // A program that failed its own check still gets the counts and results its verdict holds,
        // so a script should look at program_check before it reads them.
        out << ",\"program_check\":{\"passed\":" << (v.program.passed ? "true" : "false")
            << ",\"text\":" << JsonString(v.program.text) << ",\"line\":" << v.program.line << "}"
            << ",\"passed\":" << v.Passed() << ",\"total\":" << v.checks.size()
            << ",\"all_passed\":" << (v.AllPassed() ? "true" : "false") << ",\"end_ms\":" << v.endMs
            << ",\"results\":[";
        for (std::size_t j = 0; j < v.checks.size(); ++j) {
            const CheckVerdict& c = v.checks[j];
            out << (j > 0 ? "," : "") << "{\"number\":" << c.number << ",\"line\":" << c.line
                << ",\"passed\":" << (c.passed ? "true" : "false")
                << ",\"reached\":" << (c.reached ? "true" : "false")
                << ",\"message\":" << JsonString(c.message) << ",\"expected\":" << JsonString(c.expected)
                << ",\"seen\":" << JsonString(c.seen) << ",\"at_ms\":" << c.atMs << "}";
        }
        out << "]}";
    }
    out << "]}\n";
}

// The apostrophe goes in before the quoting, so it ends up inside the quotes. With ';' as
// separator, =1;2 becomes "'=1;2" in quotes; with ',' the same text needs none and stays '=1;2.
std::string CsvField(std::string_view text, char separator) {
    std::string field(text);
    if (!field.empty() && std::string_view("=+-@\t\r").find(field[0]) != std::string_view::npos)
        field.insert(0, 1, '\'');
    if (field.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string::npos) return field;
    std::string quoted = "\"";
    // A quote inside a quoted field is doubled: a"b is written as "a""b".
    for (const char c : field) quoted += c == '"' ? "\"\"" : std::string(1, c);
    return quoted + "\"";
}

void WriteTaskCsv(std::ostream& out, const Task& task, const std::vector<ProgramReport>& programs,
                  CsvForm form) {
    const char separator = form == CsvForm::Spreadsheet ? ';' : ',';
    // The mark counts only as the very first bytes, so nothing may be written to the stream before
    // this.
    if (form == CsvForm::Spreadsheet) out << "\xEF\xBB\xBF";
    // Fields are joined as they come, without escaping. Text from a file or a verdict must go
    // through text() first; numbers and the fixed headings hold nothing that needs it.
    const auto row = [&](const std::vector<std::string>& fields) {
        for (std::size_t i = 0; i < fields.size(); ++i)
            out << (i > 0 ? std::string(1, separator) : "") << fields[i];
        out << "\r\n";
    };
    const auto text         = [&](std::string_view t) { return CsvField(t, separator); };
    // Counted from the task, not from a verdict, so rows for unread files have a total as well.
    const std::string total = std::to_string(task.checks.size());
    // The hand-in's columns come last, so a script that reads the first five by place still can.
    row({"файл", "выполнено", "всего", "первая невыполненная", "сообщение", "ученик",
         "другая версия задачи"});
    for (const ProgramReport& p : programs) {
        const std::string pupil = p.handIn ? text(p.handIn->pupil) : "";
        const std::string other = p.handIn && p.handIn->otherTask ? text("да") : "";
        if (!p.verdict) {
            row({text(p.file), "0", total, text("файл"), text("файл не прочитан: " + p.readError), pupil,
                 other});
            continue;
        }
        const TaskVerdict& v = *p.verdict;
        // The fourth column tells where a program stopped: a word when the file or the program
        // itself failed, otherwise the number of the first failed check.
        if (!v.program.passed) {
            row({text(p.file), "0", total, text("программа"), text(v.program.text), pupil, other});
            continue;
        }
        // Null leaves the fourth and fifth fields empty. With 3 of 5 checks passed and check 2 the
        // first to fail, the row reads 3, 5, 2 and that check's message after the file name.
        const CheckVerdict* failed = v.FirstFailed();
        row({text(p.file), std::to_string(v.Passed()), total, failed ? std::to_string(failed->number) : "",
             failed ? text(failed->message) : "", pupil, other});
    }
}

} // namespace quorvel::tool

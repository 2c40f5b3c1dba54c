// quorvel-cli task: a task's verdicts on programs, as a teacher reads them (plain Russian text), as a
// script reads them (JSON) and as a spreadsheet opens them (CSV, one row a program).
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "task/task.h"
#include "task/task_checker.h"

namespace quorvel::tool {

// What a hand-in adds to its program's line: who handed it in, and whether it was judged at the time
// against a task file other than this one (another version of the task: its SHA-256 differs).
struct HandInReport {
    std::string pupil;
    bool otherTask = false;
};

// One program's line of the report: its verdict (the checks run here, whatever a hand-in says), or why
// its file could not be read.
struct ProgramReport {
    std::string file;
    std::optional<TaskVerdict> verdict;
    std::string readError; // when there is no verdict
    std::optional<HandInReport> handIn;
};

void WriteTaskText(std::ostream& out, const std::string& taskFile, const Task& task,
                   const std::vector<ProgramReport>& programs);
void WriteTaskJson(std::ostream& out, const std::string& taskFile, const Task& task,
                   const std::vector<ProgramReport>& programs);

// The CSV as LibreOffice Calc and a spreadsheet on a Russian school PC open it with a double click:
// UTF-8 behind a byte-order mark (without one they take the local code page), ';' between the fields.
// The other form is plain RFC 4180 for scripts: ',' and no mark. Rows end in CR LF either way.
enum class CsvForm { Spreadsheet, Comma };
void WriteTaskCsv(std::ostream& out, const Task& task, const std::vector<ProgramReport>& programs,
                  CsvForm form);

// One field: quoted when it holds the separator, a quote or a line end; a text that a spreadsheet would
// take for a formula (= + - @, a tab or CR first) starts with an apostrophe instead, so it stays a text.
std::string CsvField(std::string_view text, char separator);

} // namespace quorvel::tool

/*
 * Judges programs against one task and picks the exit code from the verdicts. The task is read and
 * parsed first, then the operands become a flat list of paths, and each path is tried as a hand-in
 * before it is read as a plain program. Every path that is tried ends as one ProgramReport, with
 * either a verdict or a reason it has none, and the reports go to the chosen writer together. An
 * error in the task or in the list of paths ends the run before any program is judged.
 */
#include "task_command.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "task/hand_in.h"
#include "task/sha256.h"
#include "task/task_reader.h"
#include "task_report.h"

namespace quorvel::tool {
namespace {

namespace fs = std::filesystem;

constexpr int kExitAllPassed = 0;
constexpr int kExitNotPassed = 1;
constexpr int kExitError     = 2;

// The whole file up to the limit (one byte past it, for the reader to refuse the file), or why not.
bool ReadBytes(const std::string& path, std::size_t limit, std::string& bytes, std::string& error) {
    // On Linux a directory can open as a stream and fail only when read, so it is refused first
    // with a clear reason. The error_code form does not throw: for a missing path it gives false,
    // and the open below reports why.
    std::error_code code;
    if (fs::is_directory(path, code)) {
        error = "cannot read " + path + ": " + std::strerror(EISDIR);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    // The extra byte tells a full file from an oversized one: with a limit of 100, a file of 100
    // bytes gives 100 and one of 150 gives 101. The buffer has this full size however short the
    // file is.
    bytes.resize(limit + 1);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    // A file shorter than the buffer sets the end and fail bits, which is the normal case here, so
    // only the bad bit counts as an error.
    if (in.bad()) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

// A folder stands for its program files (.txt, in any case; hand-ins among them), sorted by name; a file
// for itself.
std::vector<std::string> ProgramPaths(const std::vector<std::string>& operands, std::string& error) {
    std::vector<std::string> paths;
    for (const std::string& operand : operands) {
        std::error_code code;
        // Whatever is not a folder passes through unchecked, a missing file or "-" included; its
        // fault then shows up in its own row instead of stopping the run.
        if (!fs::is_directory(operand, code)) {
            paths.push_back(operand);
            continue;
        }
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(operand, code)) {
            std::string extension = entry.path().extension().string();
            std::transform(extension.begin(), extension.end(), extension.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (extension == ".txt" && entry.is_regular_file(code))
                names.push_back(entry.path().filename().string());
        }
        if (code) {
            error = "cannot read " + operand + ": " + code.message();
            return {};
        }
        // One folder without programs fails the whole list, even when other operands gave paths:
        // the empty result is what the caller takes for an error.
        if (names.empty()) {
            error = "no program files (*.txt) in " + operand;
            return {};
        }
        // A directory is listed in no fixed order. The sort compares characters, so "10.txt" comes
        // before "2.txt"; operands keep the order they were given in, and a file named twice is
        // judged twice.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) paths.push_back((fs::path(operand) / name).string());
    }
    return paths;
}

// A hand-in's program judged here against this task, never by what the file says it got; nothing when
// the file is no hand-in (a program file, standard input).
std::optional<ProgramReport> JudgeHandIn(const std::string& path, const Task& task,
                                         const std::string& taskDigest) {
    // Here "-" would be opened as a file of that name, so it is left to ReadProgramFile.
    if (path == "-") return std::nullopt;
    std::string bytes, error;
    // A read error is dropped on purpose: the caller goes on to ReadProgramFile, which gives its
    // own reason.
    if (!ReadBytes(path, kMaxHandInBytes, bytes, error) || !LooksLikeHandIn(bytes)) return std::nullopt;
    ProgramReport report{path, std::nullopt, {}, std::nullopt};
    const HandInRead read = ReadHandIn(bytes);
    // A damaged hand-in returns a report without a verdict, not nullopt, which would have it
    // judged as a plain program text.
    if (!read.Ok()) {
        report.readError = "сданная работа повреждена: " + read.error;
        return report;
    }
    const HandIn& h = read.handIn;
    // The digest covers the task file's exact bytes, so even a changed line end makes it another
    // version. That is only noted; the program is still judged.
    report.handIn   = HandInReport{h.pupil, h.taskDigest != taskDigest};
    if (report.handIn->otherTask)
        std::cerr << "quorvel-cli: " << path << ": handed in for another version of the task (SHA-256 "
                  << h.taskDigest << ", the task file's is " << taskDigest << ")\n";
    report.verdict = CheckTask(task, ProgramSource::FromEditorText(h.program), {.record = false});
    return report;
}

} // namespace

bool ReadTaskBytes(const std::string& path, std::string& bytes, std::string& error) {
    return ReadBytes(path, kMaxTaskFileBytes, bytes, error);
}

int RunTaskCommand(const std::string& taskPath, const std::vector<std::string>& operands,
                   FileEncoding encoding, TaskOutput output) {
    std::string bytes, error;
    if (!ReadBytes(taskPath, kMaxTaskFileBytes, bytes, error)) {
        std::cerr << "quorvel-cli: " << error << "\n";
        return kExitError;
    }
    const TaskRead read = ReadTask(bytes);
    if (!read.Ok()) {
        for (const TaskError& e : read.errors)
            std::cerr << "quorvel-cli: " << taskPath << ": " << TaskErrorText(e) << "\n";
        return kExitError;
    }
    const std::vector<std::string> paths = ProgramPaths(operands, error);
    if (paths.empty()) {
        std::cerr << "quorvel-cli: " << error << "\n";
        return kExitError;
    }
    // A teacher's report is wanted whole, so a file that cannot be read has its row and the rest go on.
    std::vector<ProgramReport> reports;
    bool unreadable              = false;
    // Taken from the same bytes that were parsed, so it names the task being judged even if the
    // file changes during the run.
    const std::string taskDigest = Sha256Hex(bytes);
    for (const std::string& path : paths) {
        if (std::optional<ProgramReport> handIn = JudgeHandIn(path, read.task, taskDigest)) {
            if (!handIn->verdict) {
                unreadable = true;
                std::cerr << "quorvel-cli: " << path << ": " << handIn->readError << "\n";
            }
            reports.push_back(std::move(*handIn));
            continue;
        }
        ProgramReport report{path, std::nullopt, {}, std::nullopt};
        std::string why;
        if (const std::optional<ProgramFile> file = ReadProgramFile(path, encoding, why))
            report.verdict = CheckTask(read.task, file->Source(), {.record = false});
        else {
            report.readError = why;
            unreadable       = true;
            std::cerr << "quorvel-cli: " << why << "\n";
        }
        reports.push_back(std::move(report));
    }
    switch (output) {
    case TaskOutput::Text:
        WriteTaskText(std::cout, taskPath, read.task, reports);
        break;
    case TaskOutput::Json:
        WriteTaskJson(std::cout, taskPath, read.task, reports);
        break;
    case TaskOutput::Csv:
    case TaskOutput::CsvComma:
        WriteTaskCsv(std::cout, read.task, reports,
                     output == TaskOutput::Csv ? CsvForm::Spreadsheet : CsvForm::Comma);
        break;
    }
    // This has to come before the check below, which dereferences each verdict: every report
    // without one has set unreadable. It also ranks the codes: one failed program and one
    // unreadable file give 2, not 1.
    if (unreadable) return kExitError;
    const bool all = std::all_of(reports.begin(), reports.end(),
                                 [](const ProgramReport& r) { return r.verdict->AllPassed(); });
    return all ? kExitAllPassed : kExitNotPassed;
}

} // namespace quorvel::tool

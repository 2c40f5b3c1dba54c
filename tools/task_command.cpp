#include "task_command.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "task/task_reader.h"
#include "task_report.h"

namespace quorvel::tool {
namespace {

namespace fs = std::filesystem;

constexpr int kExitAllPassed = 0;
constexpr int kExitNotPassed = 1;
constexpr int kExitError     = 2;

// A folder stands for its program files (.txt, in any case), sorted by name; a file for itself.
std::vector<std::string> ProgramPaths(const std::vector<std::string>& operands, std::string& error) {
    std::vector<std::string> paths;
    for (const std::string& operand : operands) {
        std::error_code code;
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
        if (names.empty()) {
            error = "no program files (*.txt) in " + operand;
            return {};
        }
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) paths.push_back((fs::path(operand) / name).string());
    }
    return paths;
}

} // namespace

bool ReadTaskBytes(const std::string& path, std::string& bytes, std::string& error) {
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
    // One byte past the limit is enough for the reader to refuse the file.
    bytes.resize(kMaxTaskFileBytes + 1);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

int RunTaskCommand(const std::string& taskPath, const std::vector<std::string>& operands,
                   FileEncoding encoding, TaskOutput output) {
    std::string bytes, error;
    if (!ReadTaskBytes(taskPath, bytes, error)) {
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
    bool unreadable = false;
    for (const std::string& path : paths) {
        ProgramReport report{path, std::nullopt, {}};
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
    if (unreadable) return kExitError;
    const bool all = std::all_of(reports.begin(), reports.end(),
                                 [](const ProgramReport& r) { return r.verdict->AllPassed(); });
    return all ? kExitAllPassed : kExitNotPassed;
}

} // namespace quorvel::tool

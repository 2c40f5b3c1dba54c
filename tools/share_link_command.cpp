/*
 * Turns a program file and an optional task file into a link on standard output, and turns such a
 * link back into the program on standard output and the task in a file. Both directions meet in
 * one SharedWork: making a link fills it from input that has passed its checks, reading a link
 * gets it from the fragment. Failures are told on standard error with exit code 2, so standard
 * output carries nothing but the result.
 */
#include "share_link_command.h"

#include <cstdio>
#include <fstream>
#include <iostream>

#include "document/share_link.h"
#include "document/share_zlib.h"
#include "platform/cp1251.h"
#include "task/task_reader.h"
#include "task_command.h"

namespace quorvel::tool {
namespace {

constexpr int kExitDone  = 0;
constexpr int kExitError = 2;

// The program as Save writes it, so the page that opens the link holds what it would have saved.
std::optional<std::string> SavedForm(const std::string& path, FileEncoding encoding) {
    std::string error;
    const std::optional<ProgramFile> file = ReadProgramFile(path, encoding, error);
    if (!file) {
        std::cerr << "quorvel-cli: " << error << "\n";
        return std::nullopt;
    }
    std::vector<std::string> lines;
    // The encoder is given UTF-8 whichever encoding the file was read in, so CP1251 lines are
    // converted first.
    for (const std::string& line : file->lines) lines.push_back(file->utf8 ? line : Cp1251ToUtf8(line));
    EncodedProgramFile encoded = EncodeProgramFile(lines);
    if (encoded.invalidLine != 0) {
        std::cerr << "quorvel-cli: " << path << ": line " << encoded.invalidLine
                  << " holds a character CP1251 does not have\n";
        return std::nullopt;
    }
    // Measured after encoding, because CR LF ends change the size: ten lines that ended in a bare
    // LF grow by ten bytes.
    if (encoded.bytes.size() > kMaxSharedBytes) {
        std::cerr << "quorvel-cli: " << path << ": larger than " << kMaxSharedBytes
                  << " bytes with CR LF line ends\n";
        return std::nullopt;
    }
    return std::move(encoded.bytes);
}

std::optional<std::string> TaskBytes(const std::string& path) {
    std::string bytes, error;
    if (!ReadTaskBytes(path, bytes, error)) {
        std::cerr << "quorvel-cli: " << error << "\n";
        return std::nullopt;
    }
    // The parsed task is dropped: reading it serves to refuse a task with errors, while the link
    // gets the file's bytes unchanged.
    const TaskRead read = ReadTask(bytes);
    if (!read.Ok()) {
        for (const TaskError& e : read.errors)
            std::cerr << "quorvel-cli: " << path << ": " << TaskErrorText(e) << "\n";
        return std::nullopt;
    }
    return bytes;
}

} // namespace

int MakeShareLink(const std::string& programPath, const std::optional<std::string>& taskPath,
                  const std::string& base, FileEncoding encoding) {
    SharedWork work;
    std::optional<std::string> program = SavedForm(programPath, encoding);
    if (!program) return kExitError;
    work.program = std::move(*program);
    if (taskPath) {
        work.task = TaskBytes(*taskPath);
        if (!work.task) return kExitError;
    }
    std::cout << LinkWith(base, MakeShareFragment(work)) << "\n";
    return kExitDone;
}

int ReadShareLink(const std::string& link, const std::optional<std::string>& taskOut) {
    const std::optional<SharedWork> work = ReadSharedWork(FragmentOf(link));
    if (!work) {
        std::cerr << "quorvel-cli: " << kShareLinkBroken << "\n";
        return kExitError;
    }
    // Tested before the file is opened, since opening truncates: a link without a task leaves an
    // existing file as it was.
    if (taskOut && !work->task) {
        std::cerr << "quorvel-cli: the link carries no task\n";
        return kExitError;
    }
    if (taskOut) {
        std::ofstream out(*taskOut, std::ios::binary | std::ios::trunc);
        out.write(work->task->data(), static_cast<std::streamsize>(work->task->size()));
        // Closing flushes what is still buffered, so a full disk may show only now; the test has
        // to come after it.
        out.close();
        if (!out) {
            std::cerr << "quorvel-cli: cannot write " << *taskOut << "\n";
            return kExitError;
        }
    }
    // Written last, so a failed task file leaves standard output empty. The explicit length
    // carries zero bytes too.
    std::fwrite(work->program.data(), 1, work->program.size(), stdout);
    return kExitDone;
}

} // namespace quorvel::tool

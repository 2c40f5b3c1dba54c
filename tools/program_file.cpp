/*
 * Reads a program from a path or standard input, prints its check message and image words, and
 * reports whether the output was written. Failures return as an empty optional or false, leaving
 * the reaction to the caller. OutputWritten belongs after the last print, since buffered text may
 * fail only when flushed.
 */
#include "program_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>

namespace quorvel::tool {

std::optional<ProgramFile> ReadProgramFile(const std::string& path, FileEncoding encoding,
                                           std::string& error) {
    ProgramFileRead read = path == "-" ? quorvel::ReadProgramFile(STDIN_FILENO, encoding)
                                       : quorvel::ReadProgramFile(path, encoding);
    switch (read.status) {
    case FileReadStatus::Read:
        return std::move(read.file);
    case FileReadStatus::Failed:
        error = "cannot read " + path + ": " + std::strerror(read.error);
        break;
    case FileReadStatus::TooLarge:
        error = "cannot read " + path + ": larger than " + std::to_string(kMaxProgramFileBytes) +
                " bytes, not a Quorvel program";
        break;
    }
    return std::nullopt;
}

bool PrintCheck(const ProgramSource& source) {
    auto program               = std::make_unique<CheckedProgram>();
    const CheckMessage message = CheckProgram(source.Lines(), *program);
    std::printf("%s\n", message.text.c_str());
    // The message is already printed by now; a failed check adds no words after it.
    if (!message.passed) return false;
    for (std::size_t i = 0; i < program->imageWordCount; ++i)
        std::printf("%04X\n", static_cast<unsigned>(program->programImage[i]));
    return true;
}

bool OutputWritten(std::string& error) {
    // std::cout writes through stdio here (synchronised), so this one flush covers both.
    errno              = 0;
    const bool flushed = std::fflush(stdout) == 0;
    // An earlier write may have set the stream's error flag while this flush leaves errno at 0;
    // EIO then stands in, so the message never reports success as the reason.
    const int why      = errno != 0 ? errno : EIO;
    if (flushed && !std::ferror(stdout) && std::cout) return true;
    error = std::string("cannot write the output: ") + std::strerror(why);
    return false;
}

} // namespace quorvel::tool

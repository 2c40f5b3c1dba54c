// quorvel-check [--lines | --console-lines] [--utf8] FILE
// The program check without the window. Its output is an interface for scripts: keep it exactly so.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "language/compiler.h"
#include "language/program_check.h"
#include "language/program_source.h"
#include "platform/version.h"

namespace {

enum class Mode { Check, Lines, ConsoleLines };

constexpr int kExitPassed = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage  = 2;

void PrintUsage(std::ostream& out) {
    out << "usage: quorvel-check [--lines | --console-lines] [--utf8] FILE   (FILE may be -)\n"
           "       quorvel-check --help | --version\n"
           "       FILE holds at most "
        << quorvel::kMaxProgramFileBytes << " bytes; a larger one is no program and is refused\n";
}

int Usage() {
    PrintUsage(std::cerr);
    return kExitUsage;
}

// The file's lines, read piece by piece up to the size limit; nothing and a one-line reason otherwise.
std::optional<quorvel::ProgramSource> ReadProgram(const std::string& path, bool utf8, std::string& error) {
    const bool standardInput = path == "-";
    const int fd             = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const auto fail          = [&](const std::string& why) {
        error = "cannot read " + path + ": " + why;
        if (fd >= 0 && !standardInput) ::close(fd);
        return std::nullopt;
    };
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) return fail(std::strerror(errno));
    if (S_ISDIR(st.st_mode)) return fail(std::strerror(EISDIR));

    quorvel::ProgramFileLines lines(utf8);
    std::vector<char> buffer(64 * 1024);
    std::size_t total = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(std::strerror(errno));
        if (n == 0) break;
        total += static_cast<std::size_t>(n);
        if (total > quorvel::kMaxProgramFileBytes)
            return fail("larger than " + std::to_string(quorvel::kMaxProgramFileBytes) +
                        " bytes, not a Quorvel program");
        lines.Add(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
    if (!standardInput) ::close(fd);
    return lines.Finish();
}

int PrintCompiledLines(const quorvel::ProgramSource& source, Mode mode) {
    for (const quorvel::SourceLine& line : source.Lines()) {
        quorvel::CompiledCommand c;
        if (mode == Mode::Lines)
            quorvel::CompileProgramLine(line.bytes, c);
        else
            quorvel::CompileConsoleLine(line.bytes, c);
        std::printf("%d %u %04X %04X %u\n", static_cast<int>(c.error), static_cast<unsigned>(c.kind),
                    static_cast<unsigned>(c.condition), static_cast<unsigned>(c.command),
                    static_cast<unsigned>(c.label));
    }
    return kExitPassed;
}

int RunCheck(const quorvel::ProgramSource& source) {
    auto program                        = std::make_unique<quorvel::CheckedProgram>();
    const quorvel::CheckMessage message = quorvel::CheckProgram(source.Lines(), *program);
    std::printf("%s\n", message.text.c_str());
    if (message.colour != quorvel::MessageColour::clGreen) return kExitFailed;
    for (std::size_t i = 0; i < program->imageWordCount; ++i)
        std::printf("%04X\n", static_cast<unsigned>(program->programImage[i]));
    return kExitPassed;
}

} // namespace

int Run(int argc, char** argv) {
    Mode mode = Mode::Check;
    bool utf8 = false;
    std::string path;
    bool modeGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            PrintUsage(std::cout);
            return kExitPassed;
        }
        if (arg == "--version") {
            std::cout << "quorvel-check " << quorvel::kVersion << "\n";
            return kExitPassed;
        }
        if (arg == "--lines" || arg == "--console-lines") {
            if (modeGiven) return Usage();
            mode      = arg == "--lines" ? Mode::Lines : Mode::ConsoleLines;
            modeGiven = true;
        } else if (arg == "--utf8") {
            utf8 = true;
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            return Usage();
        } else if (path.empty()) {
            path = arg;
        } else {
            return Usage();
        }
    }
    if (path.empty()) return Usage();

    std::string error;
    const std::optional<quorvel::ProgramSource> read = ReadProgram(path, utf8, error);
    if (!read) {
        std::cerr << "quorvel-check: " << error << "\n";
        return kExitUsage;
    }
    const quorvel::ProgramSource& source = *read;
    // A line with no CP1251 form fails the check, but has no meaning to print line by line.
    if (const std::size_t invalid = source.FirstInvalidLine(); invalid != 0 && mode != Mode::Check) {
        std::cerr << "quorvel-check: line " << invalid << ": character with no CP1251 form\n";
        return kExitUsage;
    }
    return mode == Mode::Check ? RunCheck(source) : PrintCompiledLines(source, mode);
}

int main(int argc, char** argv) {
    int code = kExitUsage;
    try {
        code = Run(argc, argv);
    } catch (const std::exception& e) {
        // Not expected with the size limit; still an answer rather than an abort.
        std::cerr << "quorvel-check: " << e.what() << "\n";
        return kExitUsage;
    }
    // Output that never reached its file is no answer: a script must not take it for one.
    // std::cout writes through stdio here (synchronised), so this one flush covers both.
    errno              = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int why      = errno != 0 ? errno : EIO;
    if (!flushed || std::ferror(stdout) || !std::cout) {
        std::cerr << "quorvel-check: cannot write the output: " << std::strerror(why) << "\n";
        return kExitUsage;
    }
    return code;
}

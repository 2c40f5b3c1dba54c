// quorvel-check [--lines | --console-lines] [--utf8] FILE
// The program check without the window. Its output is an interface for scripts: keep it exactly so.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "language/compiler.h"
#include "language/program_check.h"
#include "language/program_source.h"

namespace {

enum class Mode { Check, Lines, ConsoleLines };

constexpr int kExitPassed = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage  = 2;

int Usage() {
    std::cerr << "usage: quorvel-check [--lines | --console-lines] [--utf8] FILE   (FILE may be -)\n";
    return kExitUsage;
}

bool ReadAll(const std::string& path, std::string& bytes) {
    if (path == "-") {
        bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return !std::cin.bad();
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    bytes = buffer.str();
    return !in.bad();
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

int main(int argc, char** argv) {
    Mode mode = Mode::Check;
    bool utf8 = false;
    std::string path;
    bool modeGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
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

    std::string bytes;
    if (!ReadAll(path, bytes)) {
        std::cerr << "quorvel-check: cannot read " << path << "\n";
        return kExitUsage;
    }

    const quorvel::ProgramSource source = quorvel::ProgramSource::FromFileBytes(bytes, utf8);
    // A line with no CP1251 form fails the check, but has no meaning to print line by line.
    if (const std::size_t invalid = source.FirstInvalidLine(); invalid != 0 && mode != Mode::Check) {
        std::cerr << "quorvel-check: line " << invalid << ": character with no CP1251 form\n";
        return kExitUsage;
    }
    return mode == Mode::Check ? RunCheck(source) : PrintCompiledLines(source, mode);
}

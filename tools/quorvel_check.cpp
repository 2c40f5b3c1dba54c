// quorvel-check [--lines | --console-lines] [--consumed] [--utf8 | --cp1251] FILE
// quorvel-check --help-pages
// The program check without the window. Its output is an interface for scripts: keep it exactly so.
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "language/compiler.h"
#include "language/help_pages.h"
#include "language/program_check.h"
#include "language/program_source.h"
#include "platform/version.h"
#include "program_file.h"

namespace {

// Checks one program file, or lists how its lines compile, for scripts to read. Run settles the
// arguments, reads the file with the chosen or detected encoding, and hands the resulting source
// either to the shared check printer or to a line-by-line compile, while the built-in help is
// printed as JSON without any file. Whatever Run decides is provisional: main turns an exception
// or unwritten output into the same exit code as bad usage. Scripts can thus tell a program that
// failed the check from a run that gave no answer.
enum class Mode { Check, Lines, ConsoleLines };

constexpr int kExitPassed = 0;
constexpr int kExitFailed = 1;
// Also the code for a file that cannot be read, a line that cannot be listed, an exception and
// lost output.
constexpr int kExitUsage  = 2;

void PrintUsage(std::ostream& out) {
    out << "usage: quorvel-check [--lines | --console-lines] [--consumed] [--utf8 | --cp1251] FILE\n"
           "       quorvel-check --help-pages | --help | --version\n"
           "       --help-pages prints the built-in help (the command help's topics and pages, the console\n"
           "       help and the about box's texts) as JSON, UTF-8, each page's lines word for word\n"
           "       FILE may be - for standard input. It is read as UTF-8 when it is valid UTF-8 holding\n"
           "       a character beyond ASCII or starts with a byte-order mark, else as CP1251;\n"
           "       --utf8 or --cp1251 reads it so whatever it holds\n"
           "       --consumed adds a sixth column to --lines and --console-lines: the bytes of the CP1251\n"
           "       line that the command was read from (0 when the line yields no command)\n"
           "       FILE holds at most "
        << quorvel::kMaxProgramFileBytes << " bytes; a larger one is no program and is refused\n";
}

int Usage() {
    PrintUsage(std::cerr);
    return kExitUsage;
}

// Writes one row for each source line in order, so row n belongs to line n. A line that does not
// compile is reported by its first column, not by the exit code, which is the passed code even
// then.
int PrintCompiledLines(const quorvel::ProgramSource& source, Mode mode, bool consumed) {
    for (const quorvel::SourceLine& line : source.Lines()) {
        // A fresh result for each line, so no field is carried over from the line before.
        quorvel::CompiledCommand c;
        if (mode == Mode::Lines)
            quorvel::CompileProgramLine(line.bytes, c);
        else
            quorvel::CompileConsoleLine(line.bytes, c);
        std::printf("%d %u %04X %04X %u", static_cast<int>(c.error), static_cast<unsigned>(c.kind),
                    static_cast<unsigned>(c.condition), static_cast<unsigned>(c.command),
                    static_cast<unsigned>(c.label));
        // A failed line gets 0 whatever the compiler left in the field.
        if (consumed) std::printf(" %zu", c.error == quorvel::ceNone ? c.consumed : std::size_t{0});
        std::printf("\n");
    }
    return kExitPassed;
}

std::string JsonString(std::string_view text) {
    std::string json = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // A backslash, the u, four digits and the closing zero take seven bytes.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            json += escaped;
        } else {
            json += c;
        }
    }
    return json + "\"";
}

std::string JsonLines(std::span<const std::string_view> lines) {
    std::string json = "[";
    // The comma goes before each element but the first, so an empty list gives "[]".
    for (std::size_t i = 0; i < lines.size(); ++i) json += (i ? "," : "") + JsonString(lines[i]);
    return json + "]";
}

int PrintHelpPages() {
    using namespace quorvel;
    std::string json = "{\"commandHelp\":{\"caption\":" + JsonString(kCommandHelpCaption) +
                       ",\"aboutLink\":" + JsonString(kAboutLink) + ",\"topics\":[";
    for (std::size_t i = 0; i < kHelpTopics.size(); ++i) {
        const HelpTopic& topic = kHelpTopics[i];
        // The first piece is made a std::string because two character pointers cannot be added
        // with +.
        json += std::string(i ? "," : "") + "{\"label\":" + std::to_string(topic.label) +
                ",\"caption\":" + JsonString(topic.caption) +
                ",\"lines\":" + JsonLines(HelpPage(topic.label)) + "}";
    }
    json += "]},\"consoleHelp\":{\"caption\":" + JsonString(kConsoleHelpCaption) +
            ",\"lines\":" + JsonLines(ConsoleHelpText()) +
            "},\"about\":{\"caption\":" + JsonString(kAboutCaption) +
            ",\"title\":" + JsonString(kAboutTitle) + ",\"model\":" + JsonString(kAboutModel) +
            ",\"version\":" + JsonString(kAboutVersion) + "}}";
    std::cout << json << "\n";
    return kExitPassed;
}

} // namespace

int Run(int argc, char** argv) {
    Mode mode     = Mode::Check;
    bool consumed = false;
    std::optional<quorvel::tool::FileEncoding> encoding;
    std::string path;
    bool modeGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            PrintUsage(std::cout);
            return kExitPassed;
        }
        // Accepted only as the sole argument, unlike --help and --version, which act as soon as
        // the loop reaches them.
        if (arg == "--help-pages") return argc == 2 ? PrintHelpPages() : Usage();
        if (arg == "--version") {
            std::cout << "quorvel-check " << quorvel::kVersion << "\n";
            return kExitPassed;
        }
        if (arg == "--lines" || arg == "--console-lines") {
            // A second mode is refused even when it repeats the first.
            if (modeGiven) return Usage();
            mode      = arg == "--lines" ? Mode::Lines : Mode::ConsoleLines;
            modeGiven = true;
        } else if (arg == "--utf8" || arg == "--cp1251") {
            const auto given =
                arg == "--utf8" ? quorvel::tool::FileEncoding::Utf8 : quorvel::tool::FileEncoding::Cp1251;
            // Repeating the same encoding is harmless; two different ones contradict each other.
            if (encoding && *encoding != given) return Usage();
            encoding = given;
        } else if (arg == "--consumed") {
            consumed = true;
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            // A lone "-" is too short for this branch and goes on to become the path, meaning
            // standard input.
            return Usage();
        } else if (path.empty()) {
            path = arg;
        } else {
            return Usage();
        }
    }
    // --consumed adds a column to the line listings, so it is refused with the plain check, which
    // has no such rows.
    if (path.empty() || (consumed && mode == Mode::Check)) return Usage();

    std::string error;
    const std::optional<quorvel::ProgramFile> read =
        quorvel::tool::ReadProgramFile(path, encoding.value_or(quorvel::tool::FileEncoding::Detect), error);
    if (!read) {
        std::cerr << "quorvel-check: " << error << "\n";
        return kExitUsage;
    }
    const quorvel::ProgramSource source = read->Source();
    // A line with no CP1251 form fails the check, but has no meaning to print line by line.
    if (const std::size_t invalid = source.FirstInvalidLine(); invalid != 0 && mode != Mode::Check) {
        std::cerr << "quorvel-check: line " << invalid << ": character with no CP1251 form\n";
        return kExitUsage;
    }
    // From here on a failed check gives 1, while a listing gives 0 even if lines in it have
    // errors.
    if (mode == Mode::Check) return quorvel::tool::PrintCheck(source) ? kExitPassed : kExitFailed;
    return PrintCompiledLines(source, mode, consumed);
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
    std::string error;
    // Tested after Run has printed everything, since buffered output may fail as late as its
    // flush. A failure here replaces even a passed result.
    if (!quorvel::tool::OutputWritten(error)) {
        std::cerr << "quorvel-check: " << error << "\n";
        return kExitUsage;
    }
    return code;
}

// quorvel-check as a thin shell: one table of invocations over its modes and exit codes.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "language/program_source.h"
#include "platform/cp1251.h"
#include "platform/version.h"
#include "shell_run.h"

namespace {

namespace fs = std::filesystem;

using ToolRun = quorvel::test::ShellRun;

// Arguments are shell text, so a row can hold redirections such as "- < file". Standard error is
// thrown away unless the arguments already contain " 2>"; the leading space is part of what is
// looked for, so a caller that wants the errors must write it.
ToolRun Invoke(const std::string& arguments) {
    const std::string command = std::string(QUORVEL_CHECK_PATH) + " " + arguments + (arguments.find(" 2>") == std::string::npos ? " 2>/dev/null" : "");
    return quorvel::test::RunShell(command);
}

// Every test gets a directory of its own for the input files it writes, removed with all its
// contents afterwards.
class CheckTool : public ::testing::Test {
protected:
    // The process number in the name keeps test processes that run at the same time out of each
    // other's files.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("quorvel-check-test-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Writes the text as CP1251 (or as the UTF-8 given) and returns the path.
    std::string File(const std::string& name, const std::string& utf8, bool asUtf8 = false) {
        // Binary mode keeps the CR LF and LF endings just as the test wrote them. The stream is a
        // temporary that closes at the end of its statement, so the file is complete before the
        // tool opens it.
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << (asUtf8 ? utf8 : quorvel::Utf8ToCp1251(utf8).bytes);
        return path.string();
    }

    fs::path dir_;
};

// Exit code 0 means the check passed or the line table was printed, 1 a program with an error, 2 a
// refused call, which leaves standard output empty. In the line modes a faulty line is only a row
// with a nonzero first number, and the exit code stays 0.
TEST_F(CheckTool, Invocations) {
    // Three lines but two words, 21FF and E000: the label makes none.
    const std::string good = File("good.txt", "метка_2:\r\nпорт_1 = вкл\r\nпереход метка_2\r\n");
    const std::string bad = File("bad.txt", "пауза\nпорт_9 = вкл\n");
    // The conditional line gives two words, 6302 for the condition and 2102 for the command, and
    // А=5 gives 9105. The last line has no line end and still counts.
    const std::string utf8 = File("utf8.txt", "если кн_2==вкл тогда порт_1=01000000\nА=5", true);
    const std::string smiley = File("smiley.txt", "пауза\n// ☺\n", true);
    // The same program behind a UTF-8 byte order mark, which must not become part of the first
    // line: the words are those of utf8.txt.
    const std::string bom = File("bom.txt", "\xEF\xBB\xBFесли кн_2==вкл тогда порт_1=01000000\r\nА=5\r\n", true);
    // A blank line and a line starting with ">" between two good ones: the line table keeps a row
    // for each. The console mode turns this round: lines without ">" give 1, and the pause is
    // refused with 4.
    const std::string lines = File("lines.txt", "если кн_2==вкл тогда порт_1=01000000\r\n\r\n>пауза\nпауза");
    // The LF at the end closes the line and does not open an empty second one, so --lines prints a
    // single row.
    const std::string trailing = File("trailing.txt", "пауза\n");
    const std::string empty = File("empty.txt", "");
    // Text after a complete command is passed over, and --consumed tells where reading ended: 12
    // for "порт_1 = вкл" before the stray word, 10 for the pause, which takes five of its seven
    // plus signs, and 12 before the blank and the comment.
    const std::string ignored = File("ignored.txt", "порт_1 = вклпривет\nпауза+++++++\nпорт_2.1 = 1 // заметка\n");
    // The consumed count includes the ">": ">звук = до" is 10 characters and the "!" is left over.
    // A line with an error counts 0.
    const std::string console = File("console.txt", ">звук = до!\n>порт_9\n");

    // Flags may come in either order, but --consumed needs a line mode, and the two encodings,
    // like the two line modes, exclude each other.
    const struct {
        std::string arguments;
        int exitCode;
        std::string out;
    } rows[] = {
        {good,                             0, "  >>> без ошибок\n21FF\nE000\n"},
        {"- < " + good,                    0, "  >>> без ошибок\n21FF\nE000\n"},
        {bad,                              1, "[стр.  2] ОШИБКА: команда\n"},
        {"--utf8 " + utf8,                 0, "  >>> без ошибок\n6302\n2102\n9105\n"},
        {"--utf8 " + smiley,               1, "[стр.  2] ОШИБКА: недопустимый символ\n"},
        {empty,                            0, "  >>> без ошибок\n"},
        {"--lines " + lines,               0, "0 1 6302 2102 0\n7 0 0000 0000 0\n3 0 0000 0000 0\n0 0 0000 4201 0\n"},
        {"--console-lines " + lines,       0, "1 0 0000 0000 0\n1 0 0000 0000 0\n4 0 0000 0000 0\n1 0 0000 0000 0\n"},
        {"--lines " + trailing,            0, "0 0 0000 4201 0\n"},
        {"--lines --consumed " + lines,    0, "0 1 6302 2102 0 36\n7 0 0000 0000 0 0\n3 0 0000 0000 0 0\n0 0 0000 4201 0 5\n"},
        {"--consumed --lines " + ignored,  0, "0 0 0000 21FF 0 12\n0 0 0000 4105 0 10\n0 0 0000 1201 0 12\n"},
        {"--console-lines --consumed " + console, 0, "0 0 0000 2901 0 10\n3 0 0000 0000 0 0\n"},
        {"--consumed " + good,             2, ""},
        {"--lines " + empty,               0, ""},
        {"--lines --utf8 " + utf8,         0, "0 1 6302 2102 0\n0 0 0000 9105 0\n"},
        {"--utf8 --lines " + smiley,       2, ""},
        // A file's encoding is read from its bytes, unless a flag says it.
        {utf8,                             0, "  >>> без ошибок\n6302\n2102\n9105\n"},
        {"- < " + utf8,                    0, "  >>> без ошибок\n6302\n2102\n9105\n"},
        {bom,                              0, "  >>> без ошибок\n6302\n2102\n9105\n"},
        {"--utf8 " + bom,                  0, "  >>> без ошибок\n6302\n2102\n9105\n"},
        {"--lines " + utf8,                0, "0 1 6302 2102 0\n0 0 0000 9105 0\n"},
        {"--cp1251 " + utf8,               1, "[стр.  1] ОШИБКА: команда\n"},
        {"--cp1251 " + good,               0, "  >>> без ошибок\n21FF\nE000\n"},
        {"--utf8 " + good,                 1, "[стр.  1] ОШИБКА: недопустимый символ\n"},
        {"--utf8 --cp1251 " + good,        2, ""},
        {"--cp1251 --utf8 " + utf8,        2, ""},
        {(dir_ / "missing.txt").string(),  2, ""},
        {"",                               2, ""},
        {"--verbose " + good,              2, ""},
        {"--lines --console-lines " + good, 2, ""},
        {good + " " + bad,                 2, ""},
        {"--help-pages " + good,           2, ""},
    };
    for (const auto& row : rows) {
        const ToolRun run = Invoke(row.arguments);
        EXPECT_EQ(run.exitCode, row.exitCode) << "quorvel-check " << row.arguments;
        EXPECT_EQ(run.out, row.out) << "quorvel-check " << row.arguments;
    }
}

// The built-in help as JSON, for the web edition's tests and for scripts: every page, the quotes of the
// about box's title escaped, the blanks kept.
TEST_F(CheckTool, HelpPagesAsJson) {
    // The output is searched as text and not parsed, so the parts pin down the exact spacing, the
    // escapes and the order of keys inside each part.
    const ToolRun run = Invoke("--help-pages");
    EXPECT_EQ(run.exitCode, 0);
    // Escapes are doubled for C++: the three backslashes and a quote in the title stand for a
    // backslash and a quote in the output.
    const struct {
        const char* part;
    } parts[] = {
        {"{\"commandHelp\":{\"caption\":\"Quorvel - Справка Команды\",\"aboutLink\":\"О программе...\",\"topics\":[{\"label\":2,"},
        {"{\"label\":4,\"caption\":\"объект звук\",\"lines\":[\" ------------ объект управления  звук -------------- \","},
        {"{\"label\":12,\"caption\":\"объект кнопка \",\"lines\":["},
        {"\"consoleHelp\":{\"caption\":\"Справка Консоль\",\"lines\":["},
        {"\"title\":\"Управляющая программа              \\\"  Quorvel VX5-20 \\\"\""},
        {"\"version\":\"Версия 2.0\"}}\n"},
    };
    for (const auto& p : parts) EXPECT_NE(run.out.find(p.part), std::string::npos) << p.part;
}

// Input that is no program, cannot be read, or output that cannot be written: exit 2 and one line on
// standard error that names the cause; never an abort, never a passing empty program.
TEST_F(CheckTool, RefusedInputAndOutput) {
    const std::size_t limit = quorvel::kMaxProgramFileBytes;
    const std::string good = File("good.txt", "порт_1 = вкл\r\n");
    // Exactly at the limit: in CP1251 the word takes 5 bytes and its LF one, which are the 6 taken
    // off the line ends in front. It must pass and yield its one word.
    const std::string atLimit = File("at-limit.txt", std::string(limit - 6, '\n') + "пауза\n");
    // One byte more than allowed, the smallest file that must be refused.
    const std::string overLimit = File("over-limit.txt", std::string(limit + 1, '\n'));
    // Each run's redirection empties this file first, so it holds the messages of the latest run
    // only.
    const std::string errors = (dir_ / "stderr").string();

    // /dev/zero never ends, so its rows finish only if reading stops at the limit rather than at
    // the end of input. /proc/self/mem opens but fails on the first read, "<&-" hands over a
    // closed standard input, and /dev/full takes the open but fails the write; those to /dev/full
    // leave nothing in out.
    const struct {
        std::string arguments;
        int exitCode;
        std::string errorHas; // in the one line on standard error; empty: nothing there
        std::string out;
    } rows[] = {
        {atLimit,                     0, "",                        "  >>> без ошибок\n4201\n"},
        {"- < " + atLimit,            0, "",                        "  >>> без ошибок\n4201\n"},
        {overLimit,                   2, "larger than " + std::to_string(limit) + " bytes", ""},
        {"- < " + overLimit,          2, "larger than",             ""},
        {"/dev/zero",                 2, "larger than",             ""},
        {"- < /dev/zero",             2, "larger than",             ""},
        {"--lines /dev/zero",         2, "larger than",             ""},
        {dir_.string(),               2, "Is a directory",          ""},
        {"- < " + dir_.string(),      2, "Is a directory",          ""},
        {"/proc/self/mem",            2, "Input/output error",      ""},
        {"- <&-",                     2, "Bad file descriptor",     ""},
        {"missing.txt",               2, "No such file or directory", ""},
        {good + " > /dev/full",       2, "No space left on device", ""},
        {"--lines " + good + " > /dev/full", 2, "cannot write the output", ""},
        {"--help",                    0, "",                        ""},
        {"--version",                 0, "",                        std::string("quorvel-check ") + quorvel::kVersion + "\n"},
    };
    for (const auto& row : rows) {
        // The blank before "2>" is what makes Invoke leave out its own redirection to /dev/null.
        const ToolRun run = Invoke(row.arguments + " 2>" + errors);
        std::ifstream in(errors);
        const std::string error((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(run.exitCode, row.exitCode) << "quorvel-check " << row.arguments << "\n" << error;
        if (row.errorHas.empty()) {
            EXPECT_EQ(error, "") << "quorvel-check " << row.arguments;
        } else {
            EXPECT_NE(error.find(row.errorHas), std::string::npos) << "quorvel-check " << row.arguments << "\n" << error;
            // One LF means one message: a second line for the same cause would fail here.
            EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << "quorvel-check " << row.arguments << "\n" << error;
        }
        // The help text is not compared whole; after the table two parts of it are looked for, the
        // size limit and the choice of encodings.
        if (row.arguments != "--help") {
            EXPECT_EQ(run.out, row.out) << "quorvel-check " << row.arguments;
        }
    }
    EXPECT_NE(Invoke("--help").out.find(std::to_string(limit) + " bytes"), std::string::npos);
    EXPECT_NE(Invoke("--help").out.find("--utf8 | --cp1251"), std::string::npos);
}

// Lines come out the same however the file's bytes arrive in pieces.
TEST(ProgramFileLines, PiecesGiveTheLinesOfTheWholeFile) {
    // Line ends of both kinds, a last line with and without one, blank lines, and a CR that no LF
    // follows or that stands before another CR.
    const std::string texts[] = {"", "\n", "a", "a\n", "a\r\n", "a\r\nb", "\r\n\r\n", "a\r", "\r", "a\rb\n\nc\r\r\n"};
    for (const std::string& text : texts) {
        const quorvel::ProgramSource whole = quorvel::ProgramSource::FromFileBytes(text, false);
        // Both ends are included, so one piece is empty at the first and last cut. For "a\r\nb" a
        // cut at 2 leaves the CR in the first piece and the LF in the second, so the pair must be
        // recognised across two Add calls.
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            quorvel::ProgramFileLines lines(false);
            lines.Add(std::string_view(text).substr(0, cut));
            lines.Add(std::string_view(text).substr(cut));
            const quorvel::ProgramSource pieces = lines.Finish();
            // The counts must agree before the loop reads pieces by the index of whole.
            ASSERT_EQ(pieces.LineCount(), whole.LineCount()) << testing::PrintToString(text) << " cut at " << cut;
            for (std::size_t i = 0; i < whole.LineCount(); ++i)
                EXPECT_EQ(pieces.Bytes(i), whole.Bytes(i)) << testing::PrintToString(text) << " cut at " << cut;
        }
    }
}

} // namespace

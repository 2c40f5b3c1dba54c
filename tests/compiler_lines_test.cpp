// Reading a line: comments, indentation, length, the console prompt, ReadNumber and bounds.
#include "compile_table.h"

#include <vector>

#include "language/line_text.h"
#include "language/readers.h"

namespace quorvel::test {
namespace {

// The first column is examined before indentation is skipped. A '/' there must be followed by a
// second one, otherwise the line is ceLineStart, and an indented remark is compiled as a command
// and fails. An empty line is ceNoCommand, but a line of blanks alone is ceCommand.
TEST(CompileLine, StartCommentsIndentation) {
    const Row rows[] = {
        {"",                               ceNoCommand, 0, 0, 0},
        {"// порт_1 = вкл",                ceNoCommand, 0, 0, 0},
        {"//",                             ceNoCommand, 0, 0, 0},
        {"/ порт_1 = вкл",                 ceLineStart, 0, 0, 0},
        {"/",                              ceLineStart, 0, 0, 0},
        {"  // remark",                    ceCommand, 0, 0, 0},      // a comment counts in the first column only
        {"\tпорт_1=01000000",              ceNone, 0, 0, 0x2102},
        {"    порт_1=01000000",            ceNone, 0, 0, 0x2102},
        {" \t \tпорт_1=01000000",          ceNone, 0, 0, 0x2102},
        {"    ",                           ceCommand, 0, 0, 0},
        {"\t\t",                           ceCommand, 0, 0, 0},
        {"порт_1=01000000\r",              ceNone, 0, 0, 0x2102}, // CR ends the line
        {"\r\n",                           ceNoCommand, 0, 0, 0},
        {"Порт_1 = вкл",                   ceCommand, 0, 0, 0},      // no case folding
    };
    ExpectTable(rows, Mode::Program);
}

// The limit is 127 bytes of CP1251, so the command is converted before it is padded; in UTF-8 its
// Cyrillic letters would count twice.
TEST(CompileLine, LengthLimit) {
    const std::string command = ToCp1251("порт_1 = вкл");
    // The command takes 12 bytes, so 115 letters are added. They follow a complete operand and are
    // ignored, which leaves length as the one thing that can fail.
    const std::string at127 = command + std::string(127 - command.size(), 'x');
    const std::string at128 = at127 + "x";
    // One object serves all the calls, so a successful compile must also clear the error left by
    // the failed one before it.
    CompiledCommand c;
    CompileProgramLine(at127, c);
    EXPECT_EQ(c.error, ceNone);
    EXPECT_EQ(c.command, 0x21FF);
    CompileProgramLine(at128, c);
    EXPECT_EQ(c.error, ceLineLength);
    // The prompt is not counted: with it this line is 128 bytes long and still compiles.
    CompileConsoleLine(">" + at127, c);
    EXPECT_EQ(c.error, ceNone);
    CompileConsoleLine(">" + at128, c);
    EXPECT_EQ(c.error, ceLineLength);
    CompileProgramLine("//" + at128, c); // a long comment is still a comment
    EXPECT_EQ(c.error, ceNoCommand);
}

// An empty line is ceLineStart because the prompt is missing, while a lone prompt is ceNoCommand.
// Blanks after the prompt are skipped, but if nothing follows them the result is ceNoSuchCommand,
// not the ceCommand a blank program line gets.
TEST(CompileLine, ConsolePrompt) {
    const Row rows[] = {
        {">",                              ceNoCommand, 0, 0, 0},
        {"порт_1=01000000",                ceLineStart, 0, 0, 0},
        {"",                               ceLineStart, 0, 0, 0},
        {"> порт_1 = вкл",                 ceNone, 0, 0, 0x21FF},
        {">пауза",                         ceNoSuchCommand, 0, 0, 0},
        {">  ",                            ceNoSuchCommand, 0, 0, 0},
        {">бред",                          ceNoSuchCommand, 0, 0, 0},
    };
    ExpectTable(rows, Mode::Console);
}

// ReadNumber accepts one leading blank, reads at most three digits and returns -1 when it finds no
// number. It does not apply the limit of 255, as 999 shows, so callers must check the range.
TEST(ReadNumberTest, Table) {
    const struct {
        const char* text;
        int value;
    } rows[] = {
        {"7", 7},   {" 7", 7},    {"  7", -1}, {"42", 42},  {"255", 255}, {"1234", 123}, {"5 3", -1},
        {"0 3", 0}, {"x", -1},    {"", -1},    {"09", 9},   {"999", 999}, {"5x", 5},     {"1a2", -1},
    };
    for (const auto& row : rows) {
        const LineText line(row.text);
        EXPECT_EQ(ReadNumber(Cursor(line, 0)), row.value) << "text: \"" << row.text << "\"";
    }
    // ReadDigit returns the digit's value, not its character code, and refuses the zero byte,
    // which is distinct from '0'.
    EXPECT_EQ(ReadDigit('0'), 0);
    EXPECT_EQ(ReadDigit('9'), 9);
    EXPECT_EQ(ReadDigit('a'), -1);
    EXPECT_EQ(ReadDigit(0), -1);
}

// The line is handed over without a terminator: every prefix of every form must compile without
// reading past its end (AddressSanitizer watches the heap copy).
TEST(CompileLine, PrefixesNeverReadPastTheEnd) {
    const char* forms[] = {"если кн_1==выкл тогда переход метка_12", "порт_1 =   01000000",
                           "сохр_2 = порт_3",                        "звук = соль+",
                           "если А<=5 тогда А=А+255",                 "ключ = сохр_2"};
    for (const char* form : forms) {
        // Converting first makes each cut fall between whole letters; cutting the UTF-8 text could
        // split one.
        const std::string bytes = ToCp1251(form);
        for (std::size_t n = 0; n <= bytes.size(); ++n) {
            // A std::string would keep a terminator after the text and might store it inline, and
            // either could hide a read past the end.
            const std::vector<char> exact(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
            CompiledCommand c;
            CompileProgramLine(std::string_view(exact.data(), exact.size()), c);
            // With n at 0 even the search for the prompt has no byte to look at. Results are not
            // compared here, only memory access matters.
            CompileConsoleLine(std::string_view(exact.data(), exact.size()), c);
        }
    }
}

} // namespace
} // namespace quorvel::test

// The program check over small programs: messages, image words, labels and limits.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "language/program_check.h"
#include "language/program_source.h"

namespace quorvel::test {
namespace {

struct Checked {
    CheckMessage message;
    std::unique_ptr<CheckedProgram> program = std::make_unique<CheckedProgram>();
    std::vector<CommandWord> Words() const {
        return {program->programImage.begin(), program->programImage.begin() + program->imageWordCount};
    }
};

// Lines in UTF-8; a line that CP1251 cannot hold is flagged as the editor flags it.
Checked Check(const std::vector<std::string>& utf8Lines) {
    Checked result;
    result.message = CheckProgram(ProgramSource::FromUtf8Lines(utf8Lines).Lines(), *result.program);
    return result;
}

constexpr bool kRed   = false; // refused: the window shows it red
constexpr bool kGreen = true;  // passed: green

TEST(ProgramCheck, MessagesAndOutcomes) {
    const struct {
        std::vector<std::string> lines;
        const char* message;
        bool passed;
        std::size_t line = 0; // the line the window marks
    } cases[] = {
        {{"// только комментарии", "", "//"},                           "  >>> без ошибок", kGreen},
        {{"порт_1 = вкл", "", "", "", "порт_9 = вкл"},                   "[стр.  5] ОШИБКА: команда", kRed, 5},
        {{"", "", "", "", "", "", "", "", "", "", "", "А=300"},         "[стр. 12] ОШИБКА: параметр команды", kRed, 12},
        {{"/ x"},                                                       "[стр.  1] ОШИБКА: начало строки", kRed, 1},
        {{std::string(128, 'x')},                                       "[стр.  1] ОШИБКА: длина строки", kRed, 1},
        {{"", "", "", "метка_2:", "", "", "", "", "метка_2:"},           "ОШИБКА: [стр.  9]  метка_2 уже есть !", kRed, 9},
        {{"пауза", "", "переход метка_7"},                              "ОШИБКА: неверная метка [ 7 ] !", kRed, 3},
        {{"порт_1 = вкл", "// ключ — €", "А = 1 ☺"},                     "[стр.  3] ОШИБКА: недопустимый символ", kRed, 3},
        {{"// комментарий ☺", "порт_9 = вкл"},                           "[стр.  1] ОШИБКА: недопустимый символ", kRed, 1},
    };
    for (const auto& c : cases) {
        const Checked r = Check(c.lines);
        EXPECT_EQ(r.message.text, c.message) << "first line: " << c.lines.front();
        EXPECT_EQ(r.message.passed, c.passed) << "first line: " << c.lines.front();
        EXPECT_EQ(r.message.line, c.line) << "first line: " << c.lines.front();
        if (!c.passed) {
            EXPECT_EQ(r.program->imageWordCount, 0);
        }
    }
}

TEST(ProgramCheck, LabelsResolveToWordIndexes) {
    Checked r = Check({"метка_2:", "порт_1 = вкл", "переход метка_2"});
    EXPECT_EQ(r.Words(), (std::vector<CommandWord>{0x21FF, 0xE000}));

    // A forward jump, a conditional line adding two words, a label after the last word.
    r = Check({"переход метка_3", "если кн_1==вкл тогда А=А+1", "метка_3:", "возврат", "переход метка_4",
               "метка_4:"});
    EXPECT_EQ(r.message.text, "  >>> без ошибок");
    EXPECT_EQ(r.Words(), (std::vector<CommandWord>{0xE003, 0x6301, 0x9301, 0xB100, 0xE005}));
    // Each word knows its line: both words of the conditional line name line 2.
    const std::vector<std::uint16_t> lines(r.program->wordLine.begin(), r.program->wordLine.begin() + 5);
    EXPECT_EQ(lines, (std::vector<std::uint16_t>{1, 2, 2, 4, 5}));
    EXPECT_EQ(r.program->labelTable[3], 3);
    EXPECT_EQ(r.program->labelTable[4], 5);
    EXPECT_EQ(r.program->labelTable[1], LabelUndefined);
    EXPECT_EQ(r.program->labelTable[31], LabelUndefined);

    // A label after "тогда" stands right after the condition word.
    r = Check({"если кн_1==вкл тогда метка_3:", "переход метка_3"});
    EXPECT_EQ(r.Words(), (std::vector<CommandWord>{0x6301, 0xE001}));
}

TEST(ProgramCheck, ThousandWordLimit) {
    std::vector<std::string> lines(1000, "пауза");
    Checked r = Check(lines);
    EXPECT_EQ(r.message.text, "  >>> без ошибок");
    EXPECT_EQ(r.program->imageWordCount, 1000);

    lines.push_back("пауза");
    EXPECT_EQ(Check(lines).message.text, "ОШИБКА: текст программы > 1000 команд !");

    // 999 words, then a conditional line adds two at once and crosses the limit.
    lines.assign(999, "пауза+");
    lines.push_back("если А==1 тогда А=0");
    lines.push_back("синтаксическая ошибка после предела");
    r = Check(lines);
    EXPECT_EQ(r.message.text, "ОШИБКА: текст программы > 1000 команд !");
    EXPECT_EQ(r.program->imageWordCount, 0);
}

TEST(ProgramCheck, FailedCheckClearsAnEarlierImage) {
    auto program = std::make_unique<CheckedProgram>();
    CheckProgram(ProgramSource::FromUtf8Lines({"порт_1 = вкл"}).Lines(), *program);
    EXPECT_EQ(program->imageWordCount, 1);
    CheckProgram(ProgramSource::FromUtf8Lines({"порт_1 = вкл", "порт_1 = ой"}).Lines(), *program);
    EXPECT_EQ(program->imageWordCount, 0);
}

// The words that breakpoints and "to the caret" stop before: the first word of a line, as the check
// placed the lines' words (a remark, a label and an empty line make none).
TEST(ProgramCheck, FirstWordsOfLines) {
    const Checked c = Check({"метка_1:", "порт_1 = вкл", "// ждём", "пауза", "", "переход метка_1", "А = А+1"});
    ASSERT_TRUE(c.message.passed);
    const std::span<const std::uint16_t> lines = WordLines(*c.program);
    ASSERT_EQ(std::vector<std::uint16_t>(lines.begin(), lines.end()), (std::vector<std::uint16_t>{2, 4, 6, 7}));
    const struct {
        std::vector<int> marked;
        std::vector<std::uint16_t> words;
    } marks[] = {
        {{2, 6}, {0, 2}},
        {{1, 3, 5}, {}}, // lines that made no word
        {{7, 4, 2}, {0, 1, 3}},
        {{99}, {}},
    };
    for (const auto& m : marks) EXPECT_EQ(FirstWordsOfLines(lines, m.marked), m.words) << m.marked.size();
    const struct {
        int line;
        std::optional<std::uint16_t> word;
    } from[] = {{1, 0}, {2, 0}, {3, 1}, {5, 2}, {7, 3}, {8, std::nullopt}};
    for (const auto& f : from) EXPECT_EQ(FirstWordFromLine(lines, f.line), f.word) << "line " << f.line;
    // A line of two words: its first.
    const std::vector<std::uint16_t> twoWords = {1, 1, 2};
    EXPECT_EQ(FirstWordsOfLines(twoWords, std::vector<int>{1, 2}), (std::vector<std::uint16_t>{0, 2}));
}

} // namespace
} // namespace quorvel::test

// The editor's view of a line: where each command ends, the advice it gives, the colours of its words.
#include <gtest/gtest.h>

#include <string>

#include "compile_table.h"
#include "language/compiler.h"
#include "language/line_advice.h"
#include "language/line_hints.h"

namespace quorvel {
namespace {

using test::ToCp1251;

// Positions are counted in CP1251 bytes, one to a letter, while the tables here are UTF-8 with two
// bytes to a Cyrillic letter. "порт = вкл" is therefore 10 long, not 17, and has to be converted
// before it is measured.
std::size_t Length(const char* utf8) {
    return ToCp1251(utf8).size();
}

// Each family's reader stops after what it read: the rest of the line is never examined.
TEST(ConsumedLength, EveryFamily) {
    // The second column is a prefix of the first, and its length is the expected stop, leading tab
    // included. The stop can fall inside a word: "Вкл" ends after its capital В, which is an
    // operand by itself, and "вклпривет" ends after "вкл". A pause takes at most five pluses, so
    // two of the seven are left over. A conditional stops where its inner command stops.
    const struct {
        const char* line;
        const char* consumed; // the part of the line the command was read from
        bool console = false;
    } rows[] = {
        {"порт = вкл!", "порт = вкл"},
        {"порт = сохр_2 x", "порт = сохр_2"},
        {"порт_1 = вклпривет", "порт_1 = вкл"},
        {"порт_3 = 10100101x", "порт_3 = 10100101"},
        {"порт_2 = Вкл", "порт_2 = В"},
        {"порт_7.8 = 1 2", "порт_7.8 = 1"},
        {"порт_7.8 = выкл", "порт_7.8 = выкл"},
        {"реле_4 = выкл;", "реле_4 = выкл"},
        {"ключ = сохр_1", "ключ = сохр_1"},
        {"звук = соль+ ля", "звук = соль+"},
        {"звук = сол", "звук = сол"},
        {"звук = СОЛЬ", "звук = СОЛЬ"},
        {"звук = ре+", "звук = ре+"},
        {"звук = выклю", "звук = выкл"},
        {"А = А+12x", "А = А+12"},
        {"А = А<<1 2", "А = А<<1"},
        {"В = В-А", "В = В-А"},
        {"В = 7", "В = 7"},
        {"А = сохр_1", "А = сохр_1"},
        {"сохр_1 = порт_7", "сохр_1 = порт_7"},
        {"сохр_2 = реле!", "сохр_2 = реле"},
        {"пауза", "пауза"},
        {"пауза+++++++", "пауза+++++"},
        {"метка_12: шаг", "метка_12:"},
        {"метка_3:", "метка_3:"},
        {"переход метка_3 !", "переход метка_3"},
        {"возвратx", "возврат"},
        {"если кн_1 == вкл тогда порт_1 = выкл 1", "если кн_1 == вкл тогда порт_1 = выкл"},
        {"если А > 10 тогда пауза+ ", "если А > 10 тогда пауза+"},
        {"\tпорт_1 = 00000001 // один", "\tпорт_1 = 00000001"},
        {">ППЗУ = записатьх", ">ППЗУ = записать", true},
        {">звук = до", ">звук = до", true},
    };
    for (const auto& row : rows) {
        // A fresh result for each row, so that nothing set by the previous line can pass for this
        // one's.
        CompiledCommand c;
        const std::string bytes = ToCp1251(row.line);
        if (row.console) CompileConsoleLine(bytes, c);
        else CompileProgramLine(bytes, c);
        // The consumed length is compared only for a line that compiled; a failure here ends the
        // test, and the rows after it are not tried.
        ASSERT_EQ(c.error, ceNone) << row.line;
        EXPECT_EQ(c.consumed, Length(row.consumed)) << row.line;
    }
}

TEST(LineAdviceTest, ErrorsIgnoredTextAndRemarks) {
    constexpr std::size_t none = kNoPosition;
    // Ignored text starts at its first character that is not a space: in "пауза   ++" that is
    // position 8, not 5. Two slashes after a command open a remark, while a single one is ignored
    // text, and trailing spaces are neither. A line that is wholly a remark reports no remark
    // position. A command error points past the indentation, hence 2 for the indented line, but a
    // parameter error points to the start of the command and not to the parameter.
    const struct {
        const char* line;
        CompileError error;
        std::size_t errorFrom, ignoredFrom, remarkFrom;
    } rows[] = {
        {"порт_1 = вкл", ceNone, 0, none, none},
        {"порт_1 = вклпривет", ceNone, 0, Length("порт_1 = вкл"), none},
        {"пауза+++++++", ceNone, 0, Length("пауза+++++"), none},
        {"пауза   ++", ceNone, 0, Length("пауза   "), none},
        {"порт_1 = вкл  // свет", ceNone, 0, none, Length("порт_1 = вкл  ")},
        {"порт_1 = вкл//свет", ceNone, 0, none, Length("порт_1 = вкл")},
        {"порт_1 = вкл  / свет", ceNone, 0, Length("порт_1 = вкл  "), none},
        {"порт_1 = вкл   ", ceNone, 0, none, none},
        {"// только заметка", ceNone, 0, none, none},
        {"", ceNone, 0, none, none},
        {"  порт_9 = вкл", ceCommand, 2, none, none},
        {"порт_1 = 2", ceParameter, 0, none, none},
        {"/ порт", ceLineStart, 0, none, none},
    };
    for (const auto& row : rows) {
        const LineAdvice a = AdviseProgramLine(ToCp1251(row.line));
        EXPECT_EQ(a.error, row.error) << row.line;
        // In rows without an error the 0 in errorFrom is only a filler and is not compared. The
        // other two positions are checked for every row, so a line with an error must report
        // neither ignored text nor a remark.
        if (row.error != ceNone) {
            EXPECT_EQ(a.errorFrom, row.errorFrom) << row.line;
        }
        EXPECT_EQ(a.ignoredFrom, row.ignoredFrom) << row.line;
        EXPECT_EQ(a.remarkFrom, row.remarkFrom) << row.line;
    }
}

// One letter a character: K keyword or object, V value, L label, C comment, blank uncoloured.
std::string Classes(const std::string& bytes) {
    // One blank for each CP1251 byte, so a place that no span covers stays blank and the result is
    // as long as the line.
    std::string classes(bytes.size(), ' ');
    // The number of the word class picks its letter from "KVLC", so the order of the enumerators
    // matters here: a reordering would change the letters without a compile error. Spans must lie
    // within the line, as the string has no room beyond it.
    for (const WordSpan& span : ClassifyProgramLine(bytes))
        for (std::size_t i = span.from; i < span.from + span.length; ++i)
            classes[i] = "KVLC"[static_cast<int>(span.wordClass)];
    return classes;
}

// Beside the check's error, what the learner most likely meant; the verdict itself is the compiler's.
TEST(LineAdviceTest, HintsForTheWaysPupilsErr) {
    // The hint is compared as a whole string. A Latin letter with a Russian twin is answered with
    // that twin, and one without is only told that commands take Russian letters. The row with
    // "ТОГДА порт_9" shows that the command inside a conditional gets its hint too. An indented
    // remark is an error although a remark after a command is not.
    const struct {
        const char* line;
        const char* hint; // empty: nothing beyond the error
    } rows[] = {
        {"порт_8 = вкл", "порты: порт_1 … порт_7"},
        {"реле_5 = вкл", "реле: реле_1 … реле_4"},
        {"ключ_7 = выкл", "ключи: ключ_1 … ключ_6"},
        {"если кн_5==вкл тогда порт_1 = вкл", "кнопки: кн_1 … кн_4"},
        {"переход метка_16", "метки: метка_1 … метка_15"},
        {"порт_2.9 = 1", "линии порта: 1 … 8"},
        {"порт1 = вкл", "между словом и номером — подчёркивание: порт_1"},
        {"ЕСЛИ А==1 ТОГДА порт_9 = вкл", "порты: порт_1 … порт_7"},
        {"  // мигалка", "примечание начинается с // в первой колонке"},
        {"\t// мигалка", "примечание начинается с // в первой колонке"},
        {"A=A+1", "латинская «A» — нужна русская «А»"},
        {"пoрт_1 = вкл", "латинская «o» — нужна русская «о»"},
        {"порт_1 = bкл", "латинская «b» — в командах только русские буквы"},
        {"прот_1 = вкл", "может быть, «порт»?"},
        {"пауаз", "может быть, «пауза»?"},
        {"перход метка_1", "может быть, «переход»?"},
        {"Порт_1 = вкл", "команда пишется строчными буквами: «порт»"},
        {"звук = ду", ""},
        {"порт_1 = 2", ""},
    };
    for (const auto& row : rows) {
        const LineAdvice advice = AdviseProgramLine(ToCp1251(row.line));
        // A hint only accompanies an error: each of these lines, the two with an empty hint
        // included, must still be refused.
        EXPECT_NE(advice.error, ceNone) << row.line << " passes the check";
        EXPECT_EQ(advice.hint, row.hint) << row.line;
    }
    // Text the board never sees says so; a line that passes, nothing.
    EXPECT_EQ(AdviseProgramLine(ToCp1251("пауза++++++")).hint, kIgnoredTextHint);
    // A remark after the command is not ignored text, so it brings no hint, unlike the sixth plus
    // above.
    EXPECT_EQ(AdviseProgramLine(ToCp1251("порт_1 = вкл // горит")).hint, "");
}

// What F3 says of a line, in both editions.
TEST(LineAdviceTest, SaidByTheLinesNumber) {
    // The hint follows the error's name after a full stop, and without one the sentence ends at
    // the name, as for "звук = ду". With the invalid flag set, the invalid character is what gets
    // reported for "x", rather than an unknown command.
    const struct {
        int number;
        const char* line;
        bool invalid;
        const char* said;
    } rows[] = {
        {2, "порт_8 = вкл", false, "строка 2: ОШИБКА: команда. порты: порт_1 … порт_7"},
        {3, "пауза++++++", false, "строка 3: текст после команды не выполняется"},
        {1, "порт_1 = вкл // горит", false, "строка 1: замечаний нет"},
        {4, "звук = ду", false, "строка 4: ОШИБКА: параметр команды"},
        {5, "x", true, "строка 5: ОШИБКА: недопустимый символ"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(SayLineAdvice(row.number, ToCp1251(row.line), row.invalid), row.said) << row.line;
}

// Colouring goes word by word and does not need a line that compiles: in "Вася = до" the unknown
// word stays blank and the note is still a value. Pluses belong to the word before them in a pause
// and in a note, but the operators of an expression are blank: "А+12" gives "K VV". Text after the
// command is blank as well, and a remark is coloured from its slashes on, spaces included.
TEST(HighlightTest, LineToSpans) {
    const struct {
        const char* line;
        const char* classes;
    } rows[] = {
        {"порт_1 = вкл", "KKKKKK   VVV"},
        {"порт_1.3 = 1", "KKKKKKKK   V"},
        {"порт = выкл", "KKKK   VVVV"},
        {"порт_2 = 10100101", "KKKKKK   VVVVVVVV"},
        {"реле_2 = ВКЛ", "KKKKKK   VVV"},
        {"ключ_6 = выкл", "KKKKKK   VVVV"},
        {"звук = соль+", "KKKK   VVVVV"},
        {"звук = до", "KKKK   VV"},
        {"А = А+12", "K   K VV"},
        {"В = В-А", "K   K K"},
        {"сохр_1 = порт_3", "KKKKKK   KKKKKK"},
        {"ППЗУ = стереть", "KKKK   VVVVVVV"},
        {"пауза+++", "KKKKKKKK"},
        {"метка_1:", "LLLLLLLL"},
        {"переход метка_12", "KKKKKKK LLLLLLLL"},
        {"возврат", "KKKKKKK"},
        {"если кн_1 == вкл тогда порт_1 = выкл", "KKKK KKKK    VVV KKKKK KKKKKK   VVVV"},
        {"ЕСЛИ А > 5 ТОГДА возврат", "KKKK K   V KKKKK KKKKKKK"},
        {"порт_1 = вклпривет", "KKKKKK   VVV      "},
        {"порт_1 = вкл // до", "KKKKKK   VVV CCCCC"},
        {"// порт_1 = вкл", "CCCCCCCCCCCCCCC"},
        {"Вася = до", "       VV"},
    };
    // The strings must match in length too, so uncoloured text at the end of a line needs its
    // blanks in the table: six for "привет".
    for (const auto& row : rows)
        EXPECT_EQ(Classes(ToCp1251(row.line)), row.classes) << row.line;
}

} // namespace
} // namespace quorvel

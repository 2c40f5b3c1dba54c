// The hand-in file: written and read back whole whatever the program holds (lines that look like the
// file's own, CR LF, the letters only CP1251 has), a damaged file refused with a clear reason, the
// file's name safe everywhere, and the digest that names a task's version.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "task/hand_in.h"
#include "task/sha256.h"

namespace quorvel {
namespace {

// Parentheses matter here: braces would make a two-character string instead of 64 letters. The
// letter a is a hexadecimal digit, so this passes as a digest, and dropping one letter gives the
// "cut short" row below.
const std::string kDigest(64, 'a');

// Repeats a whole string, where std::string(n, c) can repeat only a single byte. A Cyrillic letter
// takes two bytes in UTF-8, so Times("Я", 3) gives three letters in six bytes. An n of zero or
// less gives an empty string.
std::string Times(const std::string& text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
}

// The fields are filled by position, and the first four are all text, so a swapped pair would
// still compile. The last result line starts with two blanks of its own: the writer's indent adds
// two more, and the reader must take off only the writer's.
HandIn Sample(std::string program) {
    return {"Петров Пётр", "Мигалка", kDigest, "2027-01-04 23:15:03 +02:00",
            {"задание: пройдено 1 из 2; не пройдена проверка 2: Порт 1 мигает.", "✓ 1. Порт 1 горит сразу.",
             "✗ 2. Порт 1 мигает.", "  ожидалось: порт_1 мигает; на деле: 1-й раз вкл 401 мс"},
            std::move(program)};
}

// SHA-256 ends its input with one marker byte and an eight-byte length, in blocks of 64. So 55
// bytes fill one block exactly (55 + 1 + 8 = 64), while 56 need a second one.
TEST(Sha256Test, KnownDigests) {
    const struct {
        std::string bytes;
        const char* digest;
    } rows[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        // The padding's borders: the length fits the last block, just does not, a whole block.
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(65, 'a'), "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
        {std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {"задача: Мигалка\n", "f7105871a2b18ceb332191d481bd439e19ea94fc837ffc8aa368df7087d8b4b9"},
    };
    // A failure reports the row by its length, since one of the inputs is a million letters long.
    for (const auto& row : rows) EXPECT_EQ(Sha256Hex(row.bytes), row.digest) << row.bytes.size() << " bytes";
}

// The program has to come back unchanged even when it imitates the file around it. One row begins
// with the end line itself, so a reader that stopped at the first end line would return an empty
// program.
TEST(HandInTest, WhatIsWrittenReadsBackByteForByte) {
    const struct {
        const char* what;
        std::string program;
    } rows[] = {
        {"lines ending in LF", "метка_1:\nпорт_1 = вкл\nпауза+\nпереход метка_1\n"},
        {"lines ending in CR LF", "метка_1:\r\nпорт_1 = вкл\r\nпереход метка_1\r\n"},
        {"both, and a lone CR", "порт_1 = вкл\r\nпорт_2 = вкл\nпорт_3\r= вкл"},
        {"no line end after the last line", "порт_1 = вкл"},
        {"nothing at all", ""},
        {"empty lines only", "\n\n\n"},
        {"lines that look like the file's own",
         "конец программы\nпрограмма, байт: 3, строк: 1\nQuorvel: сданная работа, формат 1\nученик: Другой\n"
         "результат при сдаче:\n  ✓ 1. пройдено\nзадача, SHA-256: " +
             std::string(64, 'b') + "\nконец программы\n"},
        {"the end line last, without its line end", "порт_1 = вкл\nконец программы"},
        {"letters only CP1251 has", "// Ёё Ђђ Ѓѓ Єє Ѕѕ Іі Її Јј Љљ Њњ Ћћ Ќќ Ўў Џџ Ґґ № € ‰ « » – —\nпорт_1 = вкл\n"},
        {"tabs, blanks and a replacement character", "\tпорт_1 = вкл   \n  // \xEF\xBF\xBD\n"},
    };
    for (const auto& row : rows) {
        const HandIn written = Sample(row.program);
        const std::string file = WriteHandIn(written);
        // The ASSERT lines leave the test at the first failing row, because the field comparisons
        // below mean nothing once the file is not recognised or not read.
        ASSERT_TRUE(LooksLikeHandIn(file)) << row.what;
        const HandInRead read = ReadHandIn(file);
        ASSERT_TRUE(read.Ok()) << row.what << ": " << read.error << "\n" << file;
        EXPECT_EQ(read.handIn.program, row.program) << row.what;
        EXPECT_EQ(read.handIn.pupil, written.pupil) << row.what;
        EXPECT_EQ(read.handIn.taskTitle, written.taskTitle) << row.what;
        EXPECT_EQ(read.handIn.taskDigest, written.taskDigest) << row.what;
        EXPECT_EQ(read.handIn.time, written.time) << row.what;
        // Compares the lines with their leading blanks, so it also catches an indent taken off too
        // far or not far enough.
        EXPECT_EQ(read.handIn.result, written.result) << row.what;
        // A file gone through a text editor on Windows (a byte-order mark in front) reads the same.
        EXPECT_EQ(ReadHandIn("\xEF\xBB\xBF" + file).handIn.program, row.program) << row.what;
    }
}

TEST(HandInTest, TheFileAsATeacherReadsIt) {
    // The byte count covers the program alone: 19 for the first line, 2 for CR LF and 11 for the
    // second, 32 in all. The line end put before the closing line is not counted, which is how a
    // program without a final line end keeps that form.
    EXPECT_EQ(WriteHandIn(Sample("порт_1 = вкл\r\nпауза+")),
              "Quorvel: сданная работа, формат 1\n"
              "ученик: Петров Пётр\n"
              "задача: Мигалка\n"
              "задача, SHA-256: " + kDigest + "\n"
              "сдано: 2027-01-04 23:15:03 +02:00\n"
              "результат при сдаче:\n"
              "  задание: пройдено 1 из 2; не пройдена проверка 2: Порт 1 мигает.\n"
              "  ✓ 1. Порт 1 горит сразу.\n"
              "  ✗ 2. Порт 1 мигает.\n"
              "    ожидалось: порт_1 мигает; на деле: 1-й раз вкл 401 мс\n"
              "программа, байт: 32, строк: 2\n"
              "порт_1 = вкл\r\nпауза+\n"
              "конец программы\n");
}

// A line break in a one-line field would start a line of its own, which the reader would take for a
// header: it is written as a blank.
TEST(HandInTest, OneLineFieldsStayOneLine) {
    HandIn h = Sample("порт_1 = вкл\n");
    h.pupil  = "Петров\nконец программы";
    // CR and LF each become a blank of their own, so the expected text below has two blanks where
    // the pupil's name, broken by a lone LF, has one.
    h.result = {"задание\r\nученик: Другой"};
    const HandInRead read = ReadHandIn(WriteHandIn(h));
    ASSERT_TRUE(read.Ok()) << read.error;
    EXPECT_EQ(read.handIn.pupil, "Петров конец программы");
    EXPECT_EQ(read.handIn.result, std::vector<std::string>{"задание  ученик: Другой"});
}

TEST(HandInTest, ADamagedFileIsRefusedWithItsReason) {
    const std::string good = WriteHandIn(Sample("порт_1 = вкл\nпауза+\n"));
    // Changes only the first occurrence, in a fresh copy of the good file. A text that is not
    // found makes std::string::replace throw, so a row cannot quietly test an undamaged file.
    const auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string bytes = good;
        bytes.replace(bytes.find(from), from.size(), to);
        return bytes;
    };
    const struct {
        const char* what;
        std::string bytes;
        const char* error; // a part of the reason
    } rows[] = {
        {"a program file", "порт_1 = вкл\n", "это не сданная работа"},
        {"another version of the format", replaced("формат 1", "формат 2"), "стр. 1: «Quorvel: сданная работа, формат 2»: этот формат незнаком"},
        {"no pupil", replaced("ученик: Петров Пётр\n", ""), "нет строки «ученик: …»"},
        {"a field twice", replaced("задача: Мигалка\n", "задача: Мигалка\nзадача: Другая\n"), "стр. 4: второй раз «задача»"},
        {"a line of no field", replaced("сдано:", "принято:"), "стр. 5: непонятная строка «принято:"},
        {"the result's lines without their header", replaced("результат при сдаче:\n", ""), "стр. 6: непонятная строка «  задание"},
        {"no result", [] {
             // The result lines must go before the header is cut out. Left in place, they would be
             // reported first as lines of no field, as in the row above.
             HandIn h = Sample("порт_1 = вкл\n");
             h.result.clear();
             std::string bytes = WriteHandIn(h);
             return bytes.erase(bytes.find("результат"), std::string("результат при сдаче:\n").size());
         }(), "нет строки «результат при сдаче:»"},
        {"a digest cut short", replaced(kDigest, kDigest.substr(1)), "64 шестнадцатеричные цифры"},
        {"no program header", good.substr(0, good.find("программа,")), "файл кончился до строки «программа, байт: …»"},
        {"a program header without its count", replaced("байт: 32", "байт: много"), "стр. 11: ожидалось «программа, байт: N, строк: N»"},
        {"a byte added to the program", replaced("пауза+\n", "пауза++\n"), "стр. 14: ожидалось «конец программы» — длина программы не та"},
        {"a byte taken from it", replaced("пауза+\n", "пауза\n"), "нет конца строки — файл изменён вручную"},
        {"the file cut inside the program", good.substr(0, good.find("пауза")), "программа короче 32 байт"},
        {"the end line gone", good.substr(0, good.find("конец программы")), "ожидалось «конец программы»"},
        {"a line count that differs", replaced("строк: 2", "строк: 3"), "в программе 2 строк, а указано 3"},
        {"something after the end", good + "ученик: Другой\n", "после «конец программы» ещё что-то есть"},
        {"saved as CP1251", "Quorvel: сданная работа, формат 1\n\xF3\xF7\xE5\xED\xE8\xEA: \xCF\n", "стр. 2: текст не в UTF-8"},
        {"far too large", good + std::string(kMaxHandInBytes, ' '), "это не сданная работа"},
    };
    for (const auto& row : rows) {
        const HandInRead read = ReadHandIn(row.bytes);
        EXPECT_FALSE(read.Ok()) << row.what;
        // Only a part of the reason is compared, so its remaining wording may change freely.
        EXPECT_NE(read.error.find(row.error), std::string::npos) << row.what << ": " << read.error;
    }
    // Blank lines and CR LF line ends among the headers (a teacher's editor) are no damage.
    std::string edited = replaced("сдано:", "\r\nсдано:");
    // Both edits stay among the headers. A CR added inside the program would change its length and
    // no longer match the 32 in its header.
    edited.replace(edited.find("Мигалка\n"), std::string("Мигалка\n").size(), "Мигалка\r\n");
    EXPECT_TRUE(ReadHandIn(edited).Ok()) << ReadHandIn(edited).error;
}

TEST(HandInTest, FileNamesSafeOnEveryFileSystem) {
    const struct {
        std::string pupil, title;
        std::string name;
    } rows[] = {
        {"Петров Пётр", "Мигалка", "Петров Пётр - Мигалка.txt"},
        {"Ёлкина Ўля", "Светофор №2", "Ёлкина Ўля - Светофор №2.txt"},
        {"a<b>c:d\"e/f\\g|h?i*j", "t\tx\ny", "a_b_c_d_e_f_g_h_i_j - t x y.txt"},
        {"  Петров  \t Пётр  ", "...Мигалка... ", "Петров Пётр - Мигалка.txt"},
        {"", "", "ученик - задача.txt"},
        {" . ", "...", "ученик - задача.txt"},
        {"CON", "nul", "_CON - _nul.txt"},
        {"com1", "Lpt9.txt", "_com1 - _Lpt9.txt.txt"},
        {"aux ", "COM10", "_aux - COM10.txt"},
        {"Конь", "CONSOLE", "Конь - CONSOLE.txt"},
        {std::string(200, 'a'), "б", std::string(90, 'a') + " - б.txt"},
        // Cut on a character's border: 45 letters are 90 bytes, the 46th would be half.
        {"я" + Times("Я", 120), "б", "я" + Times("Я", 44) + " - б.txt"},
        {std::string(89, 'a') + " б", "б", std::string(89, 'a') + " - б.txt"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(HandInFileName(row.pupil, row.title), row.name) << row.pupil << " / " << row.title;
        // size() counts bytes, not letters, and bytes are what many file systems limit.
        EXPECT_LE(HandInFileName(row.pupil, row.title).size(), 200u);
    }
}

TEST(HandInTest, PupilNamesAsKept) {
    EXPECT_EQ(CleanPupilName("  Петров \n Пётр\t"), "Петров Пётр");
    EXPECT_EQ(CleanPupilName(std::string(150, 'a')), std::string(100, 'a'));
    // The limit here is in letters: 120 two-byte letters are cut to 100, which is 200 bytes. The
    // file name's limit of 90 is in bytes.
    EXPECT_EQ(CleanPupilName(Times("ё", 120)), Times("ё", 100)) << "a hundred letters, never half of one";
}

// The offset is in minutes and shifts the clock before the date is worked out: one minute added to
// 23:59:59 on 29 February gives 00:00:59 on 1 March. For -330, 19:15:03 less five and a half hours
// is 13:45:03. Seconds before 1970 must round down to the earlier day, so -3600 is 23:00 on 31
// December and not a negative hour of 1 January.
TEST(HandInTest, TimesOnTheirClocks) {
    const struct {
        std::int64_t seconds;
        int offset;
        const char* text;
    } rows[] = {
        {0, 0, "1970-01-01 00:00:00 +00:00"},
        {1799262903, 0, "2027-01-06 19:15:03 +00:00"},
        {1799262903, 120, "2027-01-06 21:15:03 +02:00"},
        {1799262903, -330, "2027-01-06 13:45:03 -05:30"},
        {1835481599, 0, "2028-02-29 23:59:59 +00:00"},
        {1835481599, 1, "2028-03-01 00:00:59 +00:01"},
        {-3600, 0, "1969-12-31 23:00:00 +00:00"},
    };
    for (const auto& row : rows) EXPECT_EQ(HandInTime(row.seconds, row.offset), row.text) << row.seconds;
}

} // namespace
} // namespace quorvel

// quorvel-cli task: programs and a folder judged against a task, as text, JSON and the CSV a
// spreadsheet opens (read back here as one reads it: the byte-order mark, ';', RFC 4180 quotes), and
// the exit codes. No board and no port: the checker runs in board time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/cp1251.h"
#include "shell_run.h"
#include "task/hand_in.h"
#include "task/sha256.h"

namespace {

namespace fs = std::filesystem;
using quorvel::Utf8ToCp1251;

// Judges programs with the tool's task command and checks the same verdicts in each output form.
// The fixture writes a task with two checks and a class folder whose files pass, fail a check,
// fail to compile or are to be passed over. Tests call Invoke, which runs the tool to its end with
// its output in files, and then compare the text directly or pass it through ReadCsv, which undoes
// the quoting so that whole rows can be compared. The expected line numbers, times and messages
// follow from the fixture's task and programs, so a change there must be carried into the tests.
struct ToolRun {
    int exitCode = -1;
    std::string out, err;
};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A CSV as a spreadsheet reads it: a leading byte-order mark dropped, fields split on the separator,
// quoted fields with their doubled quotes and line ends kept, rows ending in CR LF.
std::vector<std::vector<std::string>> ReadCsv(std::string text, char separator) {
    // Without this the mark would stick to the first heading, and the header row would never equal
    // the expected one.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    // Starting with one empty row keeps rows.back() valid from the first character on.
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    // inQuotes says whether the reader is between quotes now; quoted remembers that this field has
    // already had its quotes and holds until the field ends, so a later quote is not taken for a
    // second opening one.
    bool quoted = false, inQuotes = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inQuotes) {
            // Inside quotes a doubled quote stands for one, and both characters are used up here.
            // The field "a;""b""" reads as a;"b": the separator is kept as text, each pair gives
            // one quote, and the last single quote closes the field.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                inQuotes = false;
            } else {
                field += c;
            }
        } else if (c == '"' && field.empty() && !quoted) {
            // A quote opens a quoted field only as its first character; anywhere else it falls
            // through and is kept as text.
            inQuotes = quoted = true;
        } else if (c == separator) {
            rows.back().push_back(std::move(field));
            // A moved-from string holds an unspecified value, so it is cleared before the next
            // field is gathered.
            field.clear();
            quoted = false;
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // A field is stored only at a separator or at CR LF, so the last row must end in CR LF
            // too for its last field to be counted.
            rows.back().push_back(std::move(field));
            field.clear();
            quoted = false;
            rows.emplace_back();
            ++i;
        } else {
            // A lone CR or LF lands here as ordinary text. A table whose rows ended in a bare LF
            // would therefore run together into one row and fail the comparison.
            field += c;
        }
    }
    // The final CR LF has opened one more row with nothing in it; empty input leaves the starting
    // row. Either is dropped.
    if (rows.back().empty()) rows.pop_back();
    return rows;
}

class CliTask : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("quorvel-cli-task-test-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "class");
        task_ = Write("blink.task", "задача: Мигалка\nтекст:\nПорт 1 мигает.\nпроверки:\nстарт\n"
                                    "1. Порт 1 горит сразу.\n   порт_1 = вкл в пределах 10 мс\n"
                                    "2. =Порт 1 мигает; \"полсекунды\".\n"
                                    "   порт_1 мигает: вкл 500 мс, выкл 500 мс, 3 раз\n");
        // A class's programs: right, the wrong pause, one that fails the check, and a file that is no program.
        Program("class/a_right.txt", "метка_1:\nпорт_1 = вкл\nпауза+++++\nпорт_1 = выкл\nпауза+++++\nпереход метка_1\n");
        // The first pause has four pluses instead of five, so check 1 passes and check 2 fails.
        // The capital extension shows that a folder's files are picked without regard to case.
        Program("class/b_pause.TXT", "метка_1:\nпорт_1 = вкл\nпауза++++\nпорт_1 = выкл\nпауза+++++\nпереход метка_1\n");
        Program("class/c_broken.txt", "метка_1:\nпорт_9 = вкл\n");
        // A folder run must leave this file out: no expected table has a row for it.
        Write("class/notes.doc", "не программа");
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return (dir_ / name).string();
    }
    std::string Program(const std::string& name, const std::string& utf8) {
        // Programs are stored in CP1251, while the task file goes through Write as the UTF-8 of
        // this source.
        return Write(name, Utf8ToCp1251(utf8).bytes);
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    ToolRun Invoke(const std::vector<std::string>& arguments) {
        const pid_t pid =
            quorvel::test::StartTool(QUORVEL_CLI_PATH, "quorvel-cli", arguments, (dir_ / "out").string(), (dir_ / "err").string());
        int status = 0;
        ::waitpid(pid, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(dir_ / "out"), ReadAll(dir_ / "err")};
    }

    fs::path dir_;
    std::string task_;
};

// Hand-ins among a class's programs: each judged again against the task file given, never by the
// result written in it; the pupil's name in a column of its own, and one handed in for another version
// of the task marked (and said on standard error).
TEST_F(CliTask, HandInsAreJudgedAgainAndTheirNamesAndVersionsShown) {
    const std::string right = "метка_1:\nпорт_1 = вкл\nпауза+++++\nпорт_1 = выкл\nпауза+++++\nпереход метка_1";
    // The digest is taken over the task file's bytes as they lie on disk; a hand-in carrying the
    // same digest counts as made for this version.
    const std::string taskDigest = quorvel::Sha256Hex(ReadAll(task_));
    // The title and the time are the same for all hand-ins, so the rows can differ only by pupil,
    // digest, program and result.
    const auto handIn = [&](const std::string& pupil, const std::string& digest, const std::string& program,
                            std::vector<std::string> result) {
        return quorvel::WriteHandIn({pupil, "Мигалка", digest, "2027-01-04 23:15:03 +02:00", std::move(result), program});
    };
    const std::vector<std::string> passed = {"задание: пройдено 2 из 2", "✓ 1. Порт 1 горит сразу.",
                                             "✓ 2. =Порт 1 мигает; \"полсекунды\"."};
    fs::create_directories(dir_ / "handed");
    Write("handed/1_passes.txt", handIn("Ёлкина Ўля", taskDigest, right, passed));
    // Its program has the wrong pause; the result lines were edited to say it passed.
    std::string edited = handIn("Петров Пётр", taskDigest, "метка_1:\nпорт_1 = вкл\nпауза++++\nпорт_1 = выкл\nпауза+++++\nпереход метка_1\n",
                                {"задание: пройдено 1 из 2", "✓ 1. Порт 1 горит сразу.", "✗ 2. =Порт 1 мигает."});
    // The edit is made on the finished file, so it claims 2 of 2 while its program still earns 1.
    // If the phrase were not in the file, find would return npos and replace would throw, so the
    // test cannot go on with an unedited file.
    edited.replace(edited.find("пройдено 1 из 2"), std::string("пройдено 1 из 2").size(), "пройдено 2 из 2");
    // Positions and lengths are in bytes: each mark takes three in UTF-8, so "✗ 2." is six bytes
    // long.
    edited.replace(edited.find("✗ 2."), std::string("✗ 2.").size(), "✓ 2.");
    Write("handed/2_claims.txt", edited);
    const std::string otherDigest = quorvel::Sha256Hex("задача: Мигалка\nтекст:\nстарая версия\nпроверки:\nстарт\n");
    // The name contains the separator, so this row has the right number of columns only if the
    // tool quotes the field.
    Write("handed/3_other_version.txt", handIn("Сидоров;Иван", otherDigest, right, passed));
    Program("handed/4_plain.txt", right);

    const ToolRun run = Invoke({"task", task_, Path("handed"), "--csv"});
    // One program failing a check is enough for exit code 1; a hand-in made for another version
    // does not change the code by itself.
    EXPECT_EQ(run.exitCode, 1) << run.err;
    const std::vector<std::vector<std::string>> expected = {
        {"файл", "выполнено", "всего", "первая невыполненная", "сообщение", "ученик", "другая версия задачи"},
        {Path("handed/1_passes.txt"), "2", "2", "", "", "Ёлкина Ўля", ""},
        {Path("handed/2_claims.txt"), "1", "2", "2", "'=Порт 1 мигает; \"полсекунды\".", "Петров Пётр", ""},
        {Path("handed/3_other_version.txt"), "2", "2", "", "", "Сидоров;Иван", "да"},
        {Path("handed/4_plain.txt"), "2", "2", "", "", "", ""},
    };
    EXPECT_EQ(ReadCsv(run.out, ';'), expected) << run.out;
    // The whole of standard error is compared, so the other three files must cause no message.
    EXPECT_EQ(run.err, "quorvel-cli: " + Path("handed/3_other_version.txt") +
                           ": handed in for another version of the task (SHA-256 " + otherDigest +
                           ", the task file's is " + taskDigest + ")\n");

    const ToolRun text = Invoke({"task", task_, Path("handed/2_claims.txt"), Path("handed/3_other_version.txt")});
    EXPECT_NE(text.out.find("2_claims.txt: ученик Петров Пётр; выполнено 1 из 2\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("3_other_version.txt: ученик Сидоров;Иван, для другой версии задачи; выполнено 2 из 2\n"),
              std::string::npos)
        << text.out;
    const ToolRun json = Invoke({"task", task_, Path("handed/3_other_version.txt"), "--json"});
    EXPECT_NE(json.out.find("\"file\":\"" + Path("handed/3_other_version.txt") +
                            "\",\"pupil\":\"Сидоров;Иван\",\"other_task\":true,"),
              std::string::npos)
        << json.out;

    // A damaged hand-in has its row, says why, and the rest are judged.
    std::string damaged = ReadAll(dir_ / "handed/1_passes.txt");
    damaged.replace(damaged.find("пауза+++++"), 10, "пауза++++");
    Write("handed/1_passes.txt", damaged);
    const ToolRun broken = Invoke({"task", task_, Path("handed"), "--csv"});
    // A file that cannot be judged gives 2, which takes precedence over the 1 that the failed
    // check in 2_claims.txt gives by itself.
    EXPECT_EQ(broken.exitCode, 2);
    const auto rows = ReadCsv(broken.out, ';');
    // The header and four files. This has to be an ASSERT, since the next lines index into the
    // rows.
    ASSERT_EQ(rows.size(), 5u) << broken.out;
    // The fourth column tells where a program stopped: the number of the first failed check,
    // "программа" if it did not compile, "файл" if the file itself could not be used, and nothing
    // if all passed.
    EXPECT_EQ(rows[1][3], "файл");
    EXPECT_NE(rows[1][4].find("сданная работа повреждена: стр. "), std::string::npos) << rows[1][4];
    EXPECT_NE(broken.err.find(Path("handed/1_passes.txt") + ": сданная работа повреждена: "), std::string::npos)
        << broken.err;
}

TEST_F(CliTask, PlainTextSaysEachChecksVerdictInRussian) {
    const ToolRun right = Invoke({"task", task_, Path("class/a_right.txt")});
    EXPECT_EQ(right.exitCode, 0) << right.err;
    EXPECT_EQ(right.out, "Задача: Мигалка (" + task_ + ")\n\n" + Path("class/a_right.txt") +
                             ": выполнено 2 из 2\n"
                             "  1. да   Порт 1 горит сразу.\n"
                             "  2. да   =Порт 1 мигает; \"полсекунды\".\n"
                             "\nИтог: задачу выполнили 1 из 1\n");

    const ToolRun wrong = Invoke({"task", task_, Path("class/b_pause.TXT"), Path("class/c_broken.txt")});
    EXPECT_EQ(wrong.exitCode, 1) << wrong.err;
    // The allowed difference is 20 ms, so an on time from 480 to 520 ms would pass; the shortened
    // pause gives 401 ms and fails on the first blink.
    EXPECT_NE(wrong.out.find("b_pause.TXT: выполнено 1 из 2\n"
                             "  1. да   Порт 1 горит сразу.\n"
                             "  2. НЕТ  =Порт 1 мигает; \"полсекунды\".\n"
                             "        ожидалось: порт_1 мигает: вкл 500 мс, выкл 500 мс, 3 раз, допуск 20 мс\n"
                             "        на деле:   1-й раз вкл 401 мс (время платы 1304 мс)\n"),
              std::string::npos)
        << wrong.out;
    EXPECT_NE(wrong.out.find("c_broken.txt: программа не прошла проверку: [стр.  2] ОШИБКА: команда\n"),
              std::string::npos)
        << wrong.out;
    // A program that does not compile still counts in the total, so the result is 0 of 2 and not 0
    // of 1.
    EXPECT_TRUE(wrong.out.ends_with("Итог: задачу выполнили 0 из 2\n")) << wrong.out;
}

// A folder is its .txt files, by name; the table opens in a spreadsheet with every field where it belongs.
TEST_F(CliTask, AFolderAsTheCsvASpreadsheetOpens) {
    const ToolRun run = Invoke({"task", task_, Path("class"), "--csv"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_TRUE(run.out.starts_with("\xEF\xBB\xBF")) << "no byte-order mark";
    // The first LF must directly follow the first CR. Output without any line end fails as well,
    // because npos + 1 is 0 and not npos. Later rows are covered by ReadCsv, which does not end a
    // row at a bare LF.
    EXPECT_EQ(run.out.find('\n'), run.out.find("\r\n") + 1) << "rows end in CR LF";
    // A spreadsheet takes a cell that begins with "=" for a formula; the leading apostrophe
    // prevents that. Only the CSV forms add it, while plain text and JSON keep the message as the
    // task has it.
    const std::string message = "'=Порт 1 мигает; \"полсекунды\"."; // the formula made a text
    const std::vector<std::vector<std::string>> expected = {
        {"файл", "выполнено", "всего", "первая невыполненная", "сообщение", "ученик", "другая версия задачи"},
        {Path("class/a_right.txt"), "2", "2", "", "", "", ""},
        {Path("class/b_pause.TXT"), "1", "2", "2", message, "", ""},
        {Path("class/c_broken.txt"), "0", "2", "программа", "[стр.  2] ОШИБКА: команда", "", ""},
    };
    // The program that does not compile still shows 2 as its total, since that number comes from
    // the task and not from the run.
    EXPECT_EQ(ReadCsv(run.out, ';'), expected) << run.out;

    const ToolRun comma = Invoke({"task", task_, Path("class"), "--csv-comma"});
    EXPECT_EQ(comma.exitCode, 1);
    EXPECT_FALSE(comma.out.starts_with("\xEF\xBB\xBF"));
    // Only the separator and the byte-order mark differ between the two forms; the fields must be
    // the same, so one expected table serves both.
    EXPECT_EQ(ReadCsv(comma.out, ','), expected) << comma.out;
}

TEST_F(CliTask, JsonHoldsEveryChecksVerdict) {
    const ToolRun run = Invoke({"task", task_, Path("class/b_pause.TXT"), "--json"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.out,
              "{\"task\":\"" + task_ + "\",\"title\":\"Мигалка\",\"checks\":2,\"programs\":[{\"file\":\"" +
                  Path("class/b_pause.TXT") +
                  "\",\"program_check\":{\"passed\":true,\"text\":\"  >>> без ошибок\",\"line\":0},\"passed\":1,"
                  "\"total\":2,\"all_passed\":false,\"end_ms\":1304,\"results\":["
                  "{\"number\":1,\"line\":6,\"passed\":true,\"reached\":true,\"message\":\"Порт 1 горит сразу.\","
                  "\"expected\":\"порт_1 = вкл в пределах 10 мс\",\"seen\":\"порт_1 = вкл сразу\",\"at_ms\":0},"
                  "{\"number\":2,\"line\":8,\"passed\":false,\"reached\":true,"
                  "\"message\":\"=Порт 1 мигает; \\\"полсекунды\\\".\",\"expected\":\"порт_1 мигает: вкл 500 мс, "
                  "выкл 500 мс, 3 раз, допуск 20 мс\",\"seen\":\"1-й раз вкл 401 мс\",\"at_ms\":1304}]}]}\n");
}

// 2: the usage, a task file with errors (each with its line), a file that cannot be read.
TEST_F(CliTask, ExitCodesForUsageAndBadFiles) {
    const std::string bad = Write("bad.task", "задача: т\nтекст:\nт\nпроверки:\nстарт\n1. с\nпорт_8 = 1\nпрыгнуть\n");
    const std::string program = Path("class/a_right.txt");
    // A row with an empty err checks the exit code alone. The row that passes dir_ itself finds no
    // programs although class lies below it, so folders are not searched in depth.
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        std::string err; // empty: anything
    } rows[] = {
        {{"task", bad, program}, 2,
         "quorvel-cli: " + bad + ": стр. 7: порт: номер от 1 до 7\nquorvel-cli: " + bad +
             ": стр. 8: неизвестный шаг «прыгнуть»: ожидались старт, нажать кн_N, отпустить кн_N, ждать N мс или "
             "«N. сообщение»\n"},
        {{"task", Path("missing.task"), program}, 2,
         "quorvel-cli: cannot read " + Path("missing.task") + ": No such file or directory\n"},
        {{"task", task_, program, Path("missing.txt")}, 2,
         "quorvel-cli: cannot read " + Path("missing.txt") + ": No such file or directory\n"},
        {{"task", task_, dir_.string()}, 2, "quorvel-cli: no program files (*.txt) in " + dir_.string() + "\n"},
        {{"task", task_}, 2, ""},
        {{"task", task_, program, "--json", "--csv"}, 2, ""},
        {{"task", task_, program, "--watch"}, 2, ""},
        {{"status", "--csv"}, 2, ""},
        {{"--cp1251", "task", task_, program}, 0, ""},
        {{"task", "--help"}, 0, ""},
    };
    for (const auto& row : rows) {
        const ToolRun run = Invoke(row.arguments);
        EXPECT_EQ(run.exitCode, row.exitCode) << testing::PrintToString(row.arguments) << "\n" << run.err;
        if (!row.err.empty()) {
            EXPECT_EQ(run.err, row.err) << testing::PrintToString(row.arguments);
        }
    }
    // An unreadable program still has its row: the rest of the class is judged.
    const ToolRun partly = Invoke({"task", task_, program, Path("missing.txt"), "--csv"});
    // The header and two programs: the missing file has a row like the judged one.
    EXPECT_EQ(ReadCsv(partly.out, ';').size(), 3u);
    EXPECT_NE(Invoke({"--help"}).out.find("task TASK PROGRAM|FOLDER..."), std::string::npos);
    EXPECT_NE(Invoke({"task", "--help"}).out.find("--csv-comma"), std::string::npos);
}

} // namespace

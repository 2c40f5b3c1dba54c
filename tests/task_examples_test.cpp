// The lesson tasks that go with the examples: each reads without an error, is named by its example's
// closing remark, is done by its reference solution, and is not done once a line of that solution is
// broken the way a pupil breaks it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/examples.h"
#include "platform/cp1251.h"
#include "task/task_checker.h"
#include "task/task_reader.h"

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

const std::string kFolder = QUORVEL_EXAMPLES_DIR;

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Stem(std::string_view exampleFile) {
    return std::string(exampleFile.substr(0, exampleFile.size() - 4));
}

Task ReadTaskOf(std::string_view exampleFile) {
    const TaskRead read = ReadTask(Bytes(kFolder + "tasks/" + Stem(exampleFile) + ".task"));
    EXPECT_TRUE(read.Ok()) << exampleFile << ": " << (read.Ok() ? "" : TaskErrorText(read.errors[0]));
    return read.task;
}

ProgramFile Solution(std::string_view exampleFile) {
    return ProgramFile::FromBytes(Bytes(kFolder + "tasks/solutions/" + Stem(exampleFile) + ".txt"),
                                  FileEncoding::Detect);
}

// The tasks' folder holds a task and a solution for each example, and nothing else.
TEST(ExampleTasks, EachExampleHasItsTaskAndSolutionAndNamesThem) {
    std::vector<std::string> tasks, expected;
    for (const fs::directory_entry& entry : fs::directory_iterator(kFolder + "tasks"))
        if (entry.is_regular_file()) tasks.push_back(entry.path().filename().string());
    std::sort(tasks.begin(), tasks.end());
    for (const ExampleProgram& example : ExamplePrograms()) {
        expected.push_back(Stem(example.file) + ".task");
        const ProgramFile file = ReadExample(kFolder, example).file;
        const std::string text = file.Text();
        EXPECT_NE(text.find("// Попробуй: задача «" + ReadTaskOf(example.file).title + "»\n// (tasks/" +
                            Stem(example.file) + ".task)."),
                  std::string::npos)
            << example.file;
        // Solutions are program files as the examples are: CP1251 with CR LF.
        const std::string solution = Bytes(kFolder + "tasks/solutions/" + Stem(example.file) + ".txt");
        EXPECT_FALSE(Solution(example.file).utf8) << example.file;
        EXPECT_TRUE(solution.ends_with("\r\n")) << example.file;
        EXPECT_EQ(std::count(solution.begin(), solution.end(), '\n'), std::count(solution.begin(), solution.end(), '\r'))
            << example.file;
    }
    EXPECT_EQ(tasks, expected);
}

struct Broken {
    const char* example;
    std::size_t line; // of the solution, 1-based
    const char* replacement;
    int firstFailed; // the check that catches it
};

// The ways pupils err: the wrong pause, the wrong port, object or note, the button read the wrong way,
// a jump or comparison that keeps the loop going.
const Broken kBroken[] = {
    {"01_porty.txt", 4, "пауза+", 3},
    {"02_migalka.txt", 4, "пауза++++", 2},
    {"03_perehody.txt", 11, "переход метка_9", 3},
    {"04_ogon.txt", 11, "порт_3 = 00010000", 5},
    {"05_knopki.txt", 3, "если кн_2==вкл тогда порт_3 = вкл", 2},
    {"06_schet.txt", 7, "если А<9 тогда переход метка_1", 5},
    {"07_rele.txt", 5, "реле_2 = выкл", 3},
    {"08_melodiya.txt", 6, "звук = си", 4},
    {"09_sohr.txt", 6, "порт_1 = сохр_1", 4},
    {"10_svetofor.txt", 9, "если кн_1==вкл тогда переход метка_2", 1},
};

TEST(ExampleTasks, EachIsDoneByItsSolutionAndNotWithABrokenLine) {
    for (const ExampleProgram& example : ExamplePrograms()) {
        const auto ofIt = [&](const Broken& b) { return b.example == example.file; };
        EXPECT_TRUE(std::any_of(std::begin(kBroken), std::end(kBroken), ofIt)) << example.file << " has no broken line";
    }
    for (const Broken& broken : kBroken) {
        const Task task      = ReadTaskOf(broken.example);
        ProgramFile solution = Solution(broken.example);
        const TaskVerdict right = CheckTask(task, solution.Source());
        EXPECT_TRUE(right.AllPassed()) << broken.example << ": " << right.program.text
                                       << (right.FirstFailed() ? " " + right.FirstFailed()->seen : "");

        ASSERT_LE(broken.line, solution.lines.size()) << broken.example;
        std::string& line = solution.lines[broken.line - 1];
        // The replacement keeps the line's remark: a pupil edits the command, not the comment.
        const std::size_t remark = line.find("//");
        line = Utf8ToCp1251(broken.replacement).bytes + (remark == std::string::npos ? "" : " " + line.substr(remark));
        const TaskVerdict wrong = CheckTask(task, solution.Source());
        ASSERT_TRUE(wrong.program.passed) << broken.example << ": " << wrong.program.text;
        const CheckVerdict* failed = wrong.FirstFailed();
        ASSERT_NE(failed, nullptr) << broken.example << " is still done with line " << broken.line << " broken";
        EXPECT_EQ(failed->number, broken.firstFailed) << broken.example << ": " << failed->seen;
    }
}

// The starter programs a task gives are program lines: they fit the program files' code page.
TEST(ExampleTasks, StartersAreProgramLines) {
    for (const ExampleProgram& example : ExamplePrograms()) {
        const Task task = ReadTaskOf(example.file);
        EXPECT_FALSE(task.text.empty()) << example.file;
        EXPECT_EQ(EncodeProgramFile(task.starter).invalidLine, 0u) << example.file;
    }
}

} // namespace
} // namespace quorvel::test

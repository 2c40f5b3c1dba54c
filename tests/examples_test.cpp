// The example programs a learner opens: the list and the folder agree, each file is a program file
// titled as the list says, passes the check with no advice on any line, and run on the board's machine
// does what its remarks say.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "board/machine.h"
#include "document/examples.h"
#include "language/line_advice.h"
#include "language/program_check.h"
#include "language/program_source.h"

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

const std::string kFolder = QUORVEL_EXAMPLES_DIR;

ProgramFile Read(const ExampleProgram& example) {
    const ProgramFileRead read = ReadExample(kFolder, example);
    EXPECT_EQ(read.status, FileReadStatus::Read) << example.file;
    return read.file;
}

std::vector<CommandWord> Compile(const ExampleProgram& example) {
    auto program               = std::make_unique<CheckedProgram>();
    const ProgramSource source = Read(example).Source();
    const CheckMessage message = CheckProgram(source.Lines(), *program);
    EXPECT_TRUE(message.passed) << example.file << ": " << message.text;
    return {program->programImage.begin(), program->programImage.begin() + program->imageWordCount};
}

const ExampleProgram* Find(std::string_view file) {
    for (const ExampleProgram& example : ExamplePrograms())
        if (example.file == file) return &example;
    return nullptr;
}

// Every numbered file of the folder is listed, in the order of its number, and nothing else is; each
// is CP1251 with CR LF, its first line the remark that holds its title.
TEST(Examples, TheListIsTheFoldersNumberedFilesWithTheirTitles) {
    std::vector<std::string> numbered;
    for (const fs::directory_entry& entry : fs::directory_iterator(kFolder)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 3 && std::isdigit(static_cast<unsigned char>(name[0])) &&
            std::isdigit(static_cast<unsigned char>(name[1])) && name[2] == '_')
            numbered.push_back(name);
    }
    std::sort(numbered.begin(), numbered.end());
    std::vector<std::string> listed;
    for (const ExampleProgram& example : ExamplePrograms()) listed.emplace_back(example.file);
    EXPECT_EQ(listed, numbered);
    EXPECT_GE(listed.size(), 10u);

    for (const ExampleProgram& example : ExamplePrograms()) {
        std::ifstream in(kFolder + std::string(example.file), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const ProgramFile file = Read(example);
        EXPECT_FALSE(file.utf8) << example.file << " is not CP1251";
        std::size_t lineEnds = 0;
        for (std::size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1)) {
            EXPECT_TRUE(at > 0 && bytes[at - 1] == '\r') << example.file << ": a line without CR LF";
            ++lineEnds;
        }
        EXPECT_TRUE(bytes.ends_with("\r\n")) << example.file;
        EXPECT_EQ(lineEnds, file.lines.size()) << example.file;
        const std::string text = file.Text();
        EXPECT_EQ(text.substr(0, text.find('\n')), "// " + std::string(example.title)) << example.file;
    }
}

// The check passes, and the editor would underline nothing: no line that fails on its own, no text
// after a command that the board never sees.
TEST(Examples, EveryExamplePassesTheCheckWithoutAdvice) {
    for (const ExampleProgram& example : ExamplePrograms()) {
        EXPECT_FALSE(Compile(example).empty()) << example.file << " holds no command";
        const ProgramFile file = Read(example);
        for (std::size_t i = 0; i < file.lines.size(); ++i) {
            const LineAdvice advice = AdviseProgramLine(file.lines[i]);
            EXPECT_EQ(advice.error, ceNone) << example.file << " line " << i + 1;
            EXPECT_EQ(advice.ignoredFrom, kNoPosition) << example.file << " line " << i + 1;
        }
    }
}

// The page's first visit starts with it, and runs it at once: it passes the check as it stands, with no
// advice on any line, and blinks порт_1 (two half-second pauses and three words a round).
TEST(Examples, TheStarterProgramPassesTheCheckAndBlinks) {
    const ProgramSource source = ProgramSource::FromEditorText(StarterProgram()); // as the page's editor
    ASSERT_EQ(source.FirstInvalidLine(), 0u);
    auto program               = std::make_unique<CheckedProgram>();
    const CheckMessage message = CheckProgram(source.Lines(), *program);
    ASSERT_TRUE(message.passed) << message.text;
    for (std::size_t i = 0; i < source.LineCount(); ++i) {
        const LineAdvice advice = AdviseProgramLine(source.Bytes(i));
        EXPECT_EQ(advice.error, ceNone) << "line " << i + 1;
        EXPECT_EQ(advice.ignoredFrom, kNoPosition) << "line " << i + 1;
    }
    BoardMachine machine;
    machine.LoadProgram({program->programImage.begin(), program->programImage.begin() + program->imageWordCount});
    machine.Start(0);
    const struct {
        std::int64_t ms;
        std::uint8_t port1;
    } seen[] = {{250, 0xFF}, {750, 0x00}, {1250, 0xFF}, {1750, 0x00}};
    std::int64_t clock = 0;
    for (const auto& at : seen) {
        while (clock < at.ms) machine.Advance(clock = std::min<std::int64_t>(clock + 10, at.ms), [](std::int64_t) {});
        EXPECT_EQ(machine.State().ports[0], at.port1) << "at " << at.ms << " ms";
        EXPECT_EQ(machine.State().runState, BoardStatus::kRunning) << "at " << at.ms << " ms";
    }
}

struct Press {
    std::int64_t ms;
    int button;
    bool pressed;
};

struct Expected {
    std::array<std::uint8_t, 7> ports;
    std::uint8_t relays = 0, keys = 0, a = 0, b = 0, sound = 0;
    bool running = false; // still running, or stopped at the program's end
};

struct ExampleRun {
    const char* file;
    std::int64_t ms; // the machine's clock, from the start
    std::vector<Press> presses;
    Expected end;
    std::vector<std::uint8_t> notes; // every change of the sound, in order (0 is silence)
};

constexpr std::uint8_t kDo = 1, kRe = 2, kMi = 3, kFa = 4, kLya = 6, kLyaHigh = 13;

// What each example promises in its remarks, at a moment of its run. A word takes 1 ms, so the times
// are the pauses' sums and a few milliseconds.
const ExampleRun kRuns[] = {
    // Ends after its two pauses: порт_2 = 10101010 is bits 1, 3, 5, 7; порт_3 keeps its bit 8.
    {"01_porty.txt", 3000, {}, {.ports = {0x00, 0x55, 0x80, 0, 0, 0, 0}}, {}},
    // Blinks every 1003 ms (two 0.5 s pauses and three words): 2250 ms is the third blink's light half.
    {"02_migalka.txt", 2250, {}, {.ports = {0xFF, 0, 0, 0, 0, 0, 0}, .running = true}, {}},
    // порт_2 is jumped over; возврат comes back to порт_4 after the one-second pause.
    {"03_perehody.txt", 2000, {}, {.ports = {0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0, 0}}, {}},
    // 101 ms a LED, 809 ms around: at 1159 ms the second round is on LED 4.
    {"04_ogon.txt", 1159, {}, {.ports = {0x08, 0, 0, 0, 0, 0, 0}, .running = true}, {}},
    // кн_1 pressed and let go, кн_2 held: port 2 alone is lit, the loop goes on.
    {"05_knopki.txt",
     400,
     {{100, 1, true}, {200, 2, true}, {300, 1, false}},
     {.ports = {0x00, 0xFF, 0, 0, 0, 0, 0}, .running = true},
     {}},
    // кн_4 ends it: everything off and a short ля.
    {"05_knopki.txt",
     500,
     {{50, 1, true}, {100, 4, true}},
     {.ports = {0, 0, 0, 0, 0, 0, 0}},
     {kLya, 0}},
    // А counts to 10 three times (104 ms a step), В counts the rounds; then до.
    {"06_schet.txt", 5000, {}, {.ports = {10, 3, 0, 0, 0, 0, 0}, .a = 10, .b = 3}, {kDo, 0}},
    // реле_1 on again 1.5 s after it first went on; ключ_1 off again, ключ_3 on.
    {"07_rele.txt", 4000, {}, {.ports = {0, 0, 0, 0, 0, 0, 0}, .relays = 0b0011, .keys = 0b0100}, {}},
    {"08_melodiya.txt", 3000, {}, {.ports = {0, 0, 0, 0, 0, 0, 0}}, {kMi, kDo, kMi, kDo, kFa, kMi, kRe, 0}},
    // The ports as they were saved (11110000 is bits 1-4), А back to 25.
    {"09_sohr.txt", 3000, {}, {.ports = {0x0F, 0xF0, 25, 0, 0, 0, 0}, .a = 25}, {}},
    // One cycle takes 9932 ms; at 11000 ms the second one's green is on for the cars, red for the
    // pedestrians, В at the first cycle's three blinks, and the pedestrians' signal has sounded once.
    {"10_svetofor.txt",
     11000,
     {},
     {.ports = {0, 0, 0xFF, 0, 0, 0xFF, 0}, .b = 3, .running = true},
     {kLyaHigh, 0}},
};

TEST(Examples, EachRunsOnTheBoardsMachineToTheStateItsRemarksPromise) {
    for (const ExampleProgram& example : ExamplePrograms()) {
        const auto ofIt = [&](const ExampleRun& run) { return run.file == example.file; };
        EXPECT_TRUE(std::any_of(std::begin(kRuns), std::end(kRuns), ofIt)) << example.file << " has no run";
    }
    for (const ExampleRun& run : kRuns) {
        const ExampleProgram* example = Find(run.file);
        ASSERT_NE(example, nullptr) << run.file << " is not in the list";
        BoardMachine machine;
        machine.LoadProgram(Compile(*example));
        machine.Start(0);
        std::vector<std::uint8_t> notes;
        std::uint8_t sound = 0;
        const auto observe = [&](std::int64_t) {
            if (machine.State().sound != sound) notes.push_back(sound = machine.State().sound);
        };
        // In small steps: the machine does not replay a clock that jumps seconds ahead.
        std::int64_t clock = 0;
        const auto advanceTo = [&](std::int64_t ms) {
            while (clock < ms) machine.Advance(clock = std::min(clock + 10, ms), observe);
        };
        for (const Press& press : run.presses) {
            advanceTo(press.ms);
            machine.SetButton(press.button, press.pressed);
        }
        advanceTo(run.ms);
        const BoardState& s = machine.State();
        const std::string what = std::string(run.file) + " at " + std::to_string(run.ms) + " ms";
        EXPECT_EQ(s.ports, run.end.ports) << what;
        EXPECT_EQ(s.relays, run.end.relays) << what;
        EXPECT_EQ(s.keys, run.end.keys) << what;
        EXPECT_EQ(s.a, run.end.a) << what;
        EXPECT_EQ(s.b, run.end.b) << what;
        EXPECT_EQ(s.sound, run.end.sound) << what;
        EXPECT_EQ(s.runState, run.end.running ? BoardStatus::kRunning : BoardStatus::kStopped) << what;
        EXPECT_EQ(notes, run.notes) << what;
    }
}

} // namespace
} // namespace quorvel::test

// Programs from the help pages run on the board's machine, driven by its clock (no sleeping).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "board/emulator.h"
#include "board/trace.h"
#include "full_disk.h"
#include "board/machine.h"
#include "language/program_check.h"
#include "language/program_source.h"
#include "protocol/frame.h"
#include "platform/durable_file.h"

namespace quorvel {
namespace {

// Turns source lines into the words a board runs, cutting the checked image to its used length. A
// failed check is reported with its message but does not end the test, since EXPECT only records
// it.
std::vector<CommandWord> Compile(const std::vector<std::string>& utf8) {
    auto program = std::make_unique<CheckedProgram>();
    const CheckMessage message = CheckProgram(ProgramSource::FromUtf8Lines(utf8).Lines(), *program);
    EXPECT_TRUE(message.passed) << message.text;
    return {program->programImage.begin(), program->programImage.begin() + program->imageWordCount};
}

// One moment of a run and what must hold then. `ms` is a time on the machine's clock, not a wait
// since the previous sample, so samples may share a time but must not go backwards.
struct Sample {
    std::int64_t ms;
    std::function<bool(const BoardState&)> holds;
    const char* what;
};

// Drives the one machine through the samples in turn, so each sees the state left by those before
// it, and a second call goes on from where the first ended.
void Expect(BoardMachine& m, const std::vector<Sample>& samples) {
    for (const Sample& s : samples) {
        m.Advance(s.ms);
        EXPECT_TRUE(s.holds(m.State())) << "at " << s.ms << " ms: " << s.what;
    }
}

TEST(BoardMachineTest, BlinkingPortWithPauses) {
    BoardMachine m;
    m.LoadProgram(Compile({"метка_1:", "порт_1 = вкл", "пауза+", "порт_1 = выкл", "пауза+", "переход метка_1"}));
    EXPECT_EQ(m.State().runState, BoardStatus::kAtInitialState);
    m.Start(0);
    // The label takes no word and a word takes 1 ms: on at 0, the pause from 1, off at 101, the
    // second pause from 102, the jump at 202, on again at 203. The samples at 50, 150 and 250 thus
    // fall well inside the on, off and on spans.
    Expect(m, {{50, [](auto& s) { return s.ports[0] == 0xFF; }, "on for the first 0.1 s"},
            {150, [](auto& s) { return s.ports[0] == 0x00; }, "off for the next"},
            {250, [](auto& s) { return s.ports[0] == 0xFF; }, "on again after the jump"},
            {10'000, [](auto& s) { return s.runState == BoardStatus::kRunning; }, "a loop with pauses runs on"}});
}

TEST(BoardMachineTest, CountingToAHundredThenTheEnd) {
    BoardMachine m;
    m.LoadProgram(Compile({"А=0", "метка_1:", "А=А+1", "если А<100 тогда переход метка_1", "порт_2 = А"}));
    m.Start(0);
    // A round of the loop is three words (the sum, the condition, its jump), so 100 ms makes about
    // 33 rounds and a hundred rounds take about 300 ms, well within the second sample's time.
    Expect(m, {{100, [](auto& s) { return s.a > 10 && s.a < 100; }, "counting, one word per millisecond"},
            {1000, [](auto& s) { return s.a == 100 && s.ports[1] == 100; }, "counted to 100"},
            {1000, [](auto& s) { return s.runState == BoardStatus::kStopped; }, "stopped at the end"}});
    // Steps count from 0 and the condition and its jump are two words, so the program has words 0
    // to 4 and step 5 is just past the last.
    EXPECT_EQ(m.State().step, 5);
    m.Start(1100); // at the end: stops again at once
    m.Advance(1200);
    EXPECT_EQ(m.State().runState, BoardStatus::kStopped);
}

TEST(BoardMachineTest, AButtonSteersAJump) {
    BoardMachine m;
    m.LoadProgram(Compile({"метка_1:", "если кн_1==вкл тогда переход метка_2", "переход метка_1", "метка_2:",
                           "реле_1 = вкл", "если кн_2==выкл тогда звук = соль+"}));
    m.Start(0);
    Expect(m, {{500, [](auto& s) { return s.relays == 0 && s.runState == BoardStatus::kRunning; }, "waits for кн_1"}});
    // Both buttons go down before the machine advances past 500, so кн_2 is already held when the
    // program reaches its test of it. The next 10 ms cover the rest of a waiting round and the few
    // words after the jump.
    m.SetButton(1, true);
    m.SetButton(2, true);
    Expect(m, {{510, [](auto& s) { return s.relays == 0x01; }, "relay on after the press"},
            {510, [](auto& s) { return s.sound == 0; }, "кн_2 held: the sound word was skipped"},
            {510, [](auto& s) { return s.runState == BoardStatus::kStopped; }, "the end"}});
}

TEST(BoardMachineTest, SaveRestoreAndReturn) {
    BoardMachine m;
    m.LoadProgram(Compile({"порт = вкл", "сохр_1 = порт", "порт = выкл", "А = 7", "сохр_2 = А", "порт = сохр_1",
                           "порт_5 = сохр_2", "ключ_2 = вкл", "сохр_1 = ключ", "ключ_2 = выкл", "ключ = сохр_1",
                           "В = сохр_2", "А = А<<1", "В = В-А"}));
    m.Start(0);
    m.Advance(100);
    const BoardState& s = m.State();
    // The ports were switched off after the save, so 0xFF here can only have come back from
    // сохр_1. The same store is used again later for the keys.
    EXPECT_EQ(s.ports[0], 0xFF);
    EXPECT_EQ(s.ports[4], 7);
    // Key 2 is bit 1. It was switched off after сохр_1 took the keys, so the bit shows that the
    // restore worked.
    EXPECT_EQ(s.keys, 0x02);
    EXPECT_EQ(s.a, 14);
    // 7 - 14 is -7, which is 249 in eight bits; without the cast the right side would be the int
    // -7.
    EXPECT_EQ(s.b, static_cast<std::uint8_t>(7 - 14)); // eight-bit wrap-around

    // возврат goes on after the last executed jump; before any jump it does nothing.
    m.LoadProgram(Compile({"возврат", "порт_3 = вкл", "переход метка_1", "порт_2 = вкл", "переход метка_3",
                           "метка_1:", "порт_1 = вкл", "возврат", "метка_3:"}));
    // Loading a new program lets the clock begin at 0 again, although the last run had reached
    // 100.
    m.Start(0);
    m.Advance(100);
    EXPECT_EQ(m.State().ports[2], 0xFF);
    EXPECT_EQ(m.State().ports[0], 0xFF);
    // порт_2 stands between the jump to метка_1 and that label, so only возврат can reach it. The
    // jump after it then leads to метка_3, the end, and порт_1's word is not run a second time.
    EXPECT_EQ(m.State().ports[1], 0xFF);
    EXPECT_EQ(m.State().runState, BoardStatus::kStopped);
}

TEST(BoardMachineTest, StopStartBackAndAPauseOfOneSecond) {
    BoardMachine m;
    m.LoadProgram(Compile({"порт_1 = вкл", "пауза", "порт_2 = вкл", "пауза", "порт_3 = вкл"}));
    m.Start(0);
    m.Advance(500);
    EXPECT_EQ(m.State().step, 1); // on the pause while it lasts
    m.Stop();
    m.Advance(5000);
    EXPECT_EQ(m.State().ports[1], 0); // halted where it was
    EXPECT_EQ(m.State().runState, BoardStatus::kStopped);
    m.Start(5000); // from the current step
    // The pause had lasted only about half its second when the machine was stopped. The resumed
    // run does not wait out the rest: порт_2 is on within a millisecond.
    m.Advance(5001);
    EXPECT_EQ(m.State().ports[1], 0xFF);
    // The second pause is waited out in full, from about 5001 to 6001, so the samples at 5999 and
    // 6002 stand on either side of its end.
    m.Advance(5999);
    EXPECT_EQ(m.State().ports[2], 0);
    m.Advance(6002);
    EXPECT_EQ(m.State().ports[2], 0xFF);
    m.BackToInitialState();
    EXPECT_EQ(m.State().ports[0], 0);
    EXPECT_EQ(m.State().step, 0);
    EXPECT_EQ(m.State().runState, BoardStatus::kAtInitialState);
    // Going back clears the ports and the step but keeps the program: three assignments and two
    // pauses.
    EXPECT_EQ(m.Program().size(), 5u);
}

// The emulator over its protocol: upload, start, status, and the EEPROM kept in a file.
TEST(BoardEmulatorTest, UploadStartStatusAndEepromFile) {
    const std::string file = (std::filesystem::temp_directory_path() / ("quorvel-eeprom-" + std::to_string(::getpid()))).string();
    // A file left by an earlier run would be loaded by the first board, so the test starts without
    // one.
    std::filesystem::remove(file);
    // Only the first requestLength bytes of the slot's buffer are the frame. They are copied out
    // because the slot ends with the call.
    auto request = [](std::uint8_t code, std::vector<std::uint8_t> payload = {}) {
        RequestSlot slot;
        BuildRequestFrame(slot, 0x61, code, 0, payload.data(), static_cast<std::uint16_t>(payload.size()));
        return std::vector<std::uint8_t>(slot.requestBuffer.begin(), slot.requestBuffer.begin() + slot.requestLength);
    };
    auto send = [](BoardEmulator& board, const std::vector<std::uint8_t>& bytes) {
        const auto exchanges = board.Receive(bytes.data(), bytes.size());
        return exchanges.empty() ? std::vector<std::uint8_t>{} : exchanges.back().reply;
    };
    const std::vector<CommandWord> words = Compile({"порт_7 = 00000001", "пауза"});
    std::vector<std::uint8_t> image;
    // An image holds each word low byte first: the word 0x21FF is sent as FF 21.
    for (CommandWord w : words) image.insert(image.end(), {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8)});
    {
        // This board is gone at the end of the block, so the program the next board holds can only
        // come from the file.
        BoardEmulator board(file);
        EXPECT_EQ(send(board, request(rqUpload, image))[6], 0);
        send(board, request(rqStart));
        board.Advance(10);
        const std::vector<std::uint8_t> status = send(board, request(rqStatus));
        // Eight header bytes, 24 of status and two after them. The checks below index from offset
        // 8, so a wrong size must end the test here.
        ASSERT_EQ(status.size(), 8u + 24 + 2);
        // The leftmost digit of a port's pattern is bit 0, so the last digit of 00000001 is bit 7,
        // 0x80.
        EXPECT_EQ(status[8 + BoardStatus::kPort1 + 6], 0x80);
        EXPECT_EQ(status[8 + BoardStatus::kRunState], BoardStatus::kRunning);
        EXPECT_EQ(status[8 + BoardStatus::kStep], 1); // on the pause while it lasts
        EXPECT_EQ(send(board, request(rqEepromWrite))[6], 0);
    }
    {
        BoardEmulator board(file); // starts with it loaded, not running
        EXPECT_EQ(board.Program(), words);
        EXPECT_EQ(board.State().runState, BoardStatus::kAtInitialState);
        EXPECT_EQ(send(board, request(rqEepromErase))[6], 0);
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    EXPECT_TRUE(BoardEmulator(file).Program().empty());
}

// The emulator's own record of its changes, for the timeline: each change at the time its word was
// due, however late the board's thread gets round to running the words; a button at the time its
// clock reads when it is pressed, after the words due by then.
TEST(BoardEmulatorTest, ReportsEveryChangeAtItsMachineTime) {
    auto request = [](std::uint8_t code, const std::vector<CommandWord>& words = {}) {
        std::vector<std::uint8_t> payload;
        for (CommandWord w : words) payload.insert(payload.end(), {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8)});
        RequestSlot slot;
        BuildRequestFrame(slot, 0x61, code, 0, payload.data(), static_cast<std::uint16_t>(payload.size()));
        return std::vector<std::uint8_t>(slot.requestBuffer.begin(), slot.requestBuffer.begin() + slot.requestLength);
    };
    struct Change {
        std::int64_t ms;
        BoardStatus status;
    };
    std::vector<Change> changes;
    BoardEmulator board;
    std::int64_t clockMs = 0;
    // Only what the board times by its own clock, such as a button press, reads clockMs; Advance
    // is given its time directly.
    board.SetClock([&] { return clockMs; });
    board.SetChangeHook([&](std::int64_t ms, const BoardStatus& s) { changes.push_back({ms, s}); });
    ASSERT_EQ(changes.size(), 1u) << "the state when the hook is set";

    // A 100 ms blink: on at word 0, the pause (word 1) holds word 2 back for 100 ms; one period is
    // the five words and the two pauses, 203 ms.
    const auto upload = request(rqUpload, Compile({"метка_1:", "порт_1.1 = вкл", "пауза+", "порт_1.1 = выкл", "пауза+", "переход метка_1"}));
    board.Receive(upload.data(), upload.size());
    board.Advance(1000);
    const auto start = request(rqStart);
    // The start counts from 1000, the time Advance reached, although clockMs is still 0; the
    // expected times below rest on that.
    board.Receive(start.data(), start.size());
    board.Advance(3000); // all at once, as a busy board's thread might
    std::vector<std::int64_t> port1;
    std::uint8_t last = 0;
    for (const Change& c : changes) {
        // Other fields change too, the step for one, so only reports where порт_1 differs from the
        // report before are kept. `last` begins at 0, the port's state before the start.
        if (c.status.Port(1) != last) port1.push_back(c.ms);
        last = c.status.Port(1);
    }
    ASSERT_GE(port1.size(), 6u);
    // Even changes switch on and odd ones off, 101 ms later: the word itself and the pause. That
    // gives 1000, 1101, 1203, 1304, 1406 and 1507.
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(port1[i], 1000 + 203 * static_cast<std::int64_t>(i / 2) + (i % 2 ? 101 : 0)) << "change " << i;
    for (std::size_t i = 1; i < changes.size(); ++i) {
        EXPECT_LE(changes[i - 1].ms, changes[i].ms);
        EXPECT_NE(changes[i - 1].status.bytes, changes[i].status.bytes) << "only changes are reported";
    }

    // A program that waits for кн_1: the press is timed by the clock, the words due before it run first.
    const auto wait = request(rqUpload, Compile({"метка_1:", "если кн_1==вкл тогда переход метка_2", "переход метка_1", "метка_2:", "реле_1 = вкл"}));
    board.Receive(wait.data(), wait.size());
    board.Advance(4000);
    board.Receive(start.data(), start.size());
    // Drops the blink's reports and those of the start, so that what follows comes from the
    // waiting loop and the press.
    changes.clear();
    clockMs = 4500;
    // The board was last advanced to 4000. The press first runs the loop's words due up to 4500
    // and is then reported itself, which makes it the last entry.
    board.SetButton(1, true);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back().ms, 4500);
    EXPECT_EQ(changes.back().status.bytes[BoardStatus::kButtons], 1);
    EXPECT_EQ(board.State().relays, 0) << "the words after the press are the board's thread's to run";
    board.Advance(4510);
    EXPECT_EQ(changes.back().status.bytes[BoardStatus::kRelays], 1);
    EXPECT_GT(changes.back().ms, 4500);
    EXPECT_LE(changes.back().ms, 4506); // a few words of the loop, one a millisecond
    board.SetChangeHook({});
    // The release would have added a report with the button's bit clear; the last entry still
    // showing 1 proves that none came.
    board.SetButton(1, false);
    EXPECT_EQ(changes.back().status.bytes[BoardStatus::kButtons], 1) << "no hook, no report";
}

// However long a peer talks, the emulator holds back at most the start of one request.
TEST(BoardEmulatorTest, BufferedInputStaysWithinOneFrame) {
    // A complete request that is a header with no payload, so every chunk of it earns one reply.
    const std::vector<std::uint8_t> poll{0x77, 0x70, 0x61, 0x10, 0, 0, 0, 0x0A};
    // A header whose length field is the largest a frame may carry, then nothing to complete it.
    const std::uint16_t most = static_cast<std::uint16_t>(kFrameBufferSize - kHeaderSize);
    // The length goes low byte first in bytes 4 and 5. Sent over and over, the later copies arrive
    // as the payload that the first one announced, which is how the buffer is filled to its limit.
    const std::vector<std::uint8_t> longHeader{0x77, 0x70, 0x61, 0x24, static_cast<std::uint8_t>(most & 0xFF),
                                               static_cast<std::uint8_t>(most >> 8), 0, 0x0A};
    const struct {
        const char* what;
        std::vector<std::uint8_t> chunk;
        std::size_t answeredPerChunk;
    } rows[] = {
        {"polls", poll, 1},
        {"markers only", std::vector<std::uint8_t>(512, 0x77), 0},
        {"noise", {0x00, 0x77, 0x13, 0x55, 0xFF, 0x77, 0x01, 0x0A}, 0},
        {"a long header, then noise", longHeader, 0},
    };
    for (const auto& row : rows) {
        BoardEmulator board;
        std::size_t answered = 0, mostBuffered = 0;
        for (int i = 0; i < 20000; ++i) {
            for (const auto& exchange : board.Receive(row.chunk.data(), row.chunk.size()))
                answered += exchange.reply.empty() ? 0 : 1;
            // Measured after every chunk, since a buffer that grew and then drained would look
            // small at the end.
            mostBuffered = std::max(mostBuffered, board.BufferedBytes());
        }
        EXPECT_LE(mostBuffered, kFrameBufferSize) << row.what;
        // A 0 in the table means that replies are not checked for that row, not that none may
        // come; such rows test only the bound on the buffer.
        if (row.answeredPerChunk) {
            EXPECT_EQ(answered, 20000 * row.answeredPerChunk) << row.what;
        }
    }
}

// The trace keeps the recent frames in memory and writes every frame to its file.
TEST(FrameTraceTest, KeepsRecentFramesAndStreamsEveryFrameToItsFile) {
    const std::string file = (std::filesystem::temp_directory_path() / ("quorvel-trace-" + std::to_string(::getpid()))).string();
    std::filesystem::remove(file);
    const std::size_t total = FrameTrace::kRecentEntries + 100;
    {
        FrameTrace trace;
        ASSERT_TRUE(trace.AppendToFile(file));
        // Bytes 3 and 4 carry the frame's number, low byte first, so that the entries kept can be
        // told apart below.
        for (std::size_t i = 0; i < total; ++i)
            trace.Add(i % 2 == 0, {0x77, 0x70, 0x61, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8)});
        const std::vector<TraceEntry> recent = trace.Entries();
        ASSERT_EQ(recent.size(), FrameTrace::kRecentEntries);
        EXPECT_EQ(recent.front().bytes[3], 100); // the oldest kept is frame 100
        EXPECT_EQ(recent.back().bytes[4], static_cast<std::uint8_t>((total - 1) >> 8));
        // Clearing empties only the entries in memory; the line count below still expects every
        // frame in the file.
        trace.Clear();
        EXPECT_TRUE(trace.Entries().empty());
    }
    // Read only after the trace is destroyed, so that its lines have all reached the file.
    std::ifstream in(file);
    std::size_t lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    EXPECT_EQ(lines, total);
    std::filesystem::remove(file);
}

std::vector<std::uint8_t> RequestFrame(std::uint8_t code, const std::vector<std::uint8_t>& payload = {}) {
    RequestSlot slot;
    BuildRequestFrame(slot, 0x61, code, 0, payload.data(), static_cast<std::uint16_t>(payload.size()));
    return {slot.requestBuffer.begin(), slot.requestBuffer.begin() + slot.requestLength};
}

// The status byte of the board's reply to the request.
int StatusOf(BoardEmulator& board, const std::vector<std::uint8_t>& request) {
    const auto exchanges = board.Receive(request.data(), request.size());
    // -1 cannot be mistaken for a status byte, which is 0 to 255, so a missing or short reply
    // fails any comparison with a status.
    return exchanges.empty() || exchanges.back().reply.size() < 8 ? -1 : exchanges.back().reply[6];
}

std::vector<std::uint8_t> ImageOf(std::size_t words) {
    std::vector<std::uint8_t> image;
    for (std::size_t i = 0; i < words; ++i) image.insert(image.end(), {0xFF, 0x21}); // порт_1 = вкл
    return image;
}

// A file that cannot be opened reads as an empty string, so a lost file also fails the comparison
// with the saved program.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Fails as the system's sync call does, with -1 and the reason in errno, and never touches the
// file it is given.
int FailingSync(int) {
    errno = EIO;
    return -1;
}

// "ППЗУ = записать" that cannot reach the disk (a failing sync, a full disk) answers with an error,
// keeps the program saved before, and leaves no temporary file behind.
TEST(BoardEmulatorTest, AFailedEepromSaveKeepsTheOldProgramAndLeavesNoTemporaryFile) {
    // The first save must succeed and the second fail. The images differ in length, 6 bytes
    // against 1800, so the file's content tells which of them it holds.
    const auto saveTwice = [](const std::string& file, const std::function<void()>& beforeSecond) {
        BoardEmulator board(file);
        EXPECT_EQ(StatusOf(board, RequestFrame(rqUpload, ImageOf(3))), 0);
        EXPECT_EQ(StatusOf(board, RequestFrame(rqEepromWrite)), 0);
        EXPECT_EQ(FileBytes(file), std::string("\xFF\x21\xFF\x21\xFF\x21", 6));
        EXPECT_EQ(StatusOf(board, RequestFrame(rqUpload, ImageOf(900))), 0);
        // The disk is broken only now, after the good save and the second upload, so the write to
        // the EEPROM is the one step that can fail.
        beforeSecond();
        EXPECT_EQ(StatusOf(board, RequestFrame(rqEepromWrite)), frame::kStatusBoardError);
        // Takes back the failing sync before later saves; the full-disk case sets none.
        SetSyncCallForTesting(nullptr);
        EXPECT_EQ(FileBytes(file), std::string("\xFF\x21\xFF\x21\xFF\x21", 6));
        EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
    };
    const std::string file = (std::filesystem::temp_directory_path() / ("quorvel-eeprom-sync-" + std::to_string(::getpid()))).string();
    saveTwice(file, [] { SetSyncCallForTesting(FailingSync); });
    std::filesystem::remove(file);

    test::SmallDisk disk("eeprom");
    // The failing sync has been tested by this point, so a machine without the mount skips only
    // the full-disk half.
    if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs could be mounted (needs root)";
    // A failed ASSERT inside the lambda leaves only the lambda, not the test, so saveTwice would
    // still go on to its second save.
    saveTwice(disk.Path("virtual_board.eeprom"), [&] { ASSERT_TRUE(disk.Fill()); });
    std::vector<std::string> names = disk.Names();
    // A directory's order is not fixed, hence the sort. Comparing the whole list also catches a
    // leftover under a name other than ".tmp".
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"filler", "virtual_board.eeprom"}));
}

} // namespace
} // namespace quorvel

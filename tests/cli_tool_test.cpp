// quorvel-cli against quorvel-board on a pseudo-terminal: the frames on the board's trace, the lines
// printed and the exit codes. Every wait is the tool's own or bounded loosely; nothing is timed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board_process.h"
#include "protocol/frame.h"
#include "protocol/status_signals.h"
#include "platform/cp1251.h"
#include "shell_run.h"

namespace {

namespace fs = std::filesystem;
using namespace quorvel;

// Runs the command-line tool against a simulated board process and checks both sides: what the
// tool prints and returns, and which frames the board recorded. StartBoard launches the board with
// a link path and a new trace file; OnBoard runs the tool on that link, and Trace and Requests
// turn the recorded file back into frames and request codes. Start and Finish are separate so that
// a test can signal a tool that is still running. Within a test the board keeps its program, state
// and trace between runs, so the order of the runs matters and tests note the trace length before
// a run to look only at what it added.
struct ToolRun {
    int exitCode = -1;
    std::string out, err;
};

struct Frame {
    // Seen from the board: true for a request it received, false for a reply it sent.
    bool received = false;
    std::vector<std::uint8_t> bytes;
    // A frame too short to hold a code gives -1, so it matches no request instead of reading past
    // the end.
    int Code() const { return bytes.size() > frame::kCodeOffset ? bytes[frame::kCodeOffset] : -1; }
};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string kSeparator(49, '-');

class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("quorvel-cli-test-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        link_ = (dir_ / "board").string();
    }
    void TearDown() override {
        // The board goes first, because its link and its trace lie in the directory removed next.
        StopBoard();
        fs::remove_all(dir_);
    }

    // quorvel-board with its link and trace (a fresh trace) and the faults given.
    void StartBoard(std::vector<std::string> faults = {}) {
        // A board left from an earlier call is ended first, so a test may call this once for each
        // set of faults. Removing the trace makes Requests() count from the new board's first
        // frame.
        StopBoard();
        fs::remove(dir_ / "trace");
        std::vector<std::string> args{"--link", link_, "--trace", (dir_ / "trace").string()};
        args.insert(args.end(), faults.begin(), faults.end());
        ASSERT_FALSE(board_.Start(args).empty()) << "no device line";
    }
    void StopBoard() { board_.Stop(SIGTERM); }
    void Say(const std::string& lines) { ASSERT_TRUE(board_.Say(lines)); }

    // The tool with these arguments, from this executable (a copy elsewhere finds other settings).
    pid_t Start(const std::vector<std::string>& arguments, const std::string& program = QUORVEL_CLI_PATH) {
        return quorvel::test::StartTool(program, "quorvel-cli", arguments, (dir_ / "out").string(), (dir_ / "err").string());
    }
    // The output files are complete only once the tool has ended, so they are read after the wait.
    ToolRun Finish(pid_t pid) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(dir_ / "out"), ReadAll(dir_ / "err")};
    }
    ToolRun Invoke(const std::vector<std::string>& arguments, const std::string& program = QUORVEL_CLI_PATH) {
        return Finish(Start(arguments, program));
    }
    ToolRun OnBoard(std::vector<std::string> arguments) {
        // The port option goes in front of the command, so callers pass just the command and its
        // own arguments.
        arguments.insert(arguments.begin(), {"--port", link_});
        return Invoke(arguments);
    }

    // A program file in CP1251.
    std::string Program(const std::string& name, const std::string& utf8) {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << Utf8ToCp1251(utf8).bytes;
        return path.string();
    }

    // Each trace line is a time, a direction and the bytes in hexadecimal; the time is read only
    // to step over it. A line "5 RX 0A FF" gives a received frame with the bytes 10 and 255. A
    // missing trace gives no frames.
    std::vector<Frame> Trace() const {
        std::vector<Frame> frames;
        std::istringstream lines(ReadAll(dir_ / "trace"));
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string ms, direction, hex;
            words >> ms >> direction;
            Frame f{direction == "RX", {}};
            while (words >> hex) f.bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex, nullptr, 16)));
            frames.push_back(f);
        }
        return frames;
    }
    // Codes of the requests the board received, status polls left out, from frame n of the trace on.
    std::vector<int> Requests(std::size_t n = 0) const {
        std::vector<int> codes;
        const std::vector<Frame> frames = Trace();
        // The start n counts frames of both directions, polls included, so it has to come from
        // Trace().size() and not from the length of an earlier Requests().
        for (std::size_t i = n; i < frames.size(); ++i)
            if (frames[i].received && frames[i].Code() != rqStatus) codes.push_back(frames[i].Code());
        return codes;
    }

    fs::path dir_;
    std::string link_;
    test::BoardProcess board_;
};

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

// The window sends back at start-up, then 18 and 36 on F8; the CLI sends the same, --run adds start.
TEST_F(Cli, UploadSendsTheWindowsFramesAndRunStartsTheProgram) {
    StartBoard();
    const std::string file = Program("loop.txt", "метка_1:\r\nпорт_1 = вкл\r\nпауза+\r\nпереход метка_1\r\n");
    const ToolRun upload = OnBoard({"upload", file});
    EXPECT_EQ(upload.exitCode, 0) << upload.err;
    EXPECT_EQ(upload.out, "");
    // Progress goes to standard error. Standard output stays empty unless --run is given, when it
    // carries the state line.
    EXPECT_EQ(upload.err, Lines({">>> Запрос статуса ", "<<< OK ", kSeparator, ">>> Загрузка программы в плату",
                                 "<<< Программа загружена", kSeparator}));
    EXPECT_EQ(Requests(), (std::vector<int>{rqBack, rqLinkQuery, rqUpload}));

    // The image and its checksum exactly; no polls while a reply is awaited.
    RequestSlot expected;
    // Three two-byte commands, low byte first: 0xFF, 0x21 is the word that check prints as 21FF
    // for switching port 1 on, and 0x00, 0xE0 is E000 for the jump. The label adds no bytes.
    const std::uint8_t payload[] = {0xFF, 0x21, 0x01, 0x41, 0x00, 0xE0};
    BuildRequestFrame(expected, frame::kClass, rqUpload, 0, payload, 6);
    // The waiting span opens with the link query and closes only with the board's reply to the
    // upload, so a poll slipped in between the two requests is caught as well.
    bool awaiting = false, polledWhileAwaiting = false;
    std::vector<std::uint8_t> sent;
    for (const Frame& f : Trace()) {
        if (!f.received) {
            if (f.Code() == rqUpload) awaiting = false;
            continue;
        }
        if (f.Code() == rqLinkQuery) awaiting = true;
        if (f.Code() == rqUpload) sent = f.bytes;
        if (f.Code() == rqStatus && awaiting) polledWhileAwaiting = true;
    }
    // Only the first requestLength bytes of the buffer belong to the frame.
    EXPECT_EQ(sent, std::vector<std::uint8_t>(expected.requestBuffer.begin(),
                                              expected.requestBuffer.begin() + expected.requestLength));
    EXPECT_FALSE(polledWhileAwaiting);

    // The same board goes on with the same trace, so its present length marks where the second run
    // begins.
    const std::size_t n = Trace().size();
    const ToolRun started = OnBoard({"upload", file, "--run"});
    EXPECT_EQ(started.exitCode, 0) << started.err;
    EXPECT_EQ(started.out, "run_state 0x02 running\n");
    EXPECT_EQ(Requests(n), (std::vector<int>{rqBack, rqLinkQuery, rqUpload, rqStart}));
}

TEST_F(Cli, RunStopBackReportTheStateTheNextPollShows) {
    StartBoard();
    // The rows below depend on this program staying on the board, and each row starts from the
    // state the one before it left.
    ASSERT_EQ(OnBoard({"upload", Program("loop.txt", "метка_1:\nпауза+\nпереход метка_1\n")}).exitCode, 0);
    const struct {
        const char* command;
        int code;
        const char* out;
    } rows[] = {
        {"run",  rqStart, "run_state 0x02 running\n"},
        {"stop", rqStop,  "run_state 0x04 stopped\n"},
        {"back", rqBack,  "run_state 0x08 initial\n"},
        {"run",  rqStart, "run_state 0x02 running\n"},
    };
    for (const auto& row : rows) {
        const std::size_t n = Trace().size();
        const ToolRun run = OnBoard({row.command});
        EXPECT_EQ(run.exitCode, 0) << row.command << "\n" << run.err;
        EXPECT_EQ(run.out, row.out) << row.command;
        // Exactly one request besides the polls: unlike upload, these commands do not send back
        // and a link query first.
        EXPECT_EQ(Requests(n), std::vector<int>{row.code}) << row.command;
    }
}

// A board that misbehaves: each row on a board of its own with the faults given.
TEST_F(Cli, ExitCodesAsTheBoardMisbehaves) {
    const std::string file = Program("p.txt", "порт_1 = вкл\n");
    const std::string noAnswer = "<<< ОШИБКА: плата не отвечает ! ";
    // The rows tie each fault to its code: 3 for no answer, 4 for a memory fault, 5 for a refused
    // command. The sent column shows where the tool stops: an unanswered link query means no
    // upload, and a failed first exec command means the second is not sent.
    const struct {
        std::vector<std::string> faults;
        std::vector<std::string> arguments;
        int exitCode;
        std::string out;
        std::string errorHas;
        std::vector<int> sent;
    } rows[] = {
        {{"--silent"}, {"upload", file}, 3, "", Lines({">>> Запрос статуса ", noAnswer, kSeparator}), {rqBack, rqLinkQuery}},
        {{"--ignore", "36"}, {"upload", file}, 3, "", Lines({">>> Загрузка программы в плату", noAnswer, kSeparator}), {rqBack, rqLinkQuery, rqUpload}},
        {{"--status", "36=0x10"}, {"upload", file, "--run"}, 4, "", Lines({"ОШИБКА: сбой памяти Quorvel !", kSeparator}), {rqBack, rqLinkQuery, rqUpload}},
        {{"--silent"}, {"run"}, 3, "", "", {rqStart}},
        {{"--silent"}, {"status"}, 3, "", "", {}},
        {{"--silent"}, {"exec", "порт_1 = вкл", "порт_2 = вкл"}, 3, ">>выполняю...  ОШИБКА: плата не отвечает ! \n", "", {rqDirect}},
        {{"--status", "37=1"}, {"exec", "порт_1 = вкл", "порт_2 = вкл"}, 5, ">>выполняю...  ОШИБКА: команда отклонена!\n", "", {rqDirect}},
        {{"--status", "48=0x10"}, {"exec", "ППЗУ = записать"}, 4, ">>выполняю...  ОШИБКА: сбой памяти Quorvel !\n", "ERROR EEPROM", {rqEepromWrite}},
        {{"--status", "48=0x01"}, {"exec", "ППЗУ = записать"}, 0, ">>выполняю...  OK\n", "ERROR EEPROM", {rqEepromWrite}},
    };
    for (const auto& row : rows) {
        // A new board for each row also means a new trace, which is why Requests() below needs no
        // starting point.
        StartBoard(row.faults);
        const ToolRun run = OnBoard(row.arguments);
        const std::string what = testing::PrintToString(row.faults) + " " + testing::PrintToString(row.arguments);
        EXPECT_EQ(run.exitCode, row.exitCode) << what << "\n" << run.err;
        EXPECT_EQ(run.out, row.out) << what;
        // The text is looked for anywhere in standard error; an empty one is found in any output,
        // so those rows check nothing here.
        EXPECT_NE(run.err.find(row.errorHas), std::string::npos) << what << "\n" << run.err;
        EXPECT_EQ(Requests(), row.sent) << what;
    }
}

// Nothing reaches the line for a program that fails its check, and nothing after a console line that
// does not compile.
TEST_F(Cli, WhatFailsBeforeTheBoardSendsNothing) {
    StartBoard();
    const std::string bad = Program("bad.txt", "пауза\nпорт_9 = вкл\n");
    const std::string comments = Program("comments.txt", "// только комментарий\n");
    const std::string badUtf8 = (dir_ / "bad-utf8.txt").string();
    std::ofstream(badUtf8, std::ios::binary) << "пауза\nпорт_9 = вкл\n";
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        std::string out, err;
        // False for upload rows, whose file is checked before the port is touched. The exec rows
        // compile line by line with the port already open.
        bool portOpened;
    } rows[] = {
        {{"upload", bad},                         1, "", "[стр.  2] ОШИБКА: команда\n", false},
        {{"upload", comments},                    1, "", "Проверь программу и повтори загрузку!\n", false},
        {{"upload", badUtf8},                     1, "", "[стр.  2] ОШИБКА: команда\n", false},
        {{"--cp1251", "upload", badUtf8},         1, "", "[стр.  1] ОШИБКА: команда\n", false},
        {{"upload", (dir_ / "missing").string()}, 2, "", "quorvel-cli: cannot read " + (dir_ / "missing").string() + ": No such file or directory\n", false},
        // Standard output as the console writes it; each command named on standard error before it.
        {{"exec", "порт_9 = вкл", "порт_1 = вкл"}, 1, ">>ОШИБКА: команда\n", ">порт_9 = вкл\n", true},
        {{"exec", "порт_1 = вкл", ">порт_1 = 2"},  1, ">>выполняю...  OK\n>>ОШИБКА: параметр команды\n", ">порт_1 = вкл\n>порт_1 = 2\n", true},
        {{"exec", "порт_1 = ☺"},                  1, ">>ОШИБКА: недопустимый символ\n", ">порт_1 = ☺\n", true},
        {{"exec", "", ">очистить", "реле_1 = вкл"}, 0, ">>выполняю...  OK\n", ">реле_1 = вкл\n", true},
    };
    for (const auto& row : rows) {
        const std::size_t n = Trace().size();
        const ToolRun run = OnBoard(row.arguments);
        const std::string what = testing::PrintToString(row.arguments);
        EXPECT_EQ(run.exitCode, row.exitCode) << what;
        EXPECT_EQ(run.out, row.out) << what;
        EXPECT_EQ(run.err, row.err) << what;
        const std::vector<int> sent = Requests(n);
        if (!row.portOpened) {
            // The whole trace is compared, polls included, so even opening the port and asking for
            // status would be noticed.
            EXPECT_EQ(Trace().size(), n) << what;
        }
        // No row has more than one command that succeeds, so one OK in the output must go with
        // exactly one direct request, and no OK with none. The empty command and ">очистить" send
        // nothing.
        EXPECT_EQ(std::count(sent.begin(), sent.end(), rqDirect), row.out.find("OK") != std::string::npos ? 1 : 0) << what;
    }
}

TEST_F(Cli, StatusDecodesWhatExecAndAHeldButtonSetUp) {
    StartBoard();
    // Read as binary, 10100101 is 128 + 32 + 4 + 1 = 165, the value of port_1 in the JSON below;
    // the text form shows both.
    const ToolRun exec = OnBoard({"exec", "порт_1 = 10100101", ">А = 5"});
    EXPECT_EQ(exec.exitCode, 0) << exec.err;
    EXPECT_EQ(exec.out, ">>выполняю...  OK\n>>выполняю...  OK\n");
    Say("press 2\n");

    // The board reads its standard input in a thread of its own: ask again until it has (bounded).
    const std::string expected = "{\"step\":0,\"run_state\":8,\"port_1\":165,\"port_2\":0,\"port_3\":0,\"port_4\":0,"
                                 "\"port_5\":0,\"port_6\":0,\"port_7\":0,\"relays\":0,\"keys\":0,\"buttons\":2,"
                                 "\"А\":5,\"В\":0,\"note\":0}\n";
    ToolRun json;
    // The output starts empty, so the tool runs at least once. It stops at the first match and
    // after five tries at most; the check below then judges the last answer.
    for (int i = 0; i < 5 && json.out != expected; ++i) json = OnBoard({"status", "--json"});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(json.out, expected);

    const ToolRun text = OnBoard({"status"});
    EXPECT_EQ(text.exitCode, 0);
    for (const char* line : {"step       0\n", "run_state  0x08 initial\n", "port_1     10100101 165\n",
                             "buttons    0010 2\n", "relays     0000 0\n", "keys       000000 0\n", "А          5\n"})
        EXPECT_NE(text.out.find(line), std::string::npos) << line << "\n" << text.out;
    std::size_t lines = 0;
    for (const char c : text.out) lines += c == '\n';
    // One line for each signal in the table, so a signal added there must also appear in the text
    // output.
    EXPECT_EQ(lines, kStatusSignals.size());
}

// A stop signal ends --watch with the port's own settings written back.
TEST_F(Cli, SigtermEndsTheWatchAndRestoresThePort) {
    StartBoard();
    termios before{};
    {
        // O_NOCTTY keeps the terminal from becoming this process's controlling terminal. The
        // settings are read and the port closed before the tool opens it, so they are the ones it
        // has to bring back.
        const int fd = ::open(link_.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::tcgetattr(fd, &before), 0);
        ::close(fd);
    }
    const pid_t pid = Start({"--port", link_, "status", "--watch", "--json"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Counts line ends in a file the tool is still writing to, so a line begun but not finished is
    // left out.
    auto lines = [&] {
        const std::string out = ReadAll(dir_ / "out");
        return std::count(out.begin(), out.end(), '\n');
    };
    // Three full lines prove that the port is open and the watch is running. A signal sent earlier
    // might end the tool before it had changed any settings, and the comparison below would show
    // nothing.
    while (lines() < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GE(lines(), 3);
    ::kill(pid, SIGTERM);
    const ToolRun run = Finish(pid);
    // Ending a watch by signal is its normal end and gives 0, not the 130 that the help lists for
    // a stopped command.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::istringstream out(run.out);
    // Every line must be whole, the last one included: the signal may not cut a status in half.
    for (std::string line; std::getline(out, line);)
        EXPECT_TRUE(line.starts_with("{\"step\":") && line.ends_with("}")) << line;

    termios after{};
    const int fd = ::open(link_.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::tcgetattr(fd, &after), 0);
    ::close(fd);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
}

// The port from --port or from the settings file (beside a portable copy); its failure in the port owner's words.
TEST_F(Cli, ThePortAndItsErrors) {
    StartBoard();
    const fs::path copy = dir_ / "bin" / "quorvel-cli";
    fs::create_directories(copy.parent_path());
    fs::copy_file(QUORVEL_CLI_PATH, copy);
    const std::string ini = (copy.parent_path() / "Quorvel.ini").string();
    std::ofstream(copy.parent_path() / "portable"); // a portable copy keeps its settings beside it

    // This run has to come before the settings file is written: it shows the message for a missing
    // port and that the tool does not create the file itself.
    ToolRun run = Invoke({"status"}, copy.string());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "quorvel-cli: no port: give --port NAME, or set PORT_NAME in [LINK] of " + ini + "\n");
    EXPECT_FALSE(fs::exists(ini)); // asking creates nothing

    std::ofstream(ini) << "[LINK]\nPORT_NAME=" << link_ << "\n";
    run = Invoke({"status", "--json"}, copy.string());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("{\"step\":"));

    const std::string missing = (dir_ / "no-such-port").string();
    // The settings file names a working port by now, so failing on the missing one shows that
    // --port takes precedence.
    run = Invoke({"--port", missing, "status"}, copy.string());
    EXPECT_EQ(run.exitCode, 2);
    // Compares everything up to the end of the line that holds "Opening" and leaves the advice
    // after it to the next check. If the word is missing, both searches give npos, npos + 1 is 0,
    // and the empty string fails the comparison.
    EXPECT_EQ(run.err.substr(0, run.err.find("\n", run.err.find("Opening") ) + 1),
              "Порт " + missing + " - ошибка\n  Opening port Error: " + missing + "   \n");
    EXPECT_NE(run.err.find("--port NAME"), std::string::npos) << run.err; // not the window's settings alone

    // VIRTUAL here is a board of the command's own: the shell user is told it is not the window's.
    run = Invoke({"--port", "VIRTUAL", "status"}, copy.string());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("VIRTUAL is a virtual board of this command's own"), std::string::npos) << run.err;
}

TEST_F(Cli, HelpVersionAndCheckAsQuorvelCheck) {
    const std::string good = Program("good.txt", "метка_2:\r\nпорт_1 = вкл\r\nпереход метка_2\r\n");
    const std::string bad = Program("bad.txt", "пауза\nпорт_9 = вкл\n");
    const std::string utf8 = (dir_ / "utf8.txt").string();
    std::ofstream(utf8) << "А=5\n";
    const std::string bom = (dir_ / "bom.txt").string();
    std::ofstream(bom) << "\xEF\xBB\xBFА=5\r\n";
    // No board is started here, so every row must be settled from its arguments and files alone.
    // The rows giving 2 are wrong usage: both encodings at once, an encoding or --run with status,
    // an unknown or missing command, an option without its value. Unlike upload, check prints a
    // program's error on standard output.
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        std::string out; // empty: anything
    } rows[] = {
        {{"check", good},           0, "  >>> без ошибок\n21FF\nE000\n"},
        {{"check", bad},            1, "[стр.  2] ОШИБКА: команда\n"},
        {{"--utf8", "check", utf8}, 0, "  >>> без ошибок\n9105\n"},
        {{"check", utf8},           0, "  >>> без ошибок\n9105\n"},
        {{"check", bom},            0, "  >>> без ошибок\n9105\n"},
        {{"--cp1251", "check", utf8}, 1, "[стр.  1] ОШИБКА: команда\n"},
        {{"--cp1251", "check", good}, 0, "  >>> без ошибок\n21FF\nE000\n"},
        {{"--utf8", "--cp1251", "check", good}, 2, ""},
        {{"--cp1251", "status"},    2, ""},
        {{"--version"},             0, std::string("quorvel-cli ") + QUORVEL_VERSION + "\n"},
        {{"--help"},                0, ""},
        {{"upload", "--help"},      0, ""},
        {{"exec", "--help"},        0, ""},
        {{"status", "--help"},      0, ""},
        {{"stop", "--help"},        0, ""},
        {{},                        2, ""},
        {{"flash", good},           2, ""},
        {{"check"},                 2, ""},
        {{"status", "--run"},       2, ""},
        {{"run", "--port"},         2, ""},
    };
    for (const auto& row : rows) {
        const ToolRun run = Invoke(row.arguments);
        EXPECT_EQ(run.exitCode, row.exitCode) << testing::PrintToString(row.arguments) << "\n" << run.err;
        // An empty out leaves the text unchecked, so the help rows test only the exit code; a few
        // phrases of the help are looked for after the loop.
        if (!row.out.empty()) {
            EXPECT_EQ(run.out, row.out) << testing::PrintToString(row.arguments);
        }
    }
    EXPECT_NE(Invoke({"--help"}).out.find("130 stopped by SIGINT or SIGTERM"), std::string::npos);
    EXPECT_NE(Invoke({"--help"}).out.find("--cp1251"), std::string::npos);
    EXPECT_NE(Invoke({"check", "--help"}).out.find("[--utf8 | --cp1251] check FILE"), std::string::npos);
}

} // namespace

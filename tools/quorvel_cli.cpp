// quorvel-cli: check, upload, run and watch a board from a shell, with the window's libraries and
// exactly the frames the window sends. Its output and exit codes are an interface for scripts.
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "board/virtual_board.h"
#include "cli_link.h"
#include "cli_status.h"
#include "document/program_document.h"
#include "link/console_command.h"
#include "link/upload_steps.h"
#include "platform/cp1251.h"
#include "platform/main_thread.h"
#include "platform/program_directory.h"
#include "platform/version.h"
#include "program_file.h"
#include "settings/settings.h"
#include "share_link_command.h"
#include "task_command.h"

namespace {

using namespace quorvel;

// These values are written out again in kUsage and in kCommandHelp, and scripts test them, so a
// number changed here must be changed in those texts too.
constexpr int kExitDone        = 0;
constexpr int kExitFailed      = 1; // the check failed, or a console command did not compile
// Usage() returns this as well, and main() gives it for an exception or for standard output that
// could not be written.
constexpr int kExitError       = 2; // arguments, a file or the port
constexpr int kExitNoAnswer    = 3;
constexpr int kExitMemory      = 4;
constexpr int kExitRefused     = 5;
// The shell's convention for a process ended by SIGINT, 128 + 2; a stop by SIGTERM gives the same
// number here.
constexpr int kExitInterrupted = 130;

// Goes to standard error after a complaint about the arguments, and to standard output for a bare
// --help. Nothing ties it to Parse() and Valid(): a new option or command has to be added here by
// hand.
constexpr const char* kUsage =
    "usage: quorvel-cli [--port NAME] [--utf8 | --cp1251] COMMAND [ARGUMENTS]\n"
    "       quorvel-cli --help | --version | COMMAND --help\n"
    "\n"
    "commands:\n"
    "  check FILE                 the program check, printed as quorvel-check prints it\n"
    "  upload FILE [--run]        check, then load the program into the board (and start it)\n"
    "  run | stop | back          start, stop, or put the board's program back to its initial state\n"
    "  exec 'COMMAND'...          console commands, sent one after another as the console sends them\n"
    "  status [--watch] [--json]  the board's state, once or at the polling rate until interrupted\n"
    "  task TASK PROGRAM|FOLDER... [--json | --csv | --csv-comma]\n"
    "                             each program (a folder: its .txt files by name) judged against a\n"
    "                             lesson task on a virtual board of its own, in board time\n"
    "  link FILE [--task TASK] --base URL\n"
    "                             a link to the page at URL that opens the program (and the task)\n"
    "  link --read LINK [--task-out FILE]\n"
    "                             the program a link carries, to standard output (its task to FILE)\n"
    "\n"
    "options:\n"
    "  --port NAME  a device path, COMn (/dev/ttyS<n-1>) or VIRTUAL (a built-in board living as long\n"
    "               as the command); without it, PORT_NAME from the settings file Quorvel.ini\n"
    "  --utf8       FILE is UTF-8; without it or --cp1251, FILE is read as UTF-8 when it is valid\n"
    "               UTF-8 holding a character beyond ASCII or starts with a byte-order mark, else\n"
    "               as CP1251; FILE may be - for standard input\n"
    "  --cp1251     FILE is CP1251, whatever it holds\n"
    "\n"
    "exit codes:\n"
    "  0 done\n"
    "  1 the check failed, or a console command did not compile (nothing after it is sent);\n"
    "    task: a program did not do the task\n"
    "  2 bad arguments, a file that cannot be read, a task file with errors, or a port that cannot be\n"
    "    opened\n"
    "  3 the board did not answer\n"
    "  4 the board reported a memory failure\n"
    "  5 the board refused a console command (nothing after it is sent)\n"
    "  130 stopped by SIGINT or SIGTERM (the port is closed and its settings written back)\n";

// Both members point at string literals, which live as long as the program; that is why
// CommandHelpText() can hand out a view without copying.
struct CommandHelp {
    std::string_view name;
    const char* text;
};

// Searched from the top by exact name. A command without an entry here is answered as unknown when
// asked for with --help, even if Valid() accepts it.
constexpr CommandHelp kCommandHelp[] = {
    {"check", "usage: quorvel-cli [--utf8 | --cp1251] check FILE\n"
              "The program check: its message, then one line per command word (four hex digits) when\n"
              "it passed. Exit 0 passed, 1 failed, 2 the file cannot be read or is over the size limit.\n"},
    {"upload", "usage: quorvel-cli [--port NAME] [--utf8 | --cp1251] upload FILE [--run]\n"
               "Checks FILE; a failed check prints its message and exits 1 without touching the port.\n"
               "Then sends the board back to its initial state, asks whether it answers and loads the\n"
               "program, printing the upload's lines on standard error; with --run it starts the\n"
               "program and prints the run state. Exit 0 loaded, 3 no answer, 4 memory failure.\n"},
    {"run", "usage: quorvel-cli [--port NAME] run | stop | back\n"
            "Sends the run-control request and prints the run state that the next status poll shows.\n"
            "Exit 0 when the board answered, 3 when it did not.\n"},
    {"exec", "usage: quorvel-cli [--port NAME] exec 'COMMAND'...\n"
             "Each argument is a console line as typed after the console's '>' prompt (a leading '>'\n"
             "may be given), e.g. 'порт_1 = 10100101', '>сброс', 'ППЗУ = записать'. Prints the\n"
             "console's line for each, and the command it answers on standard error. Exit 0 all done, 1 one "
             "did not compile, 3 no answer, 4 memory\n"
             "failure, 5 refused; nothing after a command that was not done is sent.\n"},
    {"status", "usage: quorvel-cli [--port NAME] status [--watch] [--json]\n"
               "One status poll decoded: step, run state, ports (lines and decimal), relays, keys,\n"
               "buttons, А, В, note. --watch: every poll until SIGINT or SIGTERM. --json: one JSON\n"
               "object a line, keys as the names above. Exit 0 answered, 3 no answer.\n"},
    {"task",
     "usage: quorvel-cli [--utf8 | --cp1251] task TASK PROGRAM|FOLDER... [--json | --csv | --csv-comma]\n"
     "Checks each program, loads it into a virtual board of its own and plays the task's script\n"
     "on it in board time (docs/tasks.md); a FOLDER stands for its .txt files sorted by name.\n"
     "A hand-in file (docs/hand-in.md) is judged the same, its program checked again here; its\n"
     "pupil is named, and one handed in for another version of the task (another SHA-256) is\n"
     "marked and said on standard error.\n"
     "Prints each program's checks in Russian; --json one JSON document; --csv one row a\n"
     "program (file;passed;total;first failed check;its message;pupil;other version) as\n"
     "spreadsheets open it: UTF-8\n"
     "with a byte-order mark, ';' between fields, CR LF; --csv-comma the same with ',' and no\n"
     "mark. --utf8 and --cp1251 apply to the programs. Exit 0 every program did the task, 1 one\n"
     "did not, 2 the task file has errors (each printed with its line) or a file cannot be read.\n"},
    {"link", "usage: quorvel-cli [--utf8 | --cp1251] link FILE [--task TASK] --base URL\n"
             "       quorvel-cli link --read LINK [--task-out FILE]\n"
             "Prints URL (its own '#...' dropped) with a fragment that carries the program, as Save\n"
             "writes it (CP1251, CR LF), and the lesson task TASK, both compressed (docs/share-links.md):\n"
             "the page at URL opens them, and no server sees them. --read writes the program a link (or\n"
             "its fragment) carries to standard output byte for byte, and its task to FILE. Exit 0 done,\n"
             "2 a file cannot be read or is beyond 65536 bytes, the task has errors, or the link cannot\n"
             "be read (nothing is written then).\n"},
};

std::optional<std::string_view> CommandHelpText(std::string_view command) {
    // The three run-control commands share one entry, so "stop --help" shows the text stored under
    // "run".
    if (command == "stop" || command == "back") command = "run";
    for (const CommandHelp& h : kCommandHelp)
        if (h.name == command) return h.text;
    // An empty command ends here just as an unknown one does; Run() tells the two apart, giving
    // the general usage for the first and an error for the second.
    return std::nullopt;
}

// What Parse() read, not yet judged: contradictory options can stand here together until Valid()
// has passed them. The commands' functions rely on that, taking operands[0] without looking at the
// size.
struct Arguments {
    std::string command;
    std::vector<std::string> operands;
    // Empty means that the option was not given, and PortName() then turns to the settings file; a
    // name given as an empty string still counts as given.
    std::optional<std::string> port;
    bool utf8     = false;
    bool cp1251   = false;
    bool run      = false;
    bool watch    = false;
    bool json     = false;
    bool csv      = false;
    bool csvComma = false;
    bool help     = false;
    bool read     = false;
    std::optional<std::string> task, taskOut, base;
};

// Returns the exit code so that a caller can complain and leave in one statement, "return
// Usage(why)".
int Usage(const std::string& why) {
    std::cerr << "quorvel-cli: " << why << "\n" << kUsage;
    return kExitError;
}

// Options may stand anywhere; "--" ends them (for exec lines that begin with '-').
std::optional<Arguments> Parse(const std::vector<std::string>& args, std::string& why) {
    Arguments a;
    bool optionsEnd = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" is too short to be an option and so stays an operand, the name for standard
        // input. The size is tested before arg[0] is looked at, which keeps an empty argument from
        // being indexed. The first such word becomes the command and the later ones its operands:
        // "check -" gives the command "check" and the operand "-".
        if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
            (a.command.empty() ? a.command : a.operands.emplace_back()) = arg;
        } else if (arg == "--") {
            // From here on the first branch takes each argument as it stands, so in "exec -- -x"
            // the "-x" is an operand, and a second "--" would be one too.
            optionsEnd = true;
        } else if (arg == "--port") {
            if (i + 1 >= args.size()) {
                why = "--port needs a name";
                return std::nullopt;
            }
            // The next argument is the value whatever it begins with, and ++i keeps the loop from
            // reading it again as an option or operand. Given twice, the last name wins.
            a.port = args[++i];
        } else if (arg == "--utf8") {
            a.utf8 = true;
        } else if (arg == "--cp1251") {
            a.cp1251 = true;
        } else if (arg == "--run") {
            a.run = true;
        } else if (arg == "--watch") {
            a.watch = true;
        } else if (arg == "--json") {
            a.json = true;
        } else if (arg == "--csv") {
            a.csv = true;
        } else if (arg == "--csv-comma") {
            a.csvComma = true;
        } else if (arg == "--task" || arg == "--task-out" || arg == "--base") {
            // One test serves the three options with a value; the line that stores it picks the
            // field by the option's name, with --task-out as the remaining case.
            if (i + 1 >= args.size()) {
                why = arg + " needs a value";
                return std::nullopt;
            }
            (arg == "--task" ? a.task : arg == "--base" ? a.base : a.taskOut) = args[++i];
        } else if (arg == "--read") {
            a.read = true;
        } else if (arg == "--help") {
            a.help = true;
        } else {
            // Short forms such as "-h" end here too, since two characters are enough to count as
            // an option.
            why = "unknown option " + arg;
            return std::nullopt;
        }
    }
    return a;
}

// The settings file's port, found where the window finds its settings.
std::optional<std::string> PortName(const Arguments& a, const std::string& programDirectory) {
    // The command line goes before the settings file, which is then not read at all.
    if (a.port) return a.port;
    if (std::optional<std::string> stored = StoredPortName(programDirectory)) return stored;
    // The directory and the file name are joined with nothing between them, so the separator has
    // to come from one of the two; CliBoard joins its EEPROM path the same way.
    std::cerr << "quorvel-cli: no port: give --port NAME, or set PORT_NAME in [LINK] of " << programDirectory
              << kIniFileName << "\n";
    return std::nullopt;
}

// Prints the last status the link holds. Callers come here only after RunControlAnswered()
// returned true, so that a poll answered after the request was taken stands behind it.
void PrintRunState(const BoardStatus& status) {
    const SignalRow& row = SignalOf(Signal::RunState);
    std::printf("%s %s\n", std::string(row.name).c_str(), tool::SignalText(status, row).c_str());
}

// Valid() has already refused --utf8 together with --cp1251, so the order of the two tests decides
// nothing.
tool::FileEncoding Encoding(const Arguments& a) {
    if (a.utf8) return tool::FileEncoding::Utf8;
    if (a.cp1251) return tool::FileEncoding::Cp1251;
    return tool::FileEncoding::Detect;
}

// Needs neither settings nor a port: Run() calls it before it looks for either.
int Check(const Arguments& a) {
    std::string error;
    const std::optional<ProgramFile> file = tool::ReadProgramFile(a.operands[0], Encoding(a), error);
    if (!file) {
        std::cerr << "quorvel-cli: " << error << "\n";
        return kExitError;
    }
    return tool::PrintCheck(file->Source()) ? kExitDone : kExitFailed;
}

// The tool's board: the session the window drives too, with the tool's view, the program an upload
// sends and the built-in board (its EEPROM where the window keeps it).
struct CliBoard {
    // The port is not opened here, only the built-in board attached, whatever port name the
    // command will use. Opening is left to the command, because an upload checks its file first.
    explicit CliBoard(const std::string& programDirectory)
        : virtualBoard(programDirectory + kVirtualEepromFile),
          session(view, program, {.fixedPauses = false}) {
        session.AttachBoard(virtualBoard);
    }
    // The closing order to its end: the port's own settings written back, the port closed.
    ~CliBoard() { tool::ClosePort(session); }
    // A copy would run the closing order in its own destructor as well.
    CliBoard(const CliBoard&)            = delete;
    CliBoard& operator=(const CliBoard&) = delete;

    // The order of these members matters: the session is handed the three others, so it is built
    // last and destroyed first. The destructor's body runs before any of them goes, which lets
    // ClosePort() pump the loop with all four still alive.
    tool::CliView view;
    // Upload() fills it through a ProgramDocument and the session sends it from here, so the
    // program need not be passed along with the upload request.
    CheckedProgram program;
    VirtualBoard virtualBoard;
    BoardSession session;
};

// The steps go from the cheapest to the irreversible: read the file, check it, open the port, put
// the board back, load, start. A bad file therefore returns 1 or 2 before the port is touched;
// later returns leave the closing to CliBoard's destructor in Run().
int Upload(const Arguments& a, CliBoard& board, const std::string& portName) {
    std::string error;
    const std::optional<ProgramFile> file = tool::ReadProgramFile(a.operands[0], Encoding(a), error);
    if (!file) {
        std::cerr << "quorvel-cli: " << error << "\n";
        return kExitError;
    }
    // The file's text, checked and judged before an upload as the window checks and judges its text.
    ProgramDocument document(board.program);
    // One string serves both Check() and CheckUpload(), so the text judged for the upload is the
    // very text that was checked.
    const std::string text     = file->Text();
    const CheckMessage message = document.Check(text);
    if (!message.passed) {
        std::cerr << message.text << "\n";
        return kExitFailed;
    }
    // The board's answer is judged by the upload's own query.
    if (document.CheckUpload(text) == UploadCheck::NotChecked) {
        std::cerr << kUploadNotCheckedText << "\n";
        return kExitFailed;
    }
    if (!tool::OpenPort(board.session, board.view, portName)) return kExitError;

    // A running program goes back to its initial state first; the query must not overtake it.
    ExchangeScheduler& link = board.session.Link();
    // The result is dropped on purpose. False means a stop signal or a silent board: the next line
    // catches the first, and the second is left to the upload's query, which reports it as its own
    // outcome.
    tool::RunControlAnswered(board.session, RunControlButton::Back);
    if (tool::StopWanted()) return kExitInterrupted;
    // Stays empty until the done callback writes it, which happens while Await() pumps the loop;
    // its having a value is the sign that the upload has ended.
    std::optional<UploadOutcome> outcome;
    board.session.Upload({.started   = {},
                          .memoLine  = [](std::string_view line) { std::cerr << line << "\n"; },
                          .done      = [&outcome](UploadOutcome ended) { outcome = ended; },
                          .linkFirst = false});
    // A stop wins over an outcome that arrives in the same round, because Await() returns false
    // whenever a stop is wanted.
    if (!tool::Await([&outcome] { return outcome.has_value(); })) return kExitInterrupted;
    // No default case, so a compiler that warns about unhandled enumerators points here when an
    // outcome is added. Only Loaded gets past the switch.
    switch (*outcome) {
    case UploadOutcome::Loaded:
        break;
    // Three different points of silence, one exit code: a script learns only that the board did
    // not answer, while the memo lines on standard error can say more.
    case UploadOutcome::NoLink:
    case UploadOutcome::QueryNotAnswered:
    case UploadOutcome::UploadNotAnswered:
        return kExitNoAnswer;
    case UploadOutcome::MemoryFailure:
        return kExitMemory;
    }
    if (!a.run) return kExitDone;
    if (tool::StopWanted()) return kExitInterrupted;
    // False covers both a silent board and a stop signal, so StopWanted() is asked again to choose
    // between 3 and 130.
    if (!tool::RunControlAnswered(board.session, RunControlButton::Play))
        return tool::StopWanted() ? kExitInterrupted : kExitNoAnswer;
    PrintRunState(link.Status());
    return kExitDone;
}

int RunControl(const Arguments& a, BoardSession& session) {
    // The last case takes whatever is neither run nor stop. Run() sends only "back" there now; a
    // new board command must be branched off before this function or it would send the board back
    // to its initial state.
    const RunControlButton button = a.command == "run"    ? RunControlButton::Play
                                    : a.command == "stop" ? RunControlButton::Stop
                                                          : RunControlButton::Back;
    if (!tool::RunControlAnswered(session, button))
        return tool::StopWanted() ? kExitInterrupted : kExitNoAnswer;
    PrintRunState(session.Link().Status());
    return kExitDone;
}

// Sends the lines strictly one at a time, each waiting for its outcome before the next. The first
// that fails ends the command with its own code, and those before it stay done.
int Exec(const Arguments& a, BoardSession& session) {
    for (const std::string& typed : a.operands) {
        if (tool::StopWanted()) return kExitInterrupted;
        // Both spellings reach the session alike: "сброс" becomes ">сброс", and ">сброс" is left
        // as it is. An empty argument becomes a bare ">".
        const std::string command = typed.starts_with('>') ? typed : ">" + typed;
        // The session gets the CP1251 bytes and a flag for text that does not convert, and judges
        // that itself; the UTF-8 form is kept for standard error.
        const Cp1251Encoding line = Utf8ToCp1251(command);
        // Standard output stays as the console writes it (scripts read it); which command each outcome
        // answers goes to standard error, ahead of it.
        const auto name = [&command] {
            std::cerr << command << "\n";
            std::cerr.flush();
        };
        std::optional<ConsoleOutcome> outcome;
        session.RunConsoleLine(
            line.bytes, line.invalid.has_value(), [&name](std::string_view) { name(); },
            [&outcome](const ConsoleOutcome& ended) { outcome = ended; });
        if (!tool::Await([&outcome] { return outcome.has_value(); })) return kExitInterrupted;
        // The text goes to standard output even though it is an error, since it is the line the
        // console would show; the exit code is what marks the failure.
        if (outcome->action == ConsoleAction::Error) {
            name();
            std::printf("%s\n", outcome->text.c_str());
            return kExitFailed;
        }
        if (outcome->action != ConsoleAction::Send) continue; // no command, or the console's own clearing
        std::printf("%s\n", outcome->text.c_str());
        // Standard output is usually fully buffered when it is a pipe or a file; without the flush
        // a reader would get the line late, and out of step with the command names on standard
        // error.
        std::fflush(stdout);
        // The console's line is already printed by now, so a refused or unanswered command still
        // leaves its text on standard output.
        switch (outcome->result) {
        case ConsoleResult::Done:
            break;
        case ConsoleResult::NoAnswer:
            return kExitNoAnswer;
        case ConsoleResult::Refused:
            return kExitRefused;
        case ConsoleResult::MemoryFailure:
            return kExitMemory;
        }
    }
    return kExitDone;
}

int Status(const Arguments& a, BoardSession& session) {
    ExchangeScheduler& link = session.Link();
    // Decides what an interrupted --watch returns: 0 once a state has been shown, 130 if none ever
    // was.
    bool answeredOnce       = false;
    do {
        // The count is read afresh on each turn, so the wait is for an answer newer than this
        // moment: with 7 polls answered it ends when the count reaches 8. A status left over from
        // before is thus not printed as new.
        if (!tool::AwaitPollAnswer(session, link.PollsAnswered())) {
            if (tool::StopWanted()) return a.watch && answeredOnce ? kExitDone : kExitInterrupted;
            if (!a.watch) return kExitNoAnswer;
            // With --watch silence is reported but does not end the command; each further wait
            // without an answer writes the line again.
            std::cerr << "quorvel-cli: the board does not answer\n";
            // In a do-while loop this jumps to the condition at the bottom, so the stop flag is
            // still looked at before the next wait.
            continue;
        }
        answeredOnce           = true;
        // StatusJson() ends without a newline and gets one here, making one object a line.
        // StatusText() ends with its own, and the extra one under --watch sets the states apart
        // with an empty line.
        const std::string text = a.json ? tool::StatusJson(link.Status()) + "\n"
                                        : tool::StatusText(link.Status()) + (a.watch ? "\n" : "");
        std::fwrite(text.data(), 1, text.size(), stdout);
        // Lets a program reading the pipe see each state as it comes rather than when the buffer
        // fills.
        std::fflush(stdout);
    } while (a.watch && !tool::StopWanted());
    return kExitDone;
}

// Lists the commands that do without a board, so a new command counts as needing one until it is
// named here. Run() has already dealt with task and link when it asks, which leaves check.
bool NeedsBoard(const std::string& command) {
    return command != "check" && command != "task" && command != "link";
}

int Task(const Arguments& a) {
    const tool::TaskOutput output = a.json       ? tool::TaskOutput::Json
                                    : a.csv      ? tool::TaskOutput::Csv
                                    : a.csvComma ? tool::TaskOutput::CsvComma
                                                 : tool::TaskOutput::Text;
    // The first operand is the task file and the rest are programs or folders; Valid() has made
    // sure of at least two operands, so the range is never empty.
    const std::vector<std::string> programs(a.operands.begin() + 1, a.operands.end());
    return tool::RunTaskCommand(a.operands[0], programs, Encoding(a), output);
}

// The operands each command takes, and its options.
bool Valid(const Arguments& a, std::string& why) {
    // First the number of operands is judged, then the options. Each later test runs only while ok
    // still holds, so why names the first rule broken and is not overwritten by another.
    const std::size_t n = a.operands.size();
    bool ok             = false;
    if (a.command == "check" || a.command == "upload")
        ok = n == 1;
    else if (a.command == "run" || a.command == "stop" || a.command == "back" || a.command == "status")
        ok = n == 0;
    else if (a.command == "exec")
        ok = n >= 1;
    else if (a.command == "task")
        ok = n >= 2;
    else if (a.command == "link")
        ok = n == 1;
    else {
        // Returns at once, since a message about the number of arguments would mean nothing for a
        // command that does not exist.
        why = a.command.empty() ? "no command" : "unknown command " + a.command;
        return false;
    }
    if (!ok) why = "wrong number of arguments for " + a.command;
    // The comma joins two assignments into one statement, so both depend on the if without braces;
    // the tests below are written the same way.
    if (ok && a.run && a.command != "upload") ok = false, why = "--run belongs to upload";
    if (ok && a.watch && a.command != "status") ok = false, why = "--watch belongs to status";
    if (ok && a.json && a.command != "status" && a.command != "task")
        ok = false, why = "--json belongs to status and task";
    if (ok && (a.csv || a.csvComma) && a.command != "task")
        ok = false, why = "--csv and --csv-comma belong to task";
    // The flags add up as 0 or 1 each: --json with --csv gives 2 and is refused, one alone or none
    // passes.
    if (ok && a.json + a.csv + a.csvComma > 1)
        ok = false, why = "--json, --csv and --csv-comma exclude each other";
    // True for "link --read" as well, although it takes no file to decode; the rule for --read
    // further down refuses the encodings there.
    const bool readsFiles =
        a.command == "check" || a.command == "upload" || a.command == "task" || a.command == "link";
    if (ok && a.utf8 && !readsFiles) ok = false, why = "--utf8 needs a FILE";
    if (ok && a.cp1251 && !readsFiles) ok = false, why = "--cp1251 needs a FILE";
    if (ok && (a.task || a.base || a.read || a.taskOut) && a.command != "link")
        ok = false, why = "--task, --base, --read and --task-out belong to link";
    if (ok && a.command == "link" && !a.read && !a.base) ok = false, why = "link needs --base URL";
    if (ok && a.read && (a.base || a.task || a.utf8 || a.cp1251))
        ok = false, why = "link --read takes a link and --task-out alone";
    // Other commands with --task-out were turned away above, so this is left to catch "link FILE
    // --task-out", where nothing is read from a link.
    if (ok && !a.read && a.taskOut) ok = false, why = "--task-out belongs to link --read";
    if (ok && a.utf8 && a.cp1251) ok = false, why = "--utf8 and --cp1251 exclude each other";
    return ok;
}

int Run(const std::vector<std::string>& args) {
    // Recognised only as the sole argument; next to anything else it reaches Parse(), which calls
    // it an unknown option.
    if (args.size() == 1 && args[0] == "--version") {
        std::printf("quorvel-cli %s\n", quorvel::kVersion);
        return kExitDone;
    }
    std::string why;
    const std::optional<Arguments> parsed = Parse(args, why);
    if (!parsed) return Usage(why);
    const Arguments& a = *parsed;
    // Asked before Valid(), so that "upload --help" works without a FILE. A bare --help prints
    // kUsage, "upload --help" its own entry, and an unknown command with --help is an error with
    // code 2.
    if (a.help) {
        const std::optional<std::string_view> help = CommandHelpText(a.command);
        if (!a.command.empty() && !help) return Usage("unknown command " + a.command);
        std::cout << (help ? *help : kUsage);
        return kExitDone;
    }
    if (!Valid(a, why)) return Usage(why);
    // The commands that work without a port leave before the settings are searched, so they run
    // where no port is configured.
    if (a.command == "task") return Task(a);
    if (a.command == "link")
        return a.read ? tool::ReadShareLink(a.operands[0], a.taskOut)
                      : tool::MakeShareLink(a.operands[0], a.task, *a.base, Encoding(a));
    if (!NeedsBoard(a.command)) return Check(a);

    const std::string programDirectory        = SettingsDirectory();
    const std::optional<std::string> portName = PortName(a, programDirectory);
    if (!portName) return kExitError;
    // Comes before the board is built and the port opened: from then on a signal only sets a flag,
    // the command returns, and CliBoard's destructor can run the closing order.
    tool::InstallStop();
    CliBoard board(programDirectory);
    BoardSession& session = board.session;
    // Sent off before the common OpenPort() below because Upload() opens the port itself, after
    // its check has passed.
    if (a.command == "upload") return Upload(a, board, *portName);
    if (!tool::OpenPort(session, board.view, *portName)) return kExitError;
    if (a.command == "exec") return Exec(a, session);
    if (a.command == "status") {
        // Said on standard error, so the states on standard output stay clean for a program that
        // reads them.
        if (*portName == kVirtualPortName)
            std::cerr << "quorvel-cli: VIRTUAL is a virtual board of this command's own, not the one in the "
                         "program's window\n";
        return Status(a, session);
    }
    return RunControl(a, session);
}

} // namespace

int main(int argc, char** argv) {
    // Leaves out argv[0], the program's own name, so args[0] is the first word the user typed.
    const std::vector<std::string> args(argv + 1, argv + argc);
    int code = kExitError;
    try {
        // The board lives inside Run(), so the port is closed before the output is tested below;
        // an exception unwinds through CliBoard's destructor too before it is caught here.
        code = Run(args);
    } catch (const std::exception& e) {
        std::cerr << "quorvel-cli: " << e.what() << "\n";
        return kExitError;
    }
    std::string error;
    // Overrides whatever Run() returned, including its failure codes: if the answer did not reach
    // its output, the result is 2.
    if (!tool::OutputWritten(error)) {
        std::cerr << "quorvel-cli: " << error << "\n";
        return kExitError;
    }
    return code;
}

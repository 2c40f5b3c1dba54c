// The page's board: one BoardSession, as the window and quorvel-cli drive it, on the page's own line
// (its virtual board, or a serial port the browser granted), in the same module as the language's
// bindings. The page calls it through plain exported functions, which carry numbers and memory for
// the monitor's and the record's many small reads.
//
// Every call returns at once. An operation that waits (opening a port, the upload, a console command)
// is the session's state machine, advanced by the browser's timers and the line; its end comes back
// through Module.sessionDone with the number the page gave it. One runs at a time (quorvel_busy): the
// page drops a key or click that would start a second, as the window drops F5, F8 and the console's
// Enter meanwhile. The upload sends the page's checked program from where the language's bindings keep
// it: nothing of it goes through JavaScript.
#include <emscripten/bind.h>
#include <emscripten/emscripten.h>
#include <emscripten/val.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "board/step_description.h"
#include "board/virtual_board.h"
#include "link/board_session.h"
#include "link/console_command.h"
#include "link/program_run.h"
#include "platform/cp1251.h"
#include "platform/event_loop_web.h"
#include "platform/line.h"
#include "protocol/status_recorder.h"
#include "protocol/status_signals.h"
#include "session_record.h"
#include "web_program.h"

namespace quorvel::web {
namespace {

// The page's view of the session: each call goes to the handler the page set on the module.
EM_JS(void, quorvel_view_call, (const char* what, const char* text, int number), {
    const view = Module.boardView;
    if (view && view[UTF8ToString(what)]) view[UTF8ToString(what)](UTF8ToString(text), number);
});

class PageView final : public LinkView {
  public:
    void ShowPortState(const std::string& portName, PortState state) override {
        quorvel_view_call("portState", portName.c_str(), static_cast<int>(state));
    }
    void ErrorBeep() override { quorvel_view_call("beep", "", 0); }
    void ShowMessageBox(const std::string& text) override {
        quorvel_view_call("messageBox", text.c_str(), 0);
    }
    void ShowEepromError() override { quorvel_view_call("eepromError", "", 0); }
    void PortReopened() override { quorvel_view_call("portReopened", "", 0); }
};

// An operation's end, for the page's promise numbered id.
EM_JS(void, quorvel_operation_done, (int id, const char* text), {
    if (Module.sessionDone) Module.sessionDone(id, UTF8ToString(text));
});

// The page's own board keeps its EEPROM in memory: a page has no folder of its own.
struct PageBoard {
    explicit PageBoard(const CheckedProgram& program) : session(view, program, {}), run(session) {
        session.AttachBoard(virtualBoard);
    }
    PageView view;
    VirtualBoard virtualBoard;
    BoardSession session;
    ProgramRun run;
};

// The run's steps as the page shows them: each call goes to the handler the page set on the module
// for the run under way (Module.runView).
EM_JS(void, quorvel_run_call, (const char* what, const char* text, int number, int line), {
    const view = Module.runView;
    if (view && view[UTF8ToString(what)]) view[UTF8ToString(what)](UTF8ToString(text), number, line);
});

// The editor's text as it stands now (UTF-8): the page's run view hands it back through
// quorvel_run_text_is, which keeps it here.
EM_JS(void, quorvel_run_ask_text, (), {
    const view = Module.runView;
    Module.ccall("quorvel_run_text_is", null, ["string"], [view && view.text ? view.text() : ""]);
});

std::string runText;

std::string RunText() {
    runText.clear();
    quorvel_run_ask_text();
    return std::exchange(runText, {});
}

// An upload's end as the page's F8 reads it: "noLink", or the memo lines and "loaded" or "failed".
std::string UploadAnswer(const std::string& memo, UploadOutcome outcome) {
    if (outcome == UploadOutcome::NoLink) return "noLink";
    return memo + (outcome == UploadOutcome::Loaded ? "loaded" : "failed");
}

const char* RunOutcomeName(RunOutcome outcome) {
    switch (outcome) {
    case RunOutcome::Started:
        return "started";
    case RunOutcome::CheckFailed:
        return "checkFailed";
    case RunOutcome::NotChecked:
        return "notChecked";
    case RunOutcome::NoLink:
        return "noLink";
    case RunOutcome::UploadFailed:
        return "uploadFailed";
    case RunOutcome::StartFailed:
        return "startFailed";
    case RunOutcome::Cut:
        break;
    }
    return "cut";
}

// The start's words go to the page with the rest of the core's texts, then the run's end.
void RunEnded(int id, RunOutcome outcome) {
    if (outcome == RunOutcome::Started || outcome == RunOutcome::StartFailed) {
        const bool started = outcome == RunOutcome::Started;
        quorvel_run_call("startEnded", std::string(started ? kRunStartedText : kRunStartFailedText).c_str(),
                         started ? 1 : 0, 0);
    }
    quorvel_operation_done(id, RunOutcomeName(outcome));
}

// The image an upload sends when the page made no program (its tests' pages always do).
CheckedProgram noProgram;
std::unique_ptr<PageBoard> board;
std::string answer; // texts going back, valid until the next call that returns one

// A click on the button already down sends nothing.
void RunControl(RunControlButton pressed) {
    if (pressed == board->session.RunControlDown()) return;
    board->session.RunControl(pressed);
}

// The monitor's fields, in the order the page reads them.
enum MonitorField {
    kPort1,
    kStep = kPort1 + 7,
    kKeys,
    kRelays,
    kButtons,
    kA,
    kB,
    kRunState,
    kRefresh,
    kLinkUp,
    kIoCount,
    kPortOpen,
    kDown,
    kVirtualBoard, // the page's own board answers
    kMonitorFields
};
std::array<std::int32_t, kMonitorFields> monitor{};
std::array<std::uint8_t, BoardStatus::kSize> boardStatus{};

// Where the page finds each of the monitor's fields (quorvel_monitor), and the size of the page's own
// board's status block (quorvel_virtual_board_status): the page reads them by these, not by numbers
// of its own.
emscripten::val MonitorLayout() {
    emscripten::val fields                             = emscripten::val::object();
    const std::pair<const char*, MonitorField> named[] = {
        {"port1", kPort1},
        {"step", kStep},
        {"keys", kKeys},
        {"relays", kRelays},
        {"buttons", kButtons},
        {"a", kA},
        {"b", kB},
        {"runState", kRunState},
        {"refresh", kRefresh},
        {"linkUp", kLinkUp},
        {"ioCount", kIoCount},
        {"portOpen", kPortOpen},
        {"down", kDown},
        {"virtualBoard", kVirtualBoard},
    };
    for (const auto& [name, field] : named) fields.set(name, static_cast<int>(field));
    emscripten::val layout = emscripten::val::object();
    layout.set("fields", fields);
    layout.set("count", static_cast<int>(kMonitorFields));
    layout.set("boardStatusSize", static_cast<int>(BoardStatus::kSize));
    return layout;
}

EM_JS(void, quorvel_serial_write, (const std::uint8_t* data, int length), {
    if (Module.serialWrite) Module.serialWrite(HEAPU8.slice(data, data + length));
});

} // namespace
} // namespace quorvel::web

namespace quorvel::web {
const StatusRecorder& SessionRecord() {
    return board->session.Record();
}
} // namespace quorvel::web

using namespace quorvel;
using quorvel::web::board;

extern "C" {

EMSCRIPTEN_KEEPALIVE void quorvel_start() {
    if (board) return;
    InstallBrowserEventLoop();
    const web::WebProgram* program = web::WebProgram::Page();
    board = std::make_unique<web::PageBoard>(program ? program->Checked() : web::noProgram);
}

// An operation that waits runs: the page starts no second.
EMSCRIPTEN_KEEPALIVE int quorvel_busy() {
    return board->session.Busy() ? 1 : 0;
}

// Opens (or reopens) the port: "VIRTUAL" or "webserial"; its end comes as operation id. The page opens a
// port as it starts and when the user picks a board; either way, as the window does at its start, the
// first request on the line sends whatever program that board runs back to its initial state.
EMSCRIPTEN_KEEPALIVE void quorvel_open_port(const char* name, int id) {
    board->session.OpenPort(
        name, [id](bool) { web::quorvel_operation_done(id, ""); }, BoardSession::FirstRequest::Back);
}

// The status block as the monitor shows it and the link's state: MonitorField's fields.
EMSCRIPTEN_KEEPALIVE const std::int32_t* quorvel_monitor() {
    const ExchangeScheduler& link = board->session.Link();
    const BoardStatus& status     = link.Status();
    auto& m                       = web::monitor;
    for (int i = 0; i < 7; ++i) m[web::kPort1 + i] = status.Port(i + 1);
    m[web::kStep]         = status.Step();
    m[web::kKeys]         = status.bytes[BoardStatus::kKeys];
    m[web::kRelays]       = status.bytes[BoardStatus::kRelays];
    m[web::kButtons]      = status.bytes[BoardStatus::kButtons];
    m[web::kA]            = status.bytes[BoardStatus::kVarA];
    m[web::kB]            = status.bytes[BoardStatus::kVarB];
    m[web::kRunState]     = status.bytes[BoardStatus::kRunState];
    m[web::kRefresh]      = status.RefreshGate();
    m[web::kLinkUp]       = link.LinkUp();
    m[web::kIoCount]      = link.IoCount();
    m[web::kPortOpen]     = board->session.PortOpen();
    m[web::kDown]         = static_cast<int>(board->session.RunControlDown());
    m[web::kVirtualBoard] = board->session.OnVirtualBoard();
    return m.data();
}

// The page's virtual board's status block (24 bytes), for its panel.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* quorvel_virtual_board_status() {
    web::boardStatus = StatusOf(board->virtualBoard.emulator.State()).bytes;
    return web::boardStatus.data();
}

// The name of the note the page's board sounds ("До", "Соль+"); empty while it is silent.
EMSCRIPTEN_KEEPALIVE const char* quorvel_virtual_board_note() {
    web::answer.clear();
    web::answer = NoteName(StatusOf(board->virtualBoard.emulator.State()).bytes[BoardStatus::kSound]);
    return web::answer.c_str();
}

// The pitch the page's board sounds now, in Hz; 0 while it is silent.
EMSCRIPTEN_KEEPALIVE double quorvel_virtual_board_note_hz() {
    return NoteFrequency(board->virtualBoard.emulator.State().sound);
}

EMSCRIPTEN_KEEPALIVE void quorvel_run_control(int button) {
    web::RunControl(static_cast<RunControlButton>(button));
}

EMSCRIPTEN_KEEPALIVE void quorvel_press_board_button(int number, int pressed) {
    board->virtualBoard.emulator.SetButton(number, pressed);
}

// The upload of the page's checked program: its end comes as operation id with "noLink", or the memo
// lines and then "loaded" or "failed" on the last line. A running program is sent back to its initial
// state first.
EMSCRIPTEN_KEEPALIVE void quorvel_upload(int id) {
    auto memo = std::make_shared<std::string>();
    board->session.Upload({.started  = {},
                           .memoLine = [memo](std::string_view line) { memo->append(line).append("\n"); },
                           .done =
                               [memo, id](UploadOutcome outcome) {
                                   web::quorvel_operation_done(id, web::UploadAnswer(*memo, outcome).c_str());
                               }});
}

// The run key: the page's program checked, uploaded and started (program_run.h). Each step is told to
// Module.runView as it goes ("checkStarted"; "checked" with the message, passed and its line;
// "notChecked"; "uploadStarted"; "uploaded" with the upload's answer as quorvel_upload gives it;
// "starting"; "startEnded" with the start's message and whether it started), the text read from its
// text(); the end comes as operation id with the outcome's name
// ("started", "checkFailed", "notChecked", "noLink", "uploadFailed", "startFailed"). Without a
// program, or while another operation runs, it ends at once as "dropped".
EMSCRIPTEN_KEEPALIVE void quorvel_run_program(int id) {
    web::WebProgram* program = web::WebProgram::Editable();
    if (!program || board->run.Active() || board->session.Busy())
        return web::quorvel_operation_done(id, "dropped");
    auto memo = std::make_shared<std::string>();
    board->run.Start(
        program->Document(),
        {.checkStarted = [] { web::quorvel_run_call("checkStarted", "", 0, 0); },
         .text         = [] { return web::RunText(); },
         .checked =
             [](const CheckMessage& message, const std::string&) {
                 web::quorvel_run_call("checked", message.text.c_str(), message.passed ? 1 : 0,
                                       static_cast<int>(message.line));
             },
         .notChecked = [] { web::quorvel_run_call("notChecked", "", 0, 0); },
         .upload     = {.started  = [] { web::quorvel_run_call("uploadStarted", "", 0, 0); },
                        .memoLine = [memo](std::string_view line) { memo->append(line).append("\n"); },
                        .done =
                            [memo](UploadOutcome outcome) {
                            web::quorvel_run_call("uploaded", web::UploadAnswer(*memo, outcome).c_str(), 0,
                                                      0);
                        }},
         .starting   = [] { web::quorvel_run_call("starting", "", 0, 0); },
         .done       = [id](RunOutcome outcome) { web::RunEnded(id, outcome); }});
}

EMSCRIPTEN_KEEPALIVE void quorvel_run_text_is(const char* text) {
    web::runText = text;
}

// One console line ('>' and the command): its end comes as operation id with the line to add ("" none),
// or "\f" to clear.
EMSCRIPTEN_KEEPALIVE void quorvel_console_line(const char* text, int id) {
    const Cp1251Encoding line = Utf8ToCp1251(text);
    board->session.RunConsoleLine(
        line.bytes, line.invalid.has_value(), {}, [id](const ConsoleOutcome& outcome) {
            web::quorvel_operation_done(id,
                                        outcome.action == ConsoleAction::Clear ? "\f" : outcome.text.c_str());
        });
}

// Step by step, on the page's own board only: a real board's firmware has no step, and these never
// reach the line. After a step, or a run that stopped before a mark, run control shows Стоп down, so
// that Старт goes on from there.
EMSCRIPTEN_KEEPALIVE int quorvel_can_step() {
    return board->session.CanStep() ? 1 : 0;
}

// Runs the next line; returns what it did in words, after lineText (the line's own text, UTF-8);
// "" when the board cannot step.
EMSCRIPTEN_KEEPALIVE const char* quorvel_step_line(const char* lineText) {
    web::answer.clear();
    const std::optional<LineStep> line = board->session.StepLine();
    if (!line) return web::answer.c_str();
    web::answer = DescribeLineStep(lineText, *line);
    return web::answer.c_str();
}

// Where the page writes the marked words (first words of the marked lines) before
// quorvel_set_breakpoints.
EMSCRIPTEN_KEEPALIVE std::uint16_t* quorvel_breakpoint_words() {
    static std::array<std::uint16_t, kImageCapacity> words{};
    return words.data();
}

EMSCRIPTEN_KEEPALIVE void quorvel_set_breakpoints(int count) {
    const std::uint16_t* words = quorvel_breakpoint_words();
    board->session.SetBreakpoints(
        std::vector<std::uint16_t>(words, words + std::clamp<int>(count, 0, kImageCapacity)));
}

EMSCRIPTEN_KEEPALIVE void quorvel_set_run_to(int word) {
    board->session.SetRunTo(static_cast<std::uint16_t>(word));
}

EMSCRIPTEN_KEEPALIVE void quorvel_set_pace(int lineMs) {
    board->session.SetPace(lineMs);
}

EMSCRIPTEN_KEEPALIVE int quorvel_take_stop_before() {
    return board->session.TakeStopBefore() ? 1 : 0;
}

// A serial port the browser granted: what the line sends goes to Module.serialWrite; what the port
// reads comes back through quorvel_serial_received from the buffer quorvel_serial_buffer gives.
EMSCRIPTEN_KEEPALIVE void quorvel_attach_serial_line() {
    AttachLine("webserial", [](std::span<const std::uint8_t> bytes) {
        web::quorvel_serial_write(bytes.data(), static_cast<int>(bytes.size()));
    });
}

EMSCRIPTEN_KEEPALIVE std::uint8_t* quorvel_serial_buffer() {
    static std::array<std::uint8_t, 4096> buffer{};
    return buffer.data();
}

EMSCRIPTEN_KEEPALIVE void quorvel_serial_received(int length) {
    LineReceived("webserial", std::span(quorvel_serial_buffer(), static_cast<std::size_t>(length)));
}

EMSCRIPTEN_KEEPALIVE void quorvel_serial_gone() {
    LineHungUp("webserial");
}

// The granted port did not open (configuring: it opened but refused its line settings): the next opening
// of "webserial" fails and says why, as a device that does not open does on the desktop.
EMSCRIPTEN_KEEPALIVE void quorvel_serial_failed(const char* reason, int configuring) {
    LineFailed("webserial", reason, configuring != 0);
}

// The record of the board's state over time (the timeline's), as the desktop keeps it: the timeline's
// model reads it in the core (timeline_bindings.cpp); the page asks only these, for the line above the
// picture and the CSV. Times are milliseconds of the record's clock, the steady clock.
EMSCRIPTEN_KEEPALIVE double quorvel_record_now() {
    return static_cast<double>(SteadyNowMs());
}

// The page's own board records its changes at its machine's time; the note is known only then.
EMSCRIPTEN_KEEPALIVE int quorvel_record_exact_feed() {
    return board->session.Record().ExactFeed();
}

EMSCRIPTEN_KEEPALIVE double quorvel_record_size() {
    return static_cast<double>(board->session.Record().Size());
}

EMSCRIPTEN_KEEPALIVE double quorvel_record_first() {
    return static_cast<double>(board->session.Record().FirstMs());
}

// The whole record as the desktop's CSV (the same columns as `quorvel-cli status --json` names).
EMSCRIPTEN_KEEPALIVE const char* quorvel_record_csv() {
    const StatusRecorder& record = board->session.Record();
    std::ostringstream out;
    WriteCsv(out, record.All(), record.OriginMs());
    web::answer = out.str();
    return web::answer.c_str();
}

} // extern "C"

EMSCRIPTEN_BINDINGS(quorvel_session) {
    emscripten::function("monitorLayout", &quorvel::web::MonitorLayout);
}

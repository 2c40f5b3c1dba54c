// The page's board: one BoardSession, as the window and quorvel-cli drive it, on the page's own line
// (its virtual board, or a serial port the browser granted). Calls that wait (opening a port, the
// upload, a console command) are exported as plain functions the page calls as asynchronous calls:
// their waits give the page back to the browser. One runs at a time; the page refuses a second, as
// the window drops F5, F8 and the console's Enter during its waits. The rest are bindings that return
// at once.
#include <emscripten/bind.h>
#include <emscripten/emscripten.h>
#include <emscripten/val.h>

#include <memory>
#include <string>

#include "link/board_session.h"
#include "link/console_command.h"
#include "link/upload_steps.h"
#include "platform/cp1251.h"
#include "platform/event_loop_web.h"
#include "platform/main_thread.h"
#include "platform/web_line.h"
#include "web_program.h"

namespace quorvel::web {
namespace {

using emscripten::val;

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
    bool MayRetryPort() const override { return !waiting; }
    void PortReopened() override { quorvel_view_call("portReopened", "", 0); }

    bool waiting = false; // a call that waits runs
};

struct PageBoard {
    explicit PageBoard(WebProgram& p) : program(p), session(view, p.Program(), {}) {}
    WebProgram& program;
    PageView view;
    BoardSession session;
    RunControlButton down = RunControlButton::Back; // the run-control button shown pressed
};

std::unique_ptr<PageBoard> board;

// Marks a waiting call for its whole length, so a lost port's retry does not start a second wait.
class Waiting {
  public:
    Waiting() { board->view.waiting = true; }
    ~Waiting() { board->view.waiting = false; }
    Waiting(const Waiting&)            = delete;
    Waiting& operator=(const Waiting&) = delete;
};

void Attach(WebProgram& program) {
    if (board) return;
    InstallBrowserEventLoop();
    board = std::make_unique<PageBoard>(program);
}

// The status block as the monitor panel shows it, and the link's state.
val Monitor() {
    val m = val::object();
    if (!board) return m;
    const ExchangeScheduler& link = board->session.Link();
    const BoardStatus& status     = link.Status();
    val ports                     = val::array();
    for (int i = 1; i <= 7; ++i) ports.call<void>("push", static_cast<int>(status.Port(i)));
    m.set("ports", ports);
    m.set("step", static_cast<int>(status.Step()));
    m.set("keys", static_cast<int>(status.bytes[BoardStatus::kKeys]));
    m.set("relays", static_cast<int>(status.bytes[BoardStatus::kRelays]));
    m.set("buttons", static_cast<int>(status.bytes[BoardStatus::kButtons]));
    m.set("a", static_cast<int>(status.bytes[BoardStatus::kVarA]));
    m.set("b", static_cast<int>(status.bytes[BoardStatus::kVarB]));
    m.set("runState", static_cast<int>(status.bytes[BoardStatus::kRunState]));
    m.set("refresh", status.RefreshGate());
    m.set("linkUp", link.LinkUp());
    m.set("ioCount", static_cast<double>(link.IoCount()));
    m.set("portOpen", board->session.PortOpen());
    m.set("down", static_cast<int>(board->down));
    return m;
}

// A click on the button already down sends nothing.
void RunControl(int button) {
    if (!board) return;
    const auto pressed = static_cast<RunControlButton>(button);
    if (pressed == board->down) return;
    board->down = pressed;
    board->session.RunControl(pressed);
}

// The page's virtual board: its buttons кн_1…кн_4, and its status block for the board's panel.
void PressBoardButton(int number, bool pressed) {
    if (board && board->session.Board()) board->session.Board()->emulator.SetButton(number, pressed);
}

val VirtualBoardStatus() {
    val bytes = val::array();
    if (!board || !board->session.Board()) return bytes;
    const BoardStatus status = StatusOf(board->session.Board()->emulator.State());
    for (const std::uint8_t b : status.bytes) bytes.call<void>("push", static_cast<int>(b));
    return bytes;
}

// A serial port the browser granted: the page writes what the line sends; its bytes come back here.
EM_JS(void, quorvel_serial_write, (const std::uint8_t* data, int length), {
    if (Module.serialWrite) Module.serialWrite(HEAPU8.slice(data, data + length));
});

void AttachSerialLine() {
    AttachLine("webserial", [](std::span<const std::uint8_t> bytes) {
        quorvel_serial_write(bytes.data(), static_cast<int>(bytes.size()));
    });
}

void SerialReceived(const val& data) {
    const std::vector<std::uint8_t> bytes = emscripten::convertJSArrayToNumberVector<std::uint8_t>(data);
    LineReceived("webserial", bytes);
}

void SerialGone() {
    LineHungUp("webserial");
}

EMSCRIPTEN_BINDINGS(quorvel_session) {
    emscripten::function("attachBoard", &Attach);
    emscripten::function("monitor", &Monitor);
    emscripten::function("runControl", &RunControl);
    emscripten::function("pressBoardButton", &PressBoardButton);
    emscripten::function("virtualBoardStatus", &VirtualBoardStatus);
    emscripten::function("attachSerialLine", &AttachSerialLine);
    emscripten::function("serialReceived", &SerialReceived);
    emscripten::function("serialGone", &SerialGone);
}

// Console and upload texts go back through this buffer (UTF-8), valid until the next call.
std::string answer;

} // namespace
} // namespace quorvel::web

using namespace quorvel;
using quorvel::web::board;

extern "C" {

// Opens (or reopens) the port: "VIRTUAL" or "webserial". Waits.
EMSCRIPTEN_KEEPALIVE void quorvel_open_port(const char* name) {
    if (!board) return;
    const web::Waiting waiting;
    board->session.OpenPort(name);
}

// One console line ('>' and the command): the lines to add, '\n' between them; "\f" alone clears.
EMSCRIPTEN_KEEPALIVE const char* quorvel_console_line(const char* text) {
    web::answer.clear();
    if (!board) return web::answer.c_str();
    const web::Waiting waiting;
    const Cp1251Encoding line = Utf8ToCp1251(text);
    const ConsoleStep step    = ReadConsoleLine(line.bytes, line.invalid.has_value());
    ExchangeScheduler& link   = board->session.Link();
    switch (step.action) {
    case ConsoleAction::Clear:
        web::answer = "\f";
        return web::answer.c_str();
    case ConsoleAction::Error:
        web::answer = step.errorLine;
        break;
    case ConsoleAction::Send: {
        const Outcome outcome = link.Transact(step.request, step.waits, step.word);
        web::answer           = std::string(kConsoleRunningText) +
                      std::string(ConsoleResultText(JudgeConsoleOutcome(step.request, outcome)));
        break;
    }
    case ConsoleAction::Nothing:
        break;
    }
    link.ResumePolling();
    return web::answer.c_str();
}

// The upload of the checked program: "notChecked", "noLink", or the memo lines and then "loaded" or
// "failed" on the last line. A running program is sent back to its initial state first.
EMSCRIPTEN_KEEPALIVE const char* quorvel_upload(const char* text) {
    web::answer.clear();
    if (!board) return web::answer.c_str();
    const web::Waiting waiting;
    ProgramDocument& document = board->program.Document();
    const auto backThenLink   = [] {
        if (board->down == RunControlButton::Play) {
            web::RunControl(static_cast<int>(RunControlButton::Back));
            ProcessMessages();
            SleepMs(50);
        }
        return board->session.Link().LinkUp();
    };
    switch (document.CheckUpload(text, backThenLink)) {
    case UploadCheck::Ready:
        break;
    case UploadCheck::NotChecked:
        return (web::answer = "notChecked").c_str();
    case UploadCheck::NoLink:
        return (web::answer = "noLink").c_str();
    }
    const UploadResult result = RunUpload(
        board->session.Link(), [](std::string_view line) { web::answer.append(line).append("\n"); });
    const bool loaded = result == UploadResult::Loaded;
    document.UploadEnded(loaded, text);
    web::answer += loaded ? "loaded" : "failed";
    return web::answer.c_str();
}

} // extern "C"

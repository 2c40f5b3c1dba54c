// The board served inside a web page: its line is the page's line "virtual-board" (web_line.h) instead
// of a pseudo-terminal, and the main loop's timers run it instead of a thread. A page has one virtual
// board, so what serving it needs beyond the server's own fields lives here.
// The class's fields are the desktop's; this build uses only some of them.
#pragma clang diagnostic ignored "-Wunused-private-field"

#include <memory>

#include "board/server.h"
#include "platform/event_loop.h"
#include "platform/web_line.h"

namespace quorvel {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kLineName = "virtual-board";
// The words of a running program are run in batches this long: a browser's timers are no finer.
constexpr int kRunBatchMs = 10;

struct PageBoard {
    std::unique_ptr<LoopTimer> run;
};

PageBoard& Served() {
    static PageBoard board;
    return board;
}

std::int64_t MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

} // namespace

std::unique_ptr<BoardServer> BoardServer::Start(BoardEmulator& emulator, FrameTrace& trace) {
    return std::unique_ptr<BoardServer>(new BoardServer(emulator, trace, -1, -1, kLineName));
}

BoardServer::BoardServer(BoardEmulator& emulator, FrameTrace& trace, int master, int terminal,
                         std::string path)
    : emulator_(emulator), trace_(trace), master_(master), terminal_(terminal), stopFd_(-1),
      devicePath_(std::move(path)), start_(Clock::now()) {
    emulator_.SetClock([start = start_] { return MsSince(start); });
    // The timer runs only while a program does: an idle board costs the page nothing between polls.
    Served().run = std::make_unique<LoopTimer>(kRunBatchMs, [this] {
        const std::int64_t now = MsSince(start_);
        emulator_.Advance(now);
        if (emulator_.MsUntilNextWord(now) < 0) Served().run->Stop();
    });
    // The answers reach the port a moment later, as from a line, not inside the port's own write.
    AttachLine(devicePath_, [this](std::span<const std::uint8_t> bytes) {
        const std::int64_t now = MsSince(start_);
        emulator_.Advance(now);
        for (BoardEmulator::Exchange& exchange : emulator_.Receive(bytes.data(), bytes.size())) {
            trace_.Add(true, exchange.request);
            if (exchange.reply.empty()) continue;
            trace_.Add(false, exchange.reply);
            MainEventLoop().Post(
                [path = devicePath_, reply = std::move(exchange.reply)] { LineReceived(path, reply); });
        }
        // A request may have started the program.
        if (!Served().run->Active() && emulator_.MsUntilNextWord(now) >= 0) Served().run->Start();
    });
}

BoardServer::~BoardServer() {
    Stop();
}

void BoardServer::Stop() {
    if (stopped_.exchange(true)) return;
    Served().run.reset();
    LineHungUp(devicePath_);
    emulator_.SetClock({});
}

} // namespace quorvel

// The board served inside a web page: on the page's line "virtual-board" by the main loop's timers
// (line_server.h) instead of on a pseudo-terminal by a thread. A page has one virtual board, so what
// serving it needs beyond the server's own fields lives here.
// The class's fields are the desktop's; this build uses only some of them.
#pragma clang diagnostic ignored "-Wunused-private-field"

#include <memory>

#include "board/line_server.h"
#include "board/server.h"

namespace quorvel {
namespace {

constexpr const char* kLineName = "virtual-board";

std::unique_ptr<LineBoardServer>& Served() {
    static std::unique_ptr<LineBoardServer> server;
    return server;
}

} // namespace

std::unique_ptr<BoardServer> BoardServer::Start(BoardEmulator& emulator, FrameTrace& trace) {
    return std::unique_ptr<BoardServer>(new BoardServer(emulator, trace, -1, -1, kLineName));
}

BoardServer::BoardServer(BoardEmulator& emulator, FrameTrace& trace, int master, int terminal,
                         std::string path)
    : emulator_(emulator), trace_(trace), master_(master), terminal_(terminal), stopFd_(-1),
      devicePath_(std::move(path)) {
    Served() = std::make_unique<LineBoardServer>(emulator_, trace_, devicePath_);
    // The board's clock is the loop's, which in a page is the steady clock.
    start_ = std::chrono::steady_clock::time_point(std::chrono::milliseconds(Served()->ClockOriginMs()));
}

BoardServer::~BoardServer() {
    Stop();
}

void BoardServer::Stop() {
    if (stopped_.exchange(true)) return;
    Served().reset();
}

} // namespace quorvel

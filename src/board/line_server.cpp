#include "board/line_server.h"

#include <utility>

#include "platform/line.h"

namespace quorvel {
namespace {

// The words of a running program are run in batches this long: a browser's timers are no finer.
constexpr int kRunBatchMs = 10;
constexpr int kSplitGapMs = 30; // between the two halves of a split reply, as on the pseudo-terminal
const std::vector<std::uint8_t> kNoise{0x00, 0x77, 0x13, 0x55, 0xFF, 0x77, 0x01, 0x0A};

} // namespace

LineBoardServer::LineBoardServer(BoardEmulator& emulator, FrameTrace& trace, std::string lineName)
    : emulator_(emulator), trace_(trace), lineName_(std::move(lineName)), originMs_(MainEventLoop().NowMs()),
      run_(kRunBatchMs, [this] {
          const std::int64_t now = Now();
          emulator_.Advance(now);
          if (emulator_.MsUntilNextWord(now) < 0) run_.Stop();
      }) {
    emulator_.SetClock([this] { return Now(); });
    AttachLine(lineName_, [this](std::span<const std::uint8_t> bytes) { Received(bytes); });
}

LineBoardServer::~LineBoardServer() {
    run_.Stop();
    LineHungUp(lineName_);
    emulator_.SetClock({}); // nobody runs the board now
}

std::int64_t LineBoardServer::Now() const {
    return MainEventLoop().NowMs() - originMs_;
}

void LineBoardServer::Received(std::span<const std::uint8_t> bytes) {
    const std::int64_t now = Now();
    emulator_.Advance(now);
    for (BoardEmulator::Exchange& exchange : emulator_.Receive(bytes.data(), bytes.size())) {
        trace_.AddAt(now, true, exchange.request);
        if (!exchange.reply.empty()) Send(std::move(exchange.reply));
    }
    // A request may have started the program.
    if (!run_.Active() && emulator_.MsUntilNextWord(now) >= 0) run_.Start();
}

void LineBoardServer::Send(std::vector<std::uint8_t> reply) {
    const BoardFaults faults = emulator_.Faults();
    if (faults.noise) SendAfter(faults.delayMs, kNoise, {});
    if (faults.split && reply.size() > 1) {
        // Traced whole when its first half goes, as on the pseudo-terminal.
        const auto half = reply.begin() + static_cast<std::ptrdiff_t>(reply.size() / 2);
        std::vector<std::uint8_t> first(reply.begin(), half), second(half, reply.end());
        SendAfter(faults.delayMs, std::move(first), std::move(reply));
        SendAfter(faults.delayMs + kSplitGapMs, std::move(second), {});
        return;
    }
    std::vector<std::uint8_t> traced = reply;
    SendAfter(faults.delayMs, std::move(reply), std::move(traced));
}

// Even with no delay the reply arrives from the loop, as from a line: never inside the port's write.
void LineBoardServer::SendAfter(int delayMs, std::vector<std::uint8_t> bytes,
                                std::vector<std::uint8_t> traced) {
    MainEventLoop().RunAfter(delayMs, [this, guard = std::weak_ptr<char>(alive_), bytes = std::move(bytes),
                                       traced = std::move(traced)] {
        if (guard.expired()) return;
        if (!traced.empty()) trace_.AddAt(Now(), false, traced);
        LineReceived(lineName_, bytes);
    });
}

} // namespace quorvel

#include "board/server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>

#include "platform/priority.h"

namespace quorvel {
namespace {

using Clock = std::chrono::steady_clock;

// Words due one after another are served in batches: those due within this time run together (the
// pace stays one word per millisecond on average), so a loop without a pause does not keep a core
// busy. A pause is waited out exactly, so what follows it happens on time.
constexpr std::int64_t kRunBatchMs      = 10;
constexpr std::int64_t kDenseMs         = 1;
constexpr int kDenseWakesBeforeBatching = 8; // a few words after a pause run on time
constexpr std::int64_t kIdleWakeMs      = 1000;
constexpr int kSplitGapMs               = 30; // between the two halves of a split reply
// Replies waiting for their time (--delay) or for a peer that reads slowly. A board has no more room
// than this either: beyond it, replies are dropped, so a flood cannot make the queue grow.
constexpr std::size_t kMaxOutgoing = 256;
// A reply the peer does not take within this many 10 ms waits is dropped.
constexpr int kMaxWriteStalls = 100;
const std::vector<std::uint8_t> kNoise{0x00, 0x77, 0x13, 0x55, 0xFF, 0x77, 0x01, 0x0A};

} // namespace

std::unique_ptr<BoardServer> BoardServer::Start(BoardEmulator& emulator, FrameTrace& trace) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) return nullptr;
    char name[128];
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0) {
        ::close(master);
        return nullptr;
    }
    const int terminal = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0) {
        ::close(master);
        return nullptr;
    }
    termios raw{};
    ::tcgetattr(terminal, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(terminal, TCSANOW, &raw);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    return std::unique_ptr<BoardServer>(new BoardServer(emulator, trace, master, terminal, name));
}

BoardServer::BoardServer(BoardEmulator& emulator, FrameTrace& trace, int master, int terminal,
                         std::string path)
    : emulator_(emulator), trace_(trace), master_(master), terminal_(terminal),
      stopFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), devicePath_(std::move(path)), start_(Clock::now()),
      thread_([this] { Run(); }) {
    // A button pressed from another thread is timed by this board's clock.
    emulator_.SetClock([start = start_] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    });
}

BoardServer::~BoardServer() {
    Stop();
}

void BoardServer::Stop() {
    if (stopped_.exchange(true)) return;
    const std::uint64_t one          = 1;
    [[maybe_unused]] const ssize_t n = ::write(stopFd_, &one, sizeof one);
    if (thread_.joinable()) thread_.join();
    emulator_.SetClock({}); // nobody runs the board now
    ::close(terminal_);
    ::close(master_);
    ::close(stopFd_);
}

void BoardServer::Queue(std::vector<std::uint8_t> reply) {
    if (outgoing_.size() + 3 > kMaxOutgoing) return; // room for noise and both halves of a split
    const BoardFaults faults    = emulator_.Faults();
    const Clock::time_point due = Clock::now() + std::chrono::milliseconds(faults.delayMs);
    if (faults.noise) outgoing_.push_back({due, kNoise, true});
    if (faults.split && reply.size() > 1) {
        const auto half = reply.begin() + static_cast<std::ptrdiff_t>(reply.size() / 2);
        std::vector<std::uint8_t> second(half, reply.end());
        reply.erase(half, reply.end());
        trace_.Add(false, [&] {
            std::vector<std::uint8_t> whole = reply;
            whole.insert(whole.end(), second.begin(), second.end());
            return whole;
        }());
        outgoing_.push_back({due, std::move(reply), true});
        outgoing_.push_back({due + std::chrono::milliseconds(kSplitGapMs), std::move(second), true});
        return;
    }
    outgoing_.push_back({due, std::move(reply), false});
}

void BoardServer::WriteAll(const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    int stalls       = 0;
    while (done < bytes.size() && stalls < kMaxWriteStalls && !stopped_.load()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return;
        ++stalls;
        // The stop wakes this wait too: a peer that never reads must not hold the board up.
        pollfd p[2] = {{master_, POLLOUT, 0}, {stopFd_, POLLIN, 0}};
        ::poll(p, 2, 10);
    }
}

void BoardServer::Run() {
    NameCurrentThread("virtual-board");
    std::array<std::uint8_t, 4096> buffer{};
    while (!stopped_.load()) {
        auto now         = Clock::now();
        const auto nowMs = [&] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(now - start_).count();
        };
        std::int64_t wake = kIdleWakeMs;
        if (const std::int64_t next = emulator_.MsUntilNextWord(nowMs()); next >= 0) {
            denseWakes_ = next > kDenseMs ? 0 : denseWakes_ + 1;
            wake        = denseWakes_ > kDenseWakesBeforeBatching ? kRunBatchMs : next;
        }
        if (!outgoing_.empty())
            wake = std::min<std::int64_t>(
                wake, std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                    outgoing_.front().due - now)
                                                        .count() +
                                                    1));
        pollfd fds[2] = {{master_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        ::poll(fds, 2, static_cast<int>(wake));
        if (fds[1].revents & POLLIN) break;

        now = Clock::now();
        emulator_.Advance(nowMs());
        if (fds[0].revents & POLLIN) {
            const ssize_t n = ::read(master_, buffer.data(), buffer.size());
            if (n > 0) {
                for (BoardEmulator::Exchange& exchange :
                     emulator_.Receive(buffer.data(), static_cast<std::size_t>(n))) {
                    trace_.Add(true, exchange.request);
                    if (!exchange.reply.empty()) Queue(std::move(exchange.reply));
                }
            }
        }
        now = Clock::now();
        while (!stopped_.load() && !outgoing_.empty() && outgoing_.front().due <= now) {
            Outgoing next = std::move(outgoing_.front());
            outgoing_.pop_front();
            if (!next.traced) trace_.Add(false, next.bytes);
            WriteAll(next.bytes);
        }
    }
}

} // namespace quorvel

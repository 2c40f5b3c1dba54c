// The exchange cycle of a program with one thread (a web page; the tests' clocked link): a 50 ms timer
// of the main loop ends each cycle (the reader counts it as silent or not, the next request is chosen
// and written), and what the line delivers in between is read at once, so a reply reaches the scheduler as
// soon as its last byte is in, as the I/O thread delivers it on the desktop. The owner's calls are direct:
// there is no other thread to hand them over from. While the hand-offs are held (a pause of the link) the
// cycle reads and calls nothing, as the desktop's I/O thread waits in its hand-off, and the cycle it missed
// runs as the hold goes. The tests run the desktop's session on this cycle, so its timing is the I/O
// thread's.
#include <array>
#include <chrono>
#include <utility>

#include "link/io_cycle.h"
#include "platform/event_loop.h"
#include "platform/line.h"
#include "platform/main_thread.h"
#include "platform/serial_port.h"
#include "protocol/reply_reader.h"

namespace quorvel {
namespace {

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class TimerCycle final : public IoCycle {
  public:
    TimerCycle(IoThreadOwner& owner, SerialPort& port)
        : owner_(owner), port_(port), timer_(kCycleMs, [this] { EndCycle(); }) {
        OnLineInput([this] { ReadArrived(); });
        // The I/O thread starts its next 50 ms once its held hand-off returns, and once it is released
        // from its park: so does this timer, or a cycle caught up at the hold's end and the timer's next
        // tick would send two requests together.
        released_ = OnHandOffsReleased([this] {
            if (!std::exchange(missed_, false)) return;
            timer_.Start();
            EndCycle();
        });
        timer_.Start();
    }
    ~TimerCycle() override { Terminate(); }

    void Hold(bool on) override {
        if (hold_ && !on && !terminated_) timer_.Start();
        hold_ = on;
    }
    void Terminate() override {
        terminated_ = true;
        timer_.Stop();
        OnLineInput({});
        RemoveHoldListener(released_);
    }
    void SetExchangeEnabled(bool on) override { exchangeEnabled_ = on; }
    bool ExchangeEnabled() const override { return exchangeEnabled_; }
    bool Busy() const override { return exchangeEnabled_ && !hold_ && !terminated_; }
    std::int64_t LastWriteNs() const override { return lastWriteNs_; }

  private:
    bool Exchanging() const { return exchangeEnabled_ && !hold_ && !terminated_; }

    // Parked or switched off: the input stays queued for the next cycle.
    void ReadArrived() {
        if (!Exchanging() || HandOffsHeld()) return;
        for (;;) {
            const std::size_t got = port_.ReadAvailable(readBuffer_.data(), readBuffer_.size());
            if (got == 0) return;
            received_ += got;
            for (std::size_t i = 0; i < got; ++i) {
                if (!reader_.Feed(readBuffer_[i])) continue;
                owner_.DeliverReply(
                    std::span(reader_.Frame(), std::min(reader_.FrameLength(), kFrameBufferSize)));
            }
        }
    }

    void EndCycle() {
        if (terminated_ || hold_) return;
        if (HandOffsHeld()) {
            missed_ = true;
            return;
        }
        if (exchangeEnabled_) {
            ReadArrived();
            reader_.StartCycle(received_);
            received_ = 0;
            CollectAndWrite();
        }
        if (!terminated_ && !hold_) exchangeEnabled_ = owner_.ExchangeWanted();
    }

    void CollectAndWrite() {
        // The device went away (unplugged): the owner closes the port and switches the exchange off.
        if (port_.Lost()) {
            owner_.PortLost();
            return;
        }
        const std::size_t length = owner_.CollectRequest(sendBuffer_);
        if (length == 0 || hold_ || !exchangeEnabled_) return;
        port_.Write(sendBuffer_.data(), length);
        lastWriteNs_ = NowNs();
    }

    IoThreadOwner& owner_;
    SerialPort& port_;
    bool exchangeEnabled_     = false;
    bool hold_                = false;
    bool terminated_          = false;
    bool missed_              = false; // a cycle's end came while the hand-offs were held
    int released_             = 0;     // the hold listener
    std::int64_t lastWriteNs_ = 0;
    std::size_t received_     = 0;
    std::array<std::uint8_t, kFrameBufferSize> sendBuffer_{};
    std::array<std::uint8_t, kFrameBufferSize> readBuffer_{};
    ReplyReader reader_;
    LoopTimer timer_;
};

} // namespace

std::unique_ptr<IoCycle> StartTimerCycle(IoThreadOwner& owner, SerialPort& port) {
    return std::make_unique<TimerCycle>(owner, port);
}

} // namespace quorvel

// The virtual board's pauses in real time: a program toggles порт_1 around "пауза+" (0.1 s) and
// "пауза" (1 s) while the board is served on a pseudo-terminal as in the program; the toggles are
// sampled every millisecond and their intervals compared with the pause they should take.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "board/virtual_board.h"
#include "protocol/frame.h"

using namespace quorvel;
using Clock = std::chrono::steady_clock;

namespace {

std::vector<std::uint8_t> Request(std::uint8_t code, const std::vector<std::uint8_t>& payload = {}) {
    RequestSlot slot;
    BuildRequestFrame(slot, 0x61, code, 0, payload.data(), static_cast<std::uint16_t>(payload.size()));
    return {slot.requestBuffer.begin(), slot.requestBuffer.begin() + slot.requestLength};
}

// Uploads the words and starts them over the line, as a port owner does: the board is woken by what
// it receives.
void UploadAndStart(VirtualBoard& board, std::initializer_list<std::uint16_t> words) {
    std::vector<std::uint8_t> image;
    for (std::uint16_t w : words)
        image.insert(image.end(), {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8)});
    const int fd = ::open(board.DevicePath().c_str(), O_RDWR | O_NOCTTY);
    for (const auto& r : {Request(rqUpload, image), Request(rqStart)}) {
        [[maybe_unused]] const ssize_t n = ::write(fd, r.data(), r.size());
    }
    ::close(fd);
}

void Measure(VirtualBoard& board, std::uint16_t pauseWord, double expectedMs, int seconds) {
    // порт_1 = вкл, pause, порт_1 = выкл, pause, jump to word 0
    UploadAndStart(board, {0x21FF, pauseWord, 0x2100, pauseWord, 0xE000});

    std::vector<double> intervals;
    std::uint8_t last = board.emulator.State().ports[0];
    auto lastChange   = Clock::now();
    const auto end    = lastChange + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const std::uint8_t now = board.emulator.State().ports[0];
        if (now == last) continue;
        const auto t = Clock::now();
        intervals.push_back(std::chrono::duration<double, std::milli>(t - lastChange).count());
        lastChange = t;
        last       = now;
    }
    if (!intervals.empty()) intervals.erase(intervals.begin()); // the first one starts mid-pause
    std::sort(intervals.begin(), intervals.end());
    if (intervals.empty()) return;
    double sum = 0;
    for (double v : intervals) sum += v;
    std::printf("pause of %.0f ms: %zu toggles, mean %.1f ms, min %.1f, p95 %.1f, max %.1f\n", expectedMs,
                intervals.size(), sum / static_cast<double>(intervals.size()), intervals.front(),
                intervals[intervals.size() * 95 / 100], intervals.back());
}

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// А = А+1 and a jump back, with no pause: the board must neither freeze nor keep a core busy.
void MeasureLoop(VirtualBoard& board, int seconds) {
    UploadAndStart(board, {0x9301, 0xE000});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double cpu0 = CpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double cpu = CpuSeconds() - cpu0;
    std::printf("loop without a pause: %.2f %% of one core, А counting (now %u)\n", 100 * cpu / seconds,
                board.emulator.State().a);
}

} // namespace

int main() {
    VirtualBoard board;
    if (board.DevicePath().empty()) return 1;
    Measure(board, 0x4101, 100 + 2, 5);  // пауза+ and the two words around it (1 ms each)
    Measure(board, 0x4201, 1000 + 2, 6); // пауза
    MeasureLoop(board, 5);
    return 0;
}

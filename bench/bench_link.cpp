// The link against a board on a pseudo-terminal for a while, idling in Qt's main loop as the program
// does: status polls per second, time from a request written to its reply handled, and the link's
// CPU time per second of wall time (the board runs in another process).
//   bench_link DEVICE [SECONDS]
#include <sys/resource.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "link/exchange_scheduler.h"
#include "link/port_owner.h"
#include "platform/event_loop_qt.h"

namespace {

using namespace quorvel;

// Times every reply between the scheduler and the port owner.
struct Timing : LinkClient {
    explicit Timing(ExchangeScheduler& s) : scheduler(s) {}
    void SelectNextRequest(RequestSlot& slot) override { scheduler.SelectNextRequest(slot); }
    void PortLost() override { std::fprintf(stderr, "the port went away\n"); }
    void HandleReply(std::span<const std::uint8_t> reply) override {
        scheduler.HandleReply(reply);
        const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
        if (counting && scheduler.LastReplyCode() == rqStatus) {
            ++polls;
            latenciesMs.push_back(static_cast<double>(now - kxcom->LastWriteNs()) / 1e6);
        }
    }
    ExchangeScheduler& scheduler;
    TKXCOM* kxcom = nullptr;
    bool counting = false;
    long polls    = 0;
    std::vector<double> latenciesMs;
};

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_link DEVICE [SECONDS]\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QtMainLoopScope mainLoop;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
    // The port owner and the scheduler as a session joins them, with the timing between the two.
    CheckedProgram program;
    ExchangeScheduler scheduler(program);
    Timing timing(scheduler);
    TKXCOM kxcom(&timing);
    timing.kxcom = &kxcom;
    int failed   = 0;
    // Started, opened and switched on, each as the session does it; then settle and measure while
    // idling in the main loop.
    const auto measure = [&] {
        timing.counting   = true;
        const auto wall0  = std::chrono::steady_clock::now();
        const double cpu0 = CpuSeconds();
        QTimer::singleShot(seconds * 1000, [&, wall0, cpu0] {
            const double wall =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
            const double cpu = CpuSeconds() - cpu0;
            auto& l          = timing.latenciesMs;
            std::sort(l.begin(), l.end());
            const double median = l.empty() ? 0 : l[l.size() / 2];
            const double p95    = l.empty() ? 0 : l[std::min(l.size() - 1, l.size() * 95 / 100)];
            std::printf("status polls per second: %.2f\n", static_cast<double>(timing.polls) / wall);
            std::printf("request written -> reply handled: median %.2f ms, p95 %.2f ms (%zu replies)\n",
                        median, p95, l.size());
            std::printf("link CPU: %.3f %% of one core (%.3f s in %.1f s)\n", 100.0 * cpu / wall, cpu, wall);
            QCoreApplication::quit();
        });
    };
    kxcom.Start([&] {
        kxcom.Open(argv[1], 57600, [&](bool opened) {
            if (!opened) {
                std::fprintf(stderr, "%s\n", kxcom.OpenFailureMessage().c_str());
                failed = 1;
                return QCoreApplication::quit();
            }
            kxcom.SetExchangeEnabled(true, [&] { QTimer::singleShot(1000, measure); });
        });
    });
    const int code = QCoreApplication::exec();
    return failed ? failed : code;
}

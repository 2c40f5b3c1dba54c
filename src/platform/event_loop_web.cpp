#include "platform/event_loop_web.h"

#include <emscripten/emscripten.h>

#include <map>

#include "platform/event_loop.h"

namespace quorvel {
namespace {

// The browser calls back through the exported quorvel_loop_fired. A call that waits (a timer that
// reopens a port) is suspended and resumed by the stack switching like any wait of the page; the
// exchange cycle's timer never waits, so it may run while another call is suspended.
// clang-format off
EM_JS(int, quorvel_start_timer, (int id, int ms), {
    return setInterval(function() { Module._quorvel_loop_fired(id); }, ms);
});
EM_JS(void, quorvel_stop_timer, (int handle), { clearInterval(handle); });
EM_JS(void, quorvel_post, (int id, int ms), {
    setTimeout(function() { Module._quorvel_loop_fired(id); }, ms);
});
// clang-format on

class BrowserEventLoop final : public EventLoop {
  public:
    void ProcessEvents() override {}

    // A page watches no descriptors: its line delivers through line.h.
    int WatchReadable(int, std::function<void()>) override { return 0; }

    int StartTimer(int intervalMs, std::function<void()> fired) override {
        const int id = ++lastId_;
        calls_[id]   = {std::move(fired), quorvel_start_timer(id, intervalMs), false};
        return id;
    }

    void Cancel(int id) override {
        const auto it = calls_.find(id);
        if (it == calls_.end()) return;
        if (!it->second.once) quorvel_stop_timer(it->second.handle);
        calls_.erase(it);
    }

    void Post(std::function<void()> call) override { RunAfter(0, std::move(call)); }

    int RunAfter(int delayMs, std::function<void()> fired) override {
        const int id = ++lastId_;
        calls_[id]   = {std::move(fired), 0, true};
        quorvel_post(id, delayMs);
        return id;
    }

    void Fired(int id) {
        const auto it = calls_.find(id);
        if (it == calls_.end()) return;
        const std::function<void()> call = it->second.call; // may cancel itself
        if (it->second.once) calls_.erase(it);
        call();
    }

  private:
    struct Call {
        std::function<void()> call;
        int handle = 0;
        bool once  = false;
    };
    int lastId_ = 0;
    std::map<int, Call> calls_;
};

BrowserEventLoop* browserLoop = nullptr;

} // namespace

void InstallBrowserEventLoop() {
    auto loop   = std::make_unique<BrowserEventLoop>();
    browserLoop = loop.get();
    InstallMainEventLoop(std::move(loop));
}

} // namespace quorvel

extern "C" EMSCRIPTEN_KEEPALIVE void quorvel_loop_fired(int id) {
    if (quorvel::browserLoop) quorvel::browserLoop->Fired(id);
}

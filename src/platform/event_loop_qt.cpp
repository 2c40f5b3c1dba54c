/*
 * Carries the main loop's watches, timers and queued calls on Qt objects, which signal while the
 * application's events are processed. Watches and timers draw their ids from one counter that
 * starts at 1, so Cancel can try an id in both maps, and 0 matches nothing.
 */
#include "platform/event_loop_qt.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>
#include <map>

namespace quorvel {
namespace {

class QtEventLoop final : public EventLoop {
  public:
    void ProcessEvents() override { QCoreApplication::processEvents(); }

    int WatchReadable(int fd, std::function<void()> ready) override {
        auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, std::move(ready));
        const int id = ++lastId_;
        watches_.emplace(id, std::move(notifier));
        return id;
    }

    int StartTimer(int intervalMs, std::function<void()> fired) override {
        auto timer = std::make_unique<QTimer>();
        timer->setInterval(intervalMs);
        QObject::connect(timer.get(), &QTimer::timeout, std::move(fired));
        timer->start();
        const int id = ++lastId_;
        timers_.emplace(id, std::move(timer));
        return id;
    }

    // From inside its own signal the object may not be deleted at once.
    void Cancel(int id) override {
        // Disabled first, because the notifier lives on until the loop serves deleteLater.
        if (const auto it = watches_.find(id); it != watches_.end()) {
            it->second->setEnabled(false);
            it->second.release()->deleteLater();
            watches_.erase(it);
        }
        if (const auto it = timers_.find(id); it != timers_.end()) {
            it->second->stop();
            it->second.release()->deleteLater();
            timers_.erase(it);
        }
    }

    void Post(std::function<void()> call) override {
        // Needs a live application object as the receiver; the queued connection keeps the call
        // from running inside Post.
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call), Qt::QueuedConnection);
    }

    int RunAfter(int delayMs, std::function<void()> fired) override {
        auto timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        // Qt's default coarse type may be off by 5 percent, 50 ms on a 1000 ms delay.
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(delayMs);
        const int id = ++lastId_;
        QObject::connect(timer.get(), &QTimer::timeout, [this, id, fired = std::move(fired)] {
            // The entry goes before the call, yet deleteLater keeps the timer, and with it this
            // lambda and fired, alive until the call has returned.
            Cancel(id);
            fired();
        });
        timer->start();
        timers_.emplace(id, std::move(timer));
        return id;
    }

  private:
    int lastId_ = 0;
    std::map<int, std::unique_ptr<QSocketNotifier>> watches_;
    std::map<int, std::unique_ptr<QTimer>> timers_;
};

} // namespace

QtMainLoopScope::QtMainLoopScope() {
    InstallMainEventLoop(std::make_unique<QtEventLoop>());
}

QtMainLoopScope::~QtMainLoopScope() {
    // Null puts a fresh plain loop in; replacing the old one destroys the notifiers and timers
    // still in its maps.
    InstallMainEventLoop(nullptr);
}

} // namespace quorvel

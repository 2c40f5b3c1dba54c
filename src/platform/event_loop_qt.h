// The main loop of a Qt program: the application's event loop, so the window system's events, the
// watched descriptors and the timers all run from QApplication::exec, from modal dialogs' loops and
// from every pump.
#pragma once

#include <memory>

#include "platform/event_loop.h"

namespace quorvel {

// The application's loop is the main loop while this lives: declare it right after the application
// object, so the loop's notifiers and timers go before the application does.
class QtMainLoopScope {
  public:
    QtMainLoopScope();
    ~QtMainLoopScope();
    QtMainLoopScope(const QtMainLoopScope&)            = delete;
    QtMainLoopScope& operator=(const QtMainLoopScope&) = delete;
};

} // namespace quorvel

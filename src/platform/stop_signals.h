// SIGINT and SIGTERM delivered to the main loop: the handler only writes to a pipe, which a
// QSocketNotifier watches, so the stop runs as an ordinary event on the main thread.
#pragma once

#include <functional>

namespace quorvel {

// Main thread, once. onStop runs on the main thread for each signal received.
void InstallStopSignals(std::function<void()> onStop);

} // namespace quorvel

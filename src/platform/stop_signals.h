// SIGINT and SIGTERM delivered to the main loop: the handler only writes to a pipe, which the main
// event loop watches, so the stop runs as an ordinary event on the main thread.
//
// The handlers go in before the main window is built, so a signal during start-up is never fatal:
// until the program says how to stop, a signal only runs duringStartUp (which closes a box the
// start-up shows) and is remembered; the stop itself runs once start-up has returned.
#pragma once

#include <functional>

namespace quorvel {

// Main thread, once, as early as the main event loop is installed.
void InstallStopSignals(std::function<void()> duringStartUp);
// Main thread, once start-up has returned. onStop runs on the main thread for each signal received
// from now on, and from the event loop for one that came during start-up.
void SetStopAction(std::function<void()> onStop);

} // namespace quorvel

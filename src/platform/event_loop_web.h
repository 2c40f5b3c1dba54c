// The browser's event loop as the main loop of a web page: timers are the browser's, and what the
// page's loop has to do runs between its events, so the pump has nothing left to process.
#pragma once

namespace quorvel {

// Once, before the session starts.
void InstallBrowserEventLoop();

} // namespace quorvel

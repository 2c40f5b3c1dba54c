// A page has one thread: its exchange cycle is the main loop's timer.
#include "link/io_cycle.h"

namespace quorvel {

std::unique_ptr<IoCycle> StartIoCycle(IoThreadOwner& owner, SerialPort& port) {
    return StartTimerCycle(owner, port);
}

} // namespace quorvel

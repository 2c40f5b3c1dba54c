// The serial devices of this machine, as Qt's serial port library finds them, and their stable names
// under /dev/serial/by-id. Read anew on every call. The ports themselves are opened by SerialPort.
#pragma once

#include <vector>

#include "platform/port_list.h"

namespace quorvel {

std::vector<SerialPortRecord> SystemSerialPorts();
std::vector<StableName> SystemStableNames();

} // namespace quorvel

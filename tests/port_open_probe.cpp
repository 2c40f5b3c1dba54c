// Opens a serial port as the program does and prints, when that fails, the line that says why. The port
// tests run it as another user, to meet the permission case.
//   port_open_probe DEVICE
#include <cstdio>

#include "platform/port_advice.h"
#include "platform/serial_port.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    quorvel::SerialPort port;
    if (port.Open(argv[1], 57600) == quorvel::SerialPort::OpenResult::Ok) return 0;
    std::printf("%s\n", quorvel::PortOpenAdvice(port.LastError(), argv[1]).c_str());
    return 1;
}

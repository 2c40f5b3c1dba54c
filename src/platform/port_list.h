// The ports the settings dialog offers: the built-in virtual board, every serial device the system
// knows, then COM1 to COM5 (/dev/ttyS0 to /dev/ttyS4). Assembled from records, so the list can be built
// from any source; SystemSerialPorts (serial_port_info.h) reads the machine's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// What the system knows of one serial device.
struct SerialPortRecord {
    std::string path; // /dev/ttyUSB0
    std::string description;
    std::string manufacturer;
    std::optional<std::uint16_t> vendorId, productId;
};

// A stable name of a device, such as /dev/serial/by-id/usb-...-port0, and the device it stands for.
struct StableName {
    std::string link;
    std::string target; // resolved, /dev/ttyUSB0
};

// One entry of the list: shown as text; path is what the port name becomes when it is chosen.
struct PortListItem {
    std::string text;
    std::string path;

    bool operator==(const PortListItem&) const = default;
};

// VIRTUAL first, then the devices in the order given, each under its stable name where it has one, then
// COM1 to COM5. Text: "path — description (vvvv:pppp)" with what is known. A device that is one of
// COM1 to COM5 (/dev/ttyS0 is COM1) is listed once, as that COM name with what is known of it.
std::vector<PortListItem> PortListItems(const std::vector<SerialPortRecord>& records,
                                        const std::vector<StableName>& stableNames);

// Whether two port names open the same device: "COM1" and "/dev/ttyS0" do; VIRTUAL only itself.
bool SamePort(const std::string& a, const std::string& b);

} // namespace quorvel

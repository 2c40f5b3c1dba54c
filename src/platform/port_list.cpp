/*
 * Turns the serial devices found and their stable names into the choices shown to the user, and
 * decides whether two port names mean the same device. Both tasks rest on SerialDevicePath, which
 * ties a COM name to the record of its /dev/ttyS device. The functions here keep no state of their
 * own between calls.
 */
#include "platform/port_list.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/serial_port.h"

namespace quorvel {
namespace {

constexpr std::array<const char*, 5> kComNames = {"COM1", "COM2", "COM3", "COM4", "COM5"};

std::string Hex4(std::uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04x", value);
    return text;
}

// The manufacturer stands in for an empty description. Ids are added only as a pair: vendor 0x12
// and product 0xabcd with no other text give "/dev/ttyUSB0 — (0012:abcd)", and a record with
// nothing known gives the bare path.
std::string ItemText(const std::string& path, const SerialPortRecord& record) {
    std::string known = !record.description.empty() ? record.description : record.manufacturer;
    if (record.vendorId && record.productId) {
        if (!known.empty()) known += ' ';
        known += "(" + Hex4(*record.vendorId) + ":" + Hex4(*record.productId) + ")";
    }
    return known.empty() ? path : path + " — " + known;
}

} // namespace

std::vector<PortListItem> PortListItems(const std::vector<SerialPortRecord>& records,
                                        const std::vector<StableName>& stableNames) {
    auto comRecord = [&](const char* com) {
        return std::find_if(records.begin(), records.end(),
                            [&](const SerialPortRecord& r) { return r.path == SerialDevicePath(com); });
    };
    std::vector<PortListItem> items{{"VIRTUAL", "VIRTUAL"}};
    for (const SerialPortRecord& record : records) {
        const auto stable = std::find_if(stableNames.begin(), stableNames.end(),
                                         [&](const StableName& s) { return s.target == record.path; });
        const bool isCom  = std::any_of(kComNames.begin(), kComNames.end(),
                                        [&](const char* com) { return SerialDevicePath(com) == record.path; });
        if (stable == stableNames.end() && isCom) continue; // listed below under its COM name
        const std::string& path = stable != stableNames.end() ? stable->link : record.path;
        items.push_back({ItemText(path, record), path});
    }
    // A COM name without a record is still offered, as bare text.
    for (const char* com : kComNames) {
        const auto record = comRecord(com);
        items.push_back({record != records.end() ? ItemText(com, *record) : com, com});
    }
    return items;
}

bool SamePort(const std::string& a, const std::string& b) {
    if (a == b) return true;
    // VIRTUAL must not reach the path comparison, where it could resolve to /dev/VIRTUAL and equal
    // a device name.
    if (a == "VIRTUAL" || b == "VIRTUAL") return false;
    return SerialDevicePath(a) == SerialDevicePath(b);
}

} // namespace quorvel

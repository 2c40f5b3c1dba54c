/*
 * Collects device records from Qt and resolves the by-id links, so that PortListItems can match a
 * link's target with a record's path.
 */
#include "platform/serial_port_info.h"

#include <QSerialPortInfo>
#include <filesystem>
#include <system_error>

namespace quorvel {

std::vector<SerialPortRecord> SystemSerialPorts() {
    std::vector<SerialPortRecord> records;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        SerialPortRecord record;
        record.path         = info.systemLocation().toStdString();
        record.description  = info.description().toStdString();
        record.manufacturer = info.manufacturer().toStdString();
        // An id that Qt does not report stays empty, since 0 would pass for a real one.
        if (info.hasVendorIdentifier()) record.vendorId = info.vendorIdentifier();
        if (info.hasProductIdentifier()) record.productId = info.productIdentifier();
        records.push_back(std::move(record));
    }
    return records;
}

std::vector<StableName> SystemStableNames() {
    namespace fs = std::filesystem;
    std::vector<StableName> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/dev/serial/by-id", error)) {
        const fs::path target = fs::canonical(entry.path(), error);
        // A link that does not resolve is left out. A successful canonical clears error, so one
        // bad link does not drop those after it.
        if (!error) names.push_back({entry.path().string(), target.string()});
    }
    return names;
}

} // namespace quorvel

// The pure parts of the real ports: the list the settings dialog offers, assembled from the library's
// records, and the line that says why a port will not open, from errno.
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "platform/port_advice.h"
#include "platform/port_list.h"

namespace quorvel {
namespace {

// Wraps the device rows a case expects in the fixed ones: VIRTUAL goes in front and COM1 to COM5
// at the end, each with its name as both text and path. An empty argument therefore gives a list
// of six items. It can't express a COM row that carries a description, so the case with one spells
// out its whole list.
std::vector<PortListItem> WithComPorts(std::vector<PortListItem> items) {
    items.insert(items.begin(), {"VIRTUAL", "VIRTUAL"});
    for (const char* com : {"COM1", "COM2", "COM3", "COM4", "COM5"}) items.push_back({com, com});
    return items;
}

// Flattens a list to "[text | path] " pairs for the failure message, so that a mismatch in either
// half of an item can be seen.
std::string Show(const std::vector<PortListItem>& items) {
    std::string text;
    for (const PortListItem& item : items) text += "[" + item.text + " | " + item.path + "] ";
    return text;
}

TEST(PortList, AssembledFromTheLibrarysRecords) {
    const SerialPortRecord usb{"/dev/ttyUSB0", "USB-Serial Controller", "Prolific", 0x067b, 0x2303};
    const SerialPortRecord acm{"/dev/ttyACM0", "", "Arduino", 0x2341, 0x0043};
    // /dev/ttyS0 is the device behind COM1, so this record gets no row of its own where it has no
    // stable name, and COM1 stays plain because nothing is known of it. The number shifts by one:
    // /dev/ttyS2 with a description shows as "COM3 — 16550A UART". /dev/ttyS9 lies beyond COM5 and
    // is listed under its own path.
    const SerialPortRecord bare{"/dev/ttyS0", "", "", std::nullopt, std::nullopt};
    // A stable name applies to the record whose path equals its target, here that of usb. A link
    // to /dev/ttyUSB7 matches no record, so in that case usb keeps its plain path.
    const StableName usbId{"/dev/serial/by-id/usb-Prolific_USB-Serial_Controller-if00-port0", "/dev/ttyUSB0"};
    const struct {
        const char* name;
        std::vector<SerialPortRecord> records;
        std::vector<StableName> stable;
        std::vector<PortListItem> expected;
    } rows[] = {
        {"no devices", {}, {}, WithComPorts({})},
        {"a device with all that is known",
         {usb},
         {},
         WithComPorts({{"/dev/ttyUSB0 — USB-Serial Controller (067b:2303)", "/dev/ttyUSB0"}})},
        {"the stable name preferred",
         {usb},
         {usbId},
         WithComPorts({{usbId.link + " — USB-Serial Controller (067b:2303)", usbId.link}})},
        {"the maker when there is no description, nothing when nothing is known, in the library's order",
         {acm, bare, usb},
         {{"/dev/serial/by-id/other", "/dev/ttyUSB7"}},
         WithComPorts({{"/dev/ttyACM0 — Arduino (2341:0043)", "/dev/ttyACM0"},
                       {"/dev/ttyUSB0 — USB-Serial Controller (067b:2303)", "/dev/ttyUSB0"}})},
        {"a COM device once, under its COM name, with what is known of it",
         {bare, usb, {"/dev/ttyS2", "16550A UART", "", std::nullopt, std::nullopt}, {"/dev/ttyS9", "", "", {}, {}}},
         {},
         {{"VIRTUAL", "VIRTUAL"},
          {"/dev/ttyUSB0 — USB-Serial Controller (067b:2303)", "/dev/ttyUSB0"},
          {"/dev/ttyS9", "/dev/ttyS9"},
          {"COM1", "COM1"},
          {"COM2", "COM2"},
          {"COM3 — 16550A UART", "COM3"},
          {"COM4", "COM4"},
          {"COM5", "COM5"}}},
        {"a COM device with a stable name stays under it",
         {bare},
         {{"/dev/serial/by-path/pnp-0:00", "/dev/ttyS0"}},
         WithComPorts({{"/dev/serial/by-path/pnp-0:00", "/dev/serial/by-path/pnp-0:00"}})},
    };
    // Whole lists are compared, so the order of the items counts as much as their content.
    for (const auto& row : rows)
        EXPECT_EQ(PortListItems(row.records, row.stable), row.expected)
            << row.name << "\n got " << Show(PortListItems(row.records, row.stable));
}

// COMn stands for /dev/ttyS(n-1), so COM5 is /dev/ttyS4, and a bare device name matches its path
// under /dev. VIRTUAL is no device and matches only itself here, and letter case matters.
TEST(PortList, TheSamePortUnderEitherName) {
    const struct {
        const char *a, *b;
        bool same;
    } rows[] = {
        {"COM1", "/dev/ttyS0", true},   {"/dev/ttyS4", "COM5", true}, {"ttyUSB0", "/dev/ttyUSB0", true},
        {"COM1", "COM1", true},         {"VIRTUAL", "VIRTUAL", true}, {"com1", "COM1", false},
        {"COM1", "/dev/ttyS1", false},  {"VIRTUAL", "/dev/VIRTUAL", false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(SamePort(row.a, row.b), row.same) << row.a << " ~ " << row.b;
        // The swapped call checks that the answer doesn't depend on which name comes first.
        EXPECT_EQ(SamePort(row.b, row.a), row.same) << row.b << " ~ " << row.a;
    }
}

TEST(PortOpenAdvice, OneLineForEachCause) {
    namespace fs       = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("quorvel-advice-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // An ordinary file is enough, because the advice gets errno as an argument and needs the path
    // only to look up things such as the owning group.
    const std::string device = (dir / "ttyUSB9").string();
    std::ofstream(device) << "";
    struct stat st{};
    ASSERT_EQ(::stat(device.c_str(), &st), 0);
    // The group and user names are copied into strings at once, as the library may reuse the
    // records it returns.
    const std::string group = ::getgrgid(st.st_gid)->gr_name;
    const std::string user  = ::getpwuid(::geteuid())->pw_name;

    // Each row lists fragments the line must contain, not the whole line. The group and the
    // usermod command are expected only for EACCES on a path that exists: with "gone" there is no
    // file to take a group from. EINVAL has no wording of its own and shows its number, 22 on
    // Linux.
    const struct {
        int error;
        std::string path;
        std::vector<std::string> says;
    } rows[] = {
        {EACCES, device,
         {"Нет прав", "группе " + group, "sudo usermod -aG " + group + " " + user, "войдите в систему заново"}},
        {EPERM, device, {"Нет прав", "войдите в систему заново"}},
        {EACCES, (dir / "gone").string(), {"Нет прав", "войдите в систему заново"}},
        {EBUSY, device, {"Порт занят другой программой. Закройте её"}}, // nobody holds a lock on it
        {EWOULDBLOCK, device, {"Порт занят другой программой"}},
        {ENOENT, device, {"Такого устройства нет", "из списка в настройках"}},
        {ENODEV, "", {"Такого устройства нет"}},
        {ENXIO, device, {"Такого устройства нет"}},
        {EIO, device, {"Такого устройства нет"}},
        {ENOTTY, device, {"не терминал", "из списка в настройках"}},
        {EINVAL, device, {"системная ошибка 22"}},
    };
    for (const auto& row : rows) {
        const std::string advice = PortOpenAdvice(row.error, row.path);
        for (const std::string& part : row.says)
            EXPECT_NE(advice.find(part), std::string::npos)
                << "errno " << row.error << " on \"" << row.path << "\": " << advice << "\n lacks: " << part;
        // The advice must stay on one line, whatever the cause.
        EXPECT_EQ(advice.find('\n'), std::string::npos) << advice;
    }
    fs::remove_all(dir);
}

} // namespace
} // namespace quorvel

// Any bytes as an ini file: reading every key the settings use, writing them back, and the text that
// results must read back to the same values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ini_file.h"

namespace {

struct Key {
    const char* section;
    const char* key;
};
constexpr Key kStrings[]  = {{"PCB", "PCB_NAME"}, {"LINK", "PORT_NAME"}, {"LINK", "PORT_SPEED"}};
constexpr Key kIntegers[] = {{"PCB", "PCB_VER"},    {"PCB", "SOFT_VER"},  {"EDIT", "BG_COLOR"},
                             {"EDIT", "TXT_COLOR"}, {"EDIT", "TXT_SIZE"}, {"EDIT", "TXT_FONT"},
                             {"EDIT", "VAL1"},      {"EDIT", "VAL2"}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorvel::IniFile ini;
    ini.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string strings[std::size(kStrings)];
    std::int32_t integers[std::size(kIntegers)];
    for (std::size_t i = 0; i < std::size(kStrings); ++i)
        strings[i] = ini.ReadString(kStrings[i].section, kStrings[i].key, "default");
    for (std::size_t i = 0; i < std::size(kIntegers); ++i)
        integers[i] = ini.ReadInteger(kIntegers[i].section, kIntegers[i].key, 7);
    // Values written in place of what was read come back unchanged.
    for (std::size_t i = 0; i < std::size(kIntegers); ++i)
        ini.WriteInteger(kIntegers[i].section, kIntegers[i].key, integers[i]);
    bool written[std::size(kStrings)];
    for (std::size_t i = 0; i < std::size(kStrings); ++i)
        written[i] = ini.WriteString(kStrings[i].section, kStrings[i].key, strings[i]);

    quorvel::IniFile again;
    again.Parse(ini.Text());
    for (std::size_t i = 0; i < std::size(kIntegers); ++i)
        if (again.ReadInteger(kIntegers[i].section, kIntegers[i].key, 7) != integers[i]) __builtin_trap();
    for (std::size_t i = 0; i < std::size(kStrings); ++i)
        if (written[i] && again.ReadString(kStrings[i].section, kStrings[i].key, "default") != strings[i])
            __builtin_trap();
    return 0;
}

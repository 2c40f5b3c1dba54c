#include "settings/settings.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <variant>

#include "platform/ini_file.h"

namespace quorvel {

namespace {

INI_FILE_DATA settingsRecord;
std::set<std::string, std::less<>> lockedKeys;

constexpr const char* kLockSection = "LOCK";

std::string IniPath(const std::string& directory) {
    return directory + kIniFileName;
}

// Keeps the low 16 bits and reads them as signed, so a number too large for its field wraps
// instead of being clamped: 65535 becomes -1 and 70000 becomes 4464.
std::int16_t Low16(std::int32_t value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

// When a save writes a key. TEST is the school's or a teacher's: a save never copies it into a file that
// does not say it. A pupil's name is written once one was given, so a computer where nobody handed
// anything in keeps its file as it was.
enum class Written { Always, WhereTheFileHasIt, OnceGiven };

// One key of the record: where it lives in the file and which field holds it.
struct Field {
    const char* section;
    const char* key;
    std::variant<std::string INI_FILE_DATA::*, std::int16_t INI_FILE_DATA::*> member;
    Written written = Written::Always;
};

// In the order the file is written.
const Field kFields[] = {
    {"EDIT", "BG_COLOR", &INI_FILE_DATA::bgColor},
    {"EDIT", "TXT_COLOR", &INI_FILE_DATA::txtColor},
    {"EDIT", "TXT_SIZE", &INI_FILE_DATA::txtSize},
    {"EDIT", "TXT_FONT", &INI_FILE_DATA::txtFont},
    {"EDIT", "VAL1", &INI_FILE_DATA::val1},
    {"EDIT", "VAL2", &INI_FILE_DATA::val2},
    {"EDIT", "HIGHLIGHT", &INI_FILE_DATA::highlight},
    {"EDIT", "TXT_ZOOM", &INI_FILE_DATA::textZoom},
    {"EDIT", "FOLLOW_RUN", &INI_FILE_DATA::followRun},
    {"PCB", "PCB_NAME", &INI_FILE_DATA::pcbName},
    {"PCB", "PCB_VER", &INI_FILE_DATA::pcbVer},
    {"PCB", "SOFT_VER", &INI_FILE_DATA::softVer},
    {"LINK", "PORT_NAME", &INI_FILE_DATA::portName},
    {"LINK", "PORT_SPEED", &INI_FILE_DATA::portSpeed},
    {"WEB", "ADDRESS", &INI_FILE_DATA::webAddress},
    {"CLASS", "TEST", &INI_FILE_DATA::test, Written::WhereTheFileHasIt},
    {"PUPIL", "NAME", &INI_FILE_DATA::pupilName, Written::OnceGiven},
};

// The field's value from the file, or the fallback's where the file has none (or no integer).
void ReadField(const IniFile& ini, const Field& f, const INI_FILE_DATA& fallback, INI_FILE_DATA& into) {
    if (const auto* text = std::get_if<std::string INI_FILE_DATA::*>(&f.member))
        into.*(*text) = ini.ReadString(f.section, f.key, fallback.*(*text));
    else {
        const auto number = std::get<std::int16_t INI_FILE_DATA::*>(f.member);
        into.*number      = Low16(ini.ReadInteger(f.section, f.key, fallback.*number));
    }
}

// Only a value that says yes locks: "PORT_NAME=0" is a line a school left in and turned off.
bool LockedIn(const IniFile& preset, const char* key) {
    return preset.ReadInteger(kLockSection, key, 0) != 0;
}

} // namespace

const INI_FILE_DATA& iniFileData = settingsRecord;

void SetSettings(const INI_FILE_DATA& settings) {
    settingsRecord = settings;
}

SettingsLayers LayerSettings(const IniFile& preset, const IniFile& user, const INI_FILE_DATA& defaults) {
    SettingsLayers layers{defaults, {}};
    for (const Field& f : kFields) {
        INI_FILE_DATA fromPreset = defaults;
        ReadField(preset, f, defaults, fromPreset);
        if (LockedIn(preset, f.key)) {
            layers.locked.insert(f.key);
            ReadField(preset, f, defaults, layers.settings);
        } else {
            ReadField(user, f, fromPreset, layers.settings);
        }
    }
    return layers;
}

const char* SettingSection(std::string_view key) {
    for (const Field& f : kFields)
        if (key == f.key) return f.section;
    return nullptr;
}

bool SettingLocked(std::string_view key) {
    std::string upper(key);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return lockedKeys.contains(upper);
}

void LoadSettings(const std::string& directory, const std::string& preset) {
    const std::string path = IniPath(directory);
    // Only when nothing at all is there: a dangling link's file is made by the first save, and a
    // directory is left alone.
    struct stat st {};
    const bool missing = ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
    if (missing) std::ofstream(path, std::ios::binary | std::ios::app);
    // Nothing saved yet (no file, or the empty one a first start leaves until its first save): the
    // first-run values, also when the settings dialog reads the file again in that first run.
    const bool firstRun =
        missing || (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0);
    SetReadOnly(path, false);
    IniFile user;
    user.Load(path);
    // The preset belongs to the system: read as it is, never created or written; one that cannot be
    // read is no preset.
    IniFile school;
    if (!preset.empty() && !school.Load(preset)) school = IniFile{};
    SettingsLayers layers = LayerSettings(school, user, firstRun ? kFirstRunSettings : kDefaultSettings);
    settingsRecord        = std::move(layers.settings);
    lockedKeys            = std::move(layers.locked);
    SetReadOnly(path, true);
}

std::optional<std::string> StoredPortName(const std::string& directory) {
    IniFile ini;
    // Without the key check an absent PORT_NAME would come back as the default COM1 and look like
    // a stored choice.
    if (!ini.Load(IniPath(directory)) || !ini.HasKey("LINK", "PORT_NAME")) return std::nullopt;
    return ini.ReadString("LINK", "PORT_NAME", kDefaultSettings.portName);
}

bool SaveSettings(const std::string& directory, std::string* error) {
    const std::string path = IniPath(directory);
    IniFile ini;
    const INI_FILE_DATA& s = iniFileData;
    bool ok                = ini.Load(path);
    for (const Field& f : kFields) {
        if (lockedKeys.contains(f.key)) continue;
        const auto* text  = std::get_if<std::string INI_FILE_DATA::*>(&f.member);
        const bool inFile = ini.HasKey(f.section, f.key);
        if (f.written == Written::WhereTheFileHasIt && !inFile) continue;
        if (f.written == Written::OnceGiven && !inFile && text && (s.*(*text)).empty()) continue;
        if (text)
            ok = ini.WriteString(f.section, f.key, s.*(*text)) && ok;
        else
            ini.WriteInteger(f.section, f.key, s.*std::get<std::int16_t INI_FILE_DATA::*>(f.member));
    }
    ok = ok && ini.Save(path);
    if (ok) SetReadOnly(path, true);
    if (!ok && error) *error = "Unable to write to " + path;
    return ok;
}

} // namespace quorvel

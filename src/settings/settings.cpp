#include "settings/settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <fstream>

#include "platform/ini_file.h"

namespace quorvel {

namespace {

INI_FILE_DATA settingsRecord;

std::string IniPath(const std::string& directory) {
    return directory + kIniFileName;
}

std::int16_t Low16(std::int32_t value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

} // namespace

const INI_FILE_DATA& iniFileData = settingsRecord;

void SetSettings(const INI_FILE_DATA& settings) {
    settingsRecord = settings;
}

void LoadSettings(const std::string& directory) {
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
    IniFile ini;
    ini.Load(path);
    const INI_FILE_DATA& d = firstRun ? kFirstRunSettings : kDefaultSettings;
    INI_FILE_DATA& s       = settingsRecord;
    s.pcbName              = ini.ReadString("PCB", "PCB_NAME", d.pcbName);
    s.portName             = ini.ReadString("LINK", "PORT_NAME", d.portName);
    s.portSpeed            = ini.ReadString("LINK", "PORT_SPEED", d.portSpeed);
    s.pcbVer               = Low16(ini.ReadInteger("PCB", "PCB_VER", d.pcbVer));
    s.softVer              = Low16(ini.ReadInteger("PCB", "SOFT_VER", d.softVer));
    s.bgColor              = Low16(ini.ReadInteger("EDIT", "BG_COLOR", d.bgColor));
    s.txtColor             = Low16(ini.ReadInteger("EDIT", "TXT_COLOR", d.txtColor));
    s.txtSize              = Low16(ini.ReadInteger("EDIT", "TXT_SIZE", d.txtSize));
    s.txtFont              = Low16(ini.ReadInteger("EDIT", "TXT_FONT", d.txtFont));
    s.val1                 = Low16(ini.ReadInteger("EDIT", "VAL1", d.val1));
    s.val2                 = Low16(ini.ReadInteger("EDIT", "VAL2", d.val2));
    // A file from before the key existed reads as highlighting on.
    s.highlight = Low16(ini.ReadInteger("EDIT", "HIGHLIGHT", d.highlight));
    s.textZoom  = Low16(ini.ReadInteger("EDIT", "TXT_ZOOM", d.textZoom));
    s.followRun = Low16(ini.ReadInteger("EDIT", "FOLLOW_RUN", d.followRun));
    s.pupilName = ini.ReadString("PUPIL", "NAME", d.pupilName);
    SetReadOnly(path, true);
}

std::optional<std::string> StoredPortName(const std::string& directory) {
    IniFile ini;
    if (!ini.Load(IniPath(directory)) || !ini.HasKey("LINK", "PORT_NAME")) return std::nullopt;
    return ini.ReadString("LINK", "PORT_NAME", kDefaultSettings.portName);
}

bool SaveSettings(const std::string& directory, std::string* error) {
    const std::string path = IniPath(directory);
    IniFile ini;
    const INI_FILE_DATA& s = iniFileData;
    bool ok                = ini.Load(path);
    ini.WriteInteger("EDIT", "BG_COLOR", s.bgColor);
    ini.WriteInteger("EDIT", "TXT_COLOR", s.txtColor);
    ini.WriteInteger("EDIT", "TXT_SIZE", s.txtSize);
    ini.WriteInteger("EDIT", "TXT_FONT", s.txtFont);
    ini.WriteInteger("EDIT", "VAL1", s.val1);
    ini.WriteInteger("EDIT", "VAL2", s.val2);
    ini.WriteInteger("EDIT", "HIGHLIGHT", s.highlight);
    ini.WriteInteger("EDIT", "TXT_ZOOM", s.textZoom);
    ini.WriteInteger("EDIT", "FOLLOW_RUN", s.followRun);
    ok = ini.WriteString("PCB", "PCB_NAME", s.pcbName) && ok;
    ini.WriteInteger("PCB", "PCB_VER", s.pcbVer);
    ini.WriteInteger("PCB", "SOFT_VER", s.softVer);
    ok = ini.WriteString("LINK", "PORT_NAME", s.portName) && ok;
    ok = ini.WriteString("LINK", "PORT_SPEED", s.portSpeed) && ok;
    // Only once a name was given: a file of a computer where nobody handed anything in stays as it was.
    if (!s.pupilName.empty() || ini.HasKey("PUPIL", "NAME"))
        ok = ini.WriteString("PUPIL", "NAME", s.pupilName) && ok;
    ok = ok && ini.Save(path);
    if (ok) SetReadOnly(path, true);
    if (!ok && error) *error = "Unable to write to " + path;
    return ok;
}

} // namespace quorvel

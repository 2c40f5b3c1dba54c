// The settings record, its ini file "Quorvel.ini" in the settings folder, and the editor colours.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/program_directory.h"

namespace quorvel {

struct INI_FILE_DATA {
    std::string pcbName;        // [PCB] PCB_NAME, carried only
    std::string portSpeed;      // [LINK] PORT_SPEED, carried only: the port always runs at 57600
    std::string portName;       // [LINK] PORT_NAME
    std::int16_t pcbVer    = 0; // [PCB] PCB_VER, carried only
    std::int16_t softVer   = 0; // [PCB] SOFT_VER, carried only
    std::int16_t bgColor   = 0; // [EDIT] BG_COLOR: editor background index
    std::int16_t txtColor  = 0; // [EDIT] TXT_COLOR: editor text index
    std::int16_t txtSize   = 0; // [EDIT] TXT_SIZE, carried only
    std::int16_t txtFont   = 0; // [EDIT] TXT_FONT, carried only
    std::int16_t val1      = 0; // [EDIT] VAL1, carried only
    std::int16_t val2      = 0; // [EDIT] VAL2, carried only
    std::int16_t highlight = 1; // [EDIT] HIGHLIGHT: 0 turns the editor's word colours off
    // [EDIT] TXT_ZOOM: the editor's and the console's text size in per cent (Ctrl+plus, Ctrl+minus,
    // Ctrl+0); TXT_SIZE stays as the file had it.
    std::int16_t textZoom = 100;
    // [EDIT] FOLLOW_RUN, after TXT_ZOOM: 1, the editor's view follows the line the virtual board runs
    // (never the caret); 0 leaves the view where the user put it.
    std::int16_t followRun = 1;
    // [CLASS] TEST: 1, a test ("контрольная"): while a lesson task is open the help, the examples and
    // whatever else a test hides are closed (src/view/classroom.h).
    std::int16_t test = 0;
    // [WEB] ADDRESS: where the page is served (its address as a pupil's browser opens it), for links
    // that carry a program to it; empty, the window makes no such link.
    std::string webAddress;
    // [PUPIL] NAME: who hands in work from this computer (UTF-8 here, CP1251 in the file), asked at the
    // first hand-in and changed in the settings dialog; empty until then.
    std::string pupilName;
};

// What a missing key yields.
inline const INI_FILE_DATA kDefaultSettings{"QUORVEL", "57600", "COM1", 1, 1, 0, 4, 0, 0, 0, 0, 1, 100, 1, 0, "", ""};

// What a first start, with no settings saved at all, yields: the built-in virtual board, so that the
// program shows itself working before anyone has chosen a port.
inline const INI_FILE_DATA kFirstRunSettings = [] {
    INI_FILE_DATA settings = kDefaultSettings;
    settings.portName      = "VIRTUAL";
    return settings;
}();

// The one instance, read-only: strings empty and integers 0 until the first LoadSettings. It changes
// only through LoadSettings and SetSettings.
extern const INI_FILE_DATA& iniFileData;
// Replaces the settings in memory (the settings dialog's Save, before it writes them).
void SetSettings(const INI_FILE_DATA& settings);

class IniFile;

// A school's classroom preset: a file of the same sections and keys as the user's, read before it,
// whose [LOCK] section names keys fixed at the preset's value ("PORT_NAME=1"; a key is named without
// its section, as every key name is used once). Each field is, in this order of precedence: its
// default, the preset's value, the user's value unless the key is locked.
struct SettingsLayers {
    INI_FILE_DATA settings;
    std::set<std::string, std::less<>> locked; // upper-case key names, e.g. "PORT_NAME"
};
SettingsLayers LayerSettings(const IniFile& preset, const IniFile& user, const INI_FILE_DATA& defaults);
// The section of a key the record has ("PORT_NAME": "LINK"); nullptr for a key it has not. Upper case.
const char* SettingSection(std::string_view key);

// directory (SettingsDirectory()) ends with its separator. A missing file is created empty (a directory
// that cannot be written is not reported); while the file is missing or empty every field takes its
// first-run value. A symbolic link is read through; a dangling one, or a directory in the file's place,
// reads as empty and nothing is created. preset: the classroom preset's path (SystemPresetFile), empty
// or missing for none; it is only read.
void LoadSettings(const std::string& directory, const std::string& preset = {});
// Whether the last LoadSettings found the key locked by the preset: the settings dialog shows it fixed
// and SaveSettings leaves it out of the user's file.
bool SettingLocked(std::string_view key);
// PORT_NAME as the file holds it; nothing when the file or the key is missing. Reads only: unlike
// LoadSettings it creates nothing and leaves the file's mode alone.
std::optional<std::string> StoredPortName(const std::string& directory);
// Writes every key that is not locked (a locked key already in the file is left as it is there).
// False when the file cannot be written; the old file is then untouched. error: "Unable to write to %s".
// Through a symbolic link the file it names is written (a dangling link's is created); the link stays.
bool SaveSettings(const std::string& directory, std::string* error = nullptr);

// Colour index to RGB (0xRRGGBB); nothing for an index outside the table (the colour stays as it was).
struct EditorColorTable {
    static std::optional<std::uint32_t> Background(int index);
    static std::optional<std::uint32_t> Text(int index);
};

} // namespace quorvel

// The classroom's rule for the page, the desktop's own (LayerSettings): classroom.json's settings and
// locks over what the page keeps, and whether a test closes a command now.
#include <emscripten/bind.h>

#include <string>

#include "platform/ini_file.h"
#include "settings/settings.h"
#include "view/classroom.h"

namespace quorvel::web {
namespace {

using emscripten::val;

// The page's fields and the keys they are in the settings file: the page keeps these of the record.
struct PageField {
    const char* name;
    const char* key;
    bool flag; // a boolean on the page, 0 or 1 in the file
};
constexpr PageField kPageFields[] = {
    {"bgColor", "BG_COLOR", false},   {"txtColor", "TXT_COLOR", false}, {"highlight", "HIGHLIGHT", true},
    {"portName", "PORT_NAME", false}, {"test", "TEST", true},
};

// One value of the page or of classroom.json into the file's form: numbers as integers, booleans as
// 0 or 1, strings as they are; anything else is left out, as a key the file does not have.
void Put(IniFile& ini, const char* key, const val& value) {
    const char* section = SettingSection(key);
    if (!section) return;
    const std::string type = value.typeOf().as<std::string>();
    if (type == "number")
        ini.WriteInteger(section, key, static_cast<std::int32_t>(value.as<double>()));
    else if (type == "boolean")
        ini.WriteInteger(section, key, value.as<bool>() ? 1 : 0);
    else if (type == "string")
        ini.WriteString(section, key, value.as<std::string>());
}

bool IsObject(const val& v) {
    return v.typeOf().as<std::string>() == "object" && !v.isNull();
}

// stored: the page's settings as kept, only the fields it has; classroom: classroom.json as read
// ({settings: {KEY: value}, lock: [KEY, ...]}), or undefined. Gives {settings, locked: [field names]}.
val ClassroomSettings(val stored, val classroom) {
    IniFile user;
    if (IsObject(stored))
        for (const PageField& f : kPageFields)
            if (stored.hasOwnProperty(f.name)) Put(user, f.key, stored[f.name]);
    IniFile preset;
    if (IsObject(classroom)) {
        const val settings = classroom["settings"];
        if (IsObject(settings)) {
            const val keys = val::global("Object").call<val>("keys", settings);
            for (unsigned i = 0; i < keys["length"].as<unsigned>(); ++i) {
                const std::string key = keys[i].as<std::string>();
                Put(preset, key.c_str(), settings[key]);
            }
        }
        const val lock = classroom["lock"];
        if (val::global("Array").call<bool>("isArray", lock))
            for (unsigned i = 0; i < lock["length"].as<unsigned>(); ++i)
                if (lock[i].isString()) preset.WriteInteger("LOCK", lock[i].as<std::string>(), 1);
    }
    const SettingsLayers layers = LayerSettings(preset, user, kFirstRunSettings);
    val settings                = val::object();
    settings.set("bgColor", layers.settings.bgColor);
    settings.set("txtColor", layers.settings.txtColor);
    settings.set("highlight", layers.settings.highlight != 0);
    settings.set("portName", layers.settings.portName);
    settings.set("test", layers.settings.test != 0);
    val locked = val::array();
    for (const PageField& f : kPageFields)
        if (layers.locked.contains(f.key)) locked.call<void>("push", std::string(f.name));
    val result = val::object();
    result.set("settings", settings);
    result.set("locked", locked);
    return result;
}

bool CommandClosedForTest(const std::string& command, bool test, bool taskOpen) {
    return ClosedForTest(command, test, taskOpen);
}

val ClassroomTexts() {
    val texts = val::object();
    texts.set("helpClosed", std::string(kHelpClosedForTest));
    texts.set("closed", std::string(kClosedForTest));
    texts.set("indicator", std::string(kTestIndicator));
    texts.set("fixedBySchool", std::string(kFixedBySchool));
    return texts;
}

} // namespace

EMSCRIPTEN_BINDINGS(quorvel_classroom) {
    emscripten::function("classroomSettings", &ClassroomSettings);
    emscripten::function("closedForTest", &CommandClosedForTest);
    emscripten::function("classroomTexts", &ClassroomTexts);
}

} // namespace quorvel::web

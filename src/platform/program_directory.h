// Where the program and the tools find their files. Every folder here ends with its separator.
//
// A portable copy (the build folder, an unpacked copy on a stick) keeps everything beside the
// executable; an installed copy reads its images from <prefix>/share/quorvel/ and keeps each user's
// settings in that user's config folder.
#pragma once

#include <string>

namespace quorvel {

// The directory of the running executable.
std::string ExecutableDirectory();

// The folder of Quorvel.ini, the virtual board's EEPROM and the recovery file, for this run: beside
// the executable when that folder is writable and holds Quorvel.ini or a "portable" marker, else
// $XDG_CONFIG_HOME/quorvel/ (default ~/.config/quorvel/), created here if missing.
std::string SettingsDirectory();

// The same decision for a given executable folder, from the environment (XDG_CONFIG_HOME, HOME);
// creates nothing.
std::string ChooseSettingsDirectory(const std::string& executableDirectory);

// The school's classroom preset for this executable: nothing ("") for a portable copy, which carries
// its own settings; else the first quorvel/Quorvel.ini found in $XDG_CONFIG_DIRS (default /etc/xdg),
// whose folders are searched in the order given. "" when there is none.
std::string SystemPresetFile(const std::string& executableDirectory);

// The folder that holds Res/: the executable's when Res/ is there, else <exe>/../share/quorvel/.
std::string ResourceDirectory(const std::string& executableDirectory);

// The default folder of program files: a portable copy's folder (where its settings are), else the
// user's home.
std::string ProgramFilesDirectory(const std::string& executableDirectory);

// The settings file's name, wherever its folder is.
inline constexpr const char* kIniFileName = "Quorvel.ini";
// The name of the marker that makes a writable executable folder a portable copy.
inline constexpr const char* kPortableMarker = "portable";

} // namespace quorvel

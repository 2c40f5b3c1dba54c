// The folders a run of the program works with.
#pragma once

#include <string>

#include "document/examples.h"

namespace quorvel {

// Where the program finds its files; each folder ends with '/'.
struct ProgramEnvironment {
    // Quorvel.ini, the virtual board's EEPROM and the recovery file.
    std::string directory;
    // How often an edited, unsaved text is written to the recovery file.
    int recoveryIntervalMs = 30000;
    // The folder that holds Res/ (and examples/ beside it), and the default program file's; empty:
    // directory.
    std::string resources = {};
    std::string programs  = {};
    // The school's classroom preset, read before Quorvel.ini (SystemPresetFile); empty: none.
    std::string preset = {};

    const std::string& Resources() const { return resources.empty() ? directory : resources; }
    std::string Examples() const { return ExamplesDirectory(Resources()); }
    const std::string& Programs() const { return programs.empty() ? directory : programs; }
};

} // namespace quorvel

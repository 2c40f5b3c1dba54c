// The example programs a learner opens from the tool bar (Ctrl+E) as new, unsaved work: their files
// and titles in the order a course takes them. Each file is a program file in examples/ (CP1251,
// CR LF) whose first line is "// " and its title.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "document/program_file.h"

namespace quorvel {

struct ExampleProgram {
    std::string_view file;  // in the examples' folder
    std::string_view title; // UTF-8
};

// Every example, in order.
std::span<const ExampleProgram> ExamplePrograms();

// The program a page's very first visit starts with, to be run at once: short, its remarks saying what
// it does, passing the check and blinking порт_1's lamps. UTF-8, LF after every line.
std::string_view StarterProgram();

// The examples' folder beside Res/, wherever the program finds Res/ (ResourceDirectory): next to a
// portable copy's executable, or <prefix>/share/quorvel/examples/ for an installed one. Ends with '/'.
std::string ExamplesDirectory(const std::string& resourceDirectory);

// An example's file, read as Open reads a program file.
ProgramFileRead ReadExample(const std::string& examplesDirectory, const ExampleProgram& example);

} // namespace quorvel

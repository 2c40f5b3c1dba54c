// The classroom's rules for both editions: which commands a test ("контрольная") closes while a lesson
// task is being done, and what is said where the school fixed something.
#pragma once

#include <array>
#include <string_view>

#include "view/command_keys.h"

namespace quorvel {

// The commands a test closes, by their names in the command table: the help, the examples and sharing
// the program with someone else.
inline constexpr std::array<std::string_view, 3> kClosedInTest = {"help", "examples", "share"};

// Whether a command is closed now: a test is on and a lesson task is open.
constexpr bool ClosedForTest(std::string_view command, bool test, bool taskOpen) {
    if (!test || !taskOpen) return false;
    for (std::string_view closed : kClosedInTest)
        if (closed == command) return true;
    return false;
}

// What F1 (or any way to the help) says while the help is closed.
inline constexpr std::string_view kHelpClosedForTest = "Справка закрыта на время контрольной";
// What the other commands a test closes say when asked for.
inline constexpr std::string_view kClosedForTest = "Закрыто на время контрольной";
// The indicator of a test in progress.
inline constexpr std::string_view kTestIndicator = "контрольная";
// What a setting the school's preset locked says beside it.
inline constexpr std::string_view kFixedBySchool = "задано школой, изменить нельзя";

// A name of the list that no command of the table has yet is one that is still to come ("share");
// a name that is there must be spelled as the table spells it, which this keeps so.
constexpr bool ClosedNamesAreCommandsOrToCome() {
    for (std::string_view closed : kClosedInTest) {
        bool found = false;
        for (const CommandKey& c : kCommandKeys) found = found || c.command == closed;
        if (!found && closed != "share") return false;
    }
    return true;
}
static_assert(ClosedNamesAreCommandsOrToCome(), "a test closes a command the table does not have");

} // namespace quorvel

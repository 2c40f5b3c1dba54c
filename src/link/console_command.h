// A console line as the console acts on it, and the words it writes for the board's answer. The
// window's console and the command-line tool both read lines here, so a line goes to the board in the
// same way from either.
#pragma once

#include <string>
#include <string_view>

#include "language/command_word.h"
#include "link/exchange_scheduler.h"

namespace quorvel {

// The line a command is reported on: this text, then the outcome's text once the board answered.
inline constexpr std::string_view kConsoleRunningText = ">>выполняю... ";

enum class ConsoleAction {
    Clear,   // the console clears its own text; nothing is sent
    Send,    // one transaction: request, word, waits
    Error,   // the line does not compile: errorLine is written, nothing is sent
    Nothing, // no command at all (">" alone)
};

struct ConsoleStep {
    ConsoleAction action = ConsoleAction::Nothing;
    Request request      = Request::DirectCommand;
    CommandWord word     = 0; // the direct command's word
    Waits waits;
    std::string errorLine; // UTF-8: ">>" and the error's text
};

// bytes: the line in CP1251; invalid: the text it came from held a character CP1251 cannot hold.
ConsoleStep ReadConsoleLine(std::string_view bytes, bool invalid);

enum class ConsoleResult { Done, NoAnswer, Refused, MemoryFailure };

ConsoleResult JudgeConsoleOutcome(Request request, const Outcome& outcome);
// The text written after kConsoleRunningText (UTF-8).
std::string_view ConsoleResultText(ConsoleResult result);

} // namespace quorvel

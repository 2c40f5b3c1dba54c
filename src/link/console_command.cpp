/*
 * Turns one console line into a step to act on, and later the board's outcome into a result and
 * its words. BoardSession::RunConsoleLine reads the line first and, for a Send, starts one
 * transaction from the step's request, word and waits. The same request must then go to
 * JudgeConsoleOutcome, because it decides how the status is read. No state is kept between calls.
 */
#include "link/console_command.h"

#include "language/compiler.h"

namespace quorvel {
namespace {

constexpr std::string_view kClearWord = "\x3E\xEE\xF7\xE8\xF1\xF2\xE8\xF2\xFC"; // >очистить
constexpr std::string_view kResetWord = "\x3E\xF1\xE1\xF0\xEE\xF1";             // >сброс

constexpr Waits kResetWaits{10, 50, 0, 50, 10};
constexpr Waits kEepromWaits{20, 50, 50, 100, 50}; // a 50 ms pause before the reply wait
constexpr Waits kDirectWaits{20, 50, 0, 20, 50};

bool IsEeprom(Request request) {
    return request == Request::EepromWrite || request == Request::EepromErase;
}

} // namespace

ConsoleStep ReadConsoleLine(std::string_view bytes, bool invalid) {
    ConsoleStep step;
    if (invalid) {
        step.action    = ConsoleAction::Error;
        step.errorLine = ">>" + std::string(kInvalidCharacterText);
        return step;
    }
    // Only the start of the line is compared, so text after the word is ignored; a line shorter
    // than the word simply does not match. Both fixed words are tried before the compiler sees the
    // line.
    if (bytes.substr(0, kClearWord.size()) == kClearWord) {
        step.action = ConsoleAction::Clear;
        return step;
    }
    if (bytes.substr(0, kResetWord.size()) == kResetWord) {
        step.action  = ConsoleAction::Send;
        step.request = Request::BoardReset;
        step.waits   = kResetWaits;
        return step;
    }
    CompiledCommand compiled;
    CompileConsoleLine(bytes, compiled);
    // ceNoCommand is not reported: it passes every branch below and leaves the action at Nothing.
    if (compiled.error != ceNone && compiled.error != ceNoCommand) {
        step.action    = ConsoleAction::Error;
        step.errorLine = ">>" + std::string(ConsoleErrorText(compiled.error));
    } else if (compiled.error == ceNone && compiled.kind == ckService) {
        step.action  = ConsoleAction::Send;
        step.request = compiled.command == op::kEepromWrite ? Request::EepromWrite : Request::EepromErase;
        // A plain command whose word is 0, or any other kind, also ends as Nothing, so no empty
        // word is sent.
        step.waits   = kEepromWaits;
    } else if (compiled.error == ceNone && compiled.kind == ckPlain && compiled.command != 0) {
        step.action  = ConsoleAction::Send;
        step.request = Request::DirectCommand;
        step.word    = compiled.command;
        step.waits   = kDirectWaits;
    }
    return step;
}

ConsoleResult JudgeConsoleOutcome(Request request, const Outcome& outcome) {
    // Tested first, so that a missing reply is never judged by its status.
    if (!outcome.Answered()) return ConsoleResult::NoAnswer;
    if (IsEeprom(request)) // other bits do not count here
        return (outcome.status & frame::kStatusBoardError) ? ConsoleResult::MemoryFailure
                                                           : ConsoleResult::Done;
    // For a reset or a direct command any nonzero status is a refusal, even one whose bits an
    // EEPROM request would ignore and report as Done.
    return outcome.status != 0 ? ConsoleResult::Refused : ConsoleResult::Done;
}

std::string_view ConsoleResultText(ConsoleResult result) {
    switch (result) {
    case ConsoleResult::Done:
        break;
    case ConsoleResult::NoAnswer:
        return " ОШИБКА: плата не отвечает ! ";
    case ConsoleResult::Refused:
        return " ОШИБКА: команда отклонена!";
    case ConsoleResult::MemoryFailure:
        return " ОШИБКА: сбой памяти Quorvel !";
    }
    return " OK";
}

} // namespace quorvel

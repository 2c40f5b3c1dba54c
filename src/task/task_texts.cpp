/*
 * Writes the parts of a task and the outcome of its checks as Russian text, and reads from a
 * board's state the number a check compares. TargetName, ValueText and TimeText are the building
 * blocks from which ExpectationText makes a whole condition. The verdict functions put ready
 * strings and counts into one line, looking first at whether the program itself was accepted. The
 * functions keep no state of their own. LowerCase serves both the note names here and the reader's
 * matching of words.
 */
#include "task/task_texts.h"

#include "protocol/status_signals.h"

namespace quorvel {

// Works on the bytes in place and never changes their number, so an offset in the result is valid
// in the original too; the task reader cuts header lines on that basis.
std::string LowerCase(std::string_view utf8) {
    std::string lower(utf8);
    for (std::size_t i = 0; i < lower.size(); ++i) {
        // Plain char may be signed, and then a comparison with 0xD0 would never hold; hence the
        // unsigned view.
        auto& c = reinterpret_cast<unsigned char&>(lower[i]);
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<unsigned char>(c + ('a' - 'A'));
            continue;
        }
        // A lone D0 at the very end has no second byte to look at and stays as it is.
        if (c != 0xD0 || i + 1 == lower.size()) continue;
        // А..П (D0 90..9F) become а..п (D0 B0..BF); Р..Я (D0 A0..AF) р..я (D1 80..8F); Ё (D0 81) ё (D1 91).
        auto& next = reinterpret_cast<unsigned char&>(lower[i + 1]);
        if (next >= 0x90 && next <= 0x9F) {
            next = static_cast<unsigned char>(next + 0x20);
        } else if (next >= 0xA0 && next <= 0xAF) {
            c    = 0xD1;
            next = static_cast<unsigned char>(next - 0x20);
        } else if (next == 0x81) {
            c    = 0xD1;
            next = 0x91;
        }
        // Steps over the second byte of the pair, which has been dealt with along with the first.
        ++i;
    }
    return lower;
}

std::string TargetName(const TaskTarget& target) {
    const std::string n = std::to_string(target.number);
    switch (target.object) {
    case TaskObject::Port:
        return "порт_" + n;
    case TaskObject::PortLine:
        return "порт_" + n + "." + std::to_string(target.line);
    case TaskObject::Relay:
        return "реле_" + n;
    case TaskObject::Key:
        return "ключ_" + n;
    case TaskObject::Sound:
        return "звук";
    case TaskObject::VarA:
        return "А";
    case TaskObject::VarB:
        return "В";
    case TaskObject::End:
        return "конец";
    }
    return {};
}

// Ports, lines, relays and keys are numbered from 1 and stored from 0, so "порт_1.3" reads bit 2
// of ports[0]. The numbers are not checked here: the caller must pass a target the board has.
int TargetValue(const BoardState& state, const TaskTarget& target) {
    const auto bit = [](unsigned byte, int index) { return static_cast<int>((byte >> index) & 1u); };
    switch (target.object) {
    case TaskObject::Port:
        return state.ports[static_cast<std::size_t>(target.number - 1)];
    case TaskObject::PortLine:
        return bit(state.ports[static_cast<std::size_t>(target.number - 1)], target.line - 1);
    case TaskObject::Relay:
        return bit(state.relays, target.number - 1);
    case TaskObject::Key:
        return bit(state.keys, target.number - 1);
    case TaskObject::Sound:
        return state.sound;
    case TaskObject::VarA:
        return state.a;
    case TaskObject::VarB:
        return state.b;
    case TaskObject::End:
        return state.runState == BoardStatus::kStopped ? 1 : 0;
    }
    return 0;
}

namespace {

std::string Bits(int value) {
    std::string bits;
    for (int line = 0; line < 8; ++line) bits += ((value >> line) & 1) != 0 ? '1' : '0';
    return bits;
}

} // namespace

std::string TaskNoteName(int code) {
    return LowerCase(NoteName(static_cast<unsigned>(code)));
}

std::string ValueText(const TaskTarget& target, const TaskValue& value) {
    const bool port = target.object == TaskObject::Port;
    // Sound asked for as on or off is still shown by its note, so the reader sees which one plays.
    // Without a name, 0 becomes "выкл" and another code its number.
    if (target.object == TaskObject::Sound &&
        (value.form == ValueForm::Note || value.form == ValueForm::OnOff)) {
        const std::string note = TaskNoteName(value.value);
        return note.empty() ? value.value == 0 ? "выкл" : std::to_string(value.value) : note;
    }
    switch (value.form) {
    case ValueForm::Bits:
        return port ? Bits(value.value) : std::to_string(value.value);
    case ValueForm::OnOff:
        // All eight lines make a port "вкл", so 255 is on for it and 1 for other targets. A port
        // holding 3 is neither on nor off and comes out as "11000000".
        if (value.value == (port ? 255 : 1)) return "вкл";
        if (value.value == 0) return "выкл";
        return port ? Bits(value.value) : std::to_string(value.value);
    case ValueForm::Number:
    case ValueForm::Note:
        break;
    }
    return std::to_string(value.value);
}

// Only whole seconds are written in seconds: 2000 gives "2 с", 1500 gives "1500 мс" and 0 gives "0
// мс".
std::string TimeText(std::int64_t ms) {
    if (ms != 0 && ms % 1000 == 0) return std::to_string(ms / 1000) + " с";
    return std::to_string(ms) + " мс";
}

std::string ExpectationText(const TaskExpectation& e) {
    const std::string name = TargetName(e.target);
    // A blink is described by its times alone, so it returns before any value is written.
    if (e.kind == TaskExpectation::Kind::Blink)
        return name + " мигает: вкл " + TimeText(e.onMs) + ", выкл " + TimeText(e.offMs) + ", " +
               std::to_string(e.times) + " раз, допуск " + TimeText(e.toleranceMs);
    // The end of the program has no value to compare, so its name stands alone; a Now condition
    // gets no time after it.
    std::string text =
        e.target.object == TaskObject::End ? name : name + " = " + ValueText(e.target, e.value);
    if (e.kind == TaskExpectation::Kind::Within) text += " в пределах " + TimeText(e.spanMs);
    if (e.kind == TaskExpectation::Kind::Hold) text += " в течение " + TimeText(e.spanMs);
    return text;
}

std::string Ordinal(int n) {
    return std::to_string(n) + "-й";
}

std::string VerdictSummary(const TaskVerdict& verdict) {
    // A refused program is reported by its own text, and the counts of checks are left out.
    if (!verdict.program.passed) return "задание: программа не прошла проверку: " + verdict.program.text;
    std::string text = "задание: пройдено " + std::to_string(verdict.Passed()) + " из " +
                       std::to_string(verdict.checks.size());
    // FirstFailed gives a null pointer when no check failed, and the line then ends after the
    // counts.
    if (const CheckVerdict* failed = verdict.FirstFailed())
        text += "; не пройдена проверка " + std::to_string(failed->number) + ": " + failed->message;
    return text;
}

std::string VerdictBrief(const TaskVerdict& verdict) {
    // The line is named only when it is above 0; otherwise the refusal is given without a place.
    if (!verdict.program.passed)
        return verdict.program.line > 0 ? "задание: ошибка в строке " + std::to_string(verdict.program.line)
                                        : "задание: программа не прошла проверку";
    return "задание: пройдено " + std::to_string(verdict.Passed()) + " из " +
           std::to_string(verdict.checks.size());
}

std::string CheckLine(const CheckVerdict& verdict) {
    // passed is tested before reached, so the dash is left for a check the run never came to,
    // apart from one that failed.
    const std::string head = std::string(verdict.passed    ? "✓ "
                                         : verdict.reached ? "✗ "
                                                           : "– ") +
                             std::to_string(verdict.number) + ". " + verdict.message;
    return verdict.reached ? head : head + " (не проверялась)";
}

std::string CheckDetail(const CheckVerdict& verdict) {
    // An unreached check has nothing observed to set against what was expected, so it gives no
    // detail, just like a passed one.
    if (verdict.passed || !verdict.reached) return {};
    return "ожидалось: " + verdict.expected + "; на деле: " + verdict.seen + " (время платы " +
           TimeText(verdict.atMs) + ")";
}

} // namespace quorvel

/*
 * Turns a stepped program line and its command word into one Russian sentence for the learner.
 * DescribeLineStep trims the source text, picks the outcome from the step's kind and joins the two
 * with a colon; for a command that ran or a pause that was skipped, it takes the wording from
 * DescribeCommand. DescribeCommand decodes the word mostly by its high byte, with the low byte as
 * operand, and passes what it does not recognise to Arithmetic. No state is kept between calls.
 */
#include "board/step_description.h"

#include <bit>
#include <cstdio>

#include "protocol/status_signals.h"

namespace quorvel {
namespace {

// A one-bit mask switches its line on; its complement switches it off.
struct Line {
    int number; // 1-based
    bool on;
};
Line LineOf(std::uint8_t mask) {
    if (std::popcount(mask) == 1) return {std::countr_zero(mask) + 1, true};
    // The operand of ~ is promoted to int, so the cast brings the result back to eight unsigned
    // bits; std::countr_zero accepts only unsigned types.
    return {std::countr_zero(static_cast<std::uint8_t>(~mask)) + 1, false};
}

// The reverse of the usual binary notation: 0x05 gives "10100000".
std::string Bits(std::uint8_t value) { // line 1 first, as a program writes a port's value
    std::string bits;
    for (int bit = 0; bit < 8; ++bit) bits += (value >> bit) & 1 ? '1' : '0';
    return bits;
}

std::string Number(int n) {
    return std::to_string(n);
}

// The object a save or restore word names, in the help's words.
std::string ObjectName(std::uint8_t object) {
    if (object >= 1 && object <= 7) return "порт_" + Number(object);
    switch (object) {
    case object::kAllPorts:
        return "все порты";
    case object::kVarA:
        return "А";
    case object::kVarB:
        return "В";
    case object::kKeys:
        return "все ключи";
    case object::kRelays:
        return "все реле";
    default:
        return {};
    }
}

// n matters only for the set, add and subtract words; the others work between А and В or shift А.
// The empty result for an unknown high byte becomes DescribeCommand's answer for a word that is no
// command.
std::string Arithmetic(std::uint8_t high, std::uint8_t n) {
    switch (high) {
    case op::kSetA:
        return "А = " + Number(n);
    case op::kSetB:
        return "В = " + Number(n);
    case op::kAddA:
        return "А увеличена на " + Number(n);
    case op::kAddB:
        return "В увеличена на " + Number(n);
    case op::kSubA:
        return "А уменьшена на " + Number(n);
    case op::kSubB:
        return "В уменьшена на " + Number(n);
    case op::kAFromB:
        return "А получила значение В";
    case op::kBFromA:
        return "В получила значение А";
    case op::kAPlusB:
        return "к А прибавлена В";
    case op::kAMinusB:
        return "из А вычтена В";
    case op::kBPlusA:
        return "к В прибавлена А";
    case op::kBMinusA:
        return "из В вычтена А";
    case op::kAShiftLeft:
        return "А сдвинута влево на один разряд";
    case op::kAShiftRight:
        return "А сдвинута вправо на один разряд";
    default:
        return {};
    }
}

// Tenths are cut, not rounded, and follow a decimal comma: 2550 ms gives 2 and 550 / 100 = 5, so
// "2,5 с".
std::string Seconds(std::int64_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld,%lld с", static_cast<long long>(ms / 1000),
                  static_cast<long long>(ms % 1000 / 100));
    return text;
}

// The line without its remark and outer blanks; a skipped conditional line up to its condition.
std::string_view Trimmed(std::string_view text) {
    // The remark goes first, so that blanks standing before it become trailing ones and are
    // trimmed below.
    if (const std::size_t remark = text.find("//"); remark != std::string_view::npos)
        text = text.substr(0, remark);
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

} // namespace

std::string DescribeCommand(CommandWord word) {
    const std::uint8_t high = High(word), low = Low(word);
    if ((word & op::kJumpMask) == op::kJumpTag) return "переход: программа продолжается с метки";
    // The base itself is excluded: offsets 1 to 7 from it are the port number.
    if (high > op::kPortBitBase && high <= op::kPortBitBase + 7) {
        const Line line = LineOf(low);
        return "линия " + Number(line.number) + " порта " + Number(high - op::kPortBitBase) +
               (line.on ? " включена" : " выключена");
    }
    if (high > op::kPortLoadBase && high <= op::kPortLoadBase + 7) {
        const std::string port = Number(high - op::kPortLoadBase);
        if (low == 0xFF) return "все линии порта " + port + " включены";
        if (low == 0) return "все линии порта " + port + " выключены";
        return "линии порта " + port + " = " + Bits(low);
    }
    switch (high) {
    case op::kAllPorts:
        return low == 0xFF ? "все линии всех портов включены"
               : low == 0  ? "все линии всех портов выключены"
                           : "все порты = " + Bits(low);
    case op::kRelays: {
        const Line line = LineOf(low);
        return "реле " + Number(line.number) + (line.on ? " включено" : " выключено");
    }
    case op::kKeys: {
        const Line line = LineOf(low);
        return "ключ " + Number(line.number) + (line.on ? " включен" : " выключен");
    }
    case op::kSound:
        return low == 0 ? "звук выключен" : "звучит нота " + NoteName(low);
    case op::kPortFromA:
    case op::kPortFromB:
        return "порт " + Number(low) + " получил двоичное значение " + (high == op::kPortFromA ? "А" : "В");
    case op::kPauseSecond:
        return "пауза " + Seconds(1000);
    case op::kPauseTenths:
        return "пауза " + Seconds(100 * low);
    case op::kReturn:
        return "возврат: программа продолжается после последнего перехода";
    case op::kSave1:
    case op::kSave2:
        return ObjectName(low) + " сохранено в сохр_" + (high == op::kSave1 ? "1" : "2");
    case op::kRestore1:
    case op::kRestore2:
        return ObjectName(low) + " восстановлено из сохр_" + (high == op::kRestore1 ? "1" : "2");
    default:
        return Arithmetic(high, low);
    }
}

std::string DescribeLineStep(std::string_view lineText, const LineStep& step) {
    std::string_view text = Trimmed(lineText);
    std::string what;
    switch (step.kind) {
    case LineStep::Kind::Ended:
        return "программа закончилась";
    case LineStep::Kind::Skipped:
        // Cuts "если кн_1==вкл тогда порт_1 = вкл" to "если кн_1==вкл", so the command that did
        // not run is not shown. The space in the search string keeps a blank from being left at
        // the end; when the word is not found, the text stays whole.
        if (const std::size_t then = text.find(" тогда"); then != std::string_view::npos)
            text = text.substr(0, then);
        what = "условие не выполнено, команда пропущена";
        break;
    case LineStep::Kind::PauseSkipped:
        what = DescribeCommand(step.word) + " пропущена, без ожидания";
        if (step.conditional) what = "условие выполнено: " + what;
        break;
    case LineStep::Kind::Ran:
        what = DescribeCommand(step.word);
        if (step.conditional) what = "условие выполнено: " + what;
        break;
    }
    // A line with no text left gets the outcome alone, without a leading colon.
    return text.empty() ? what : std::string(text) + ": " + what;
}

} // namespace quorvel

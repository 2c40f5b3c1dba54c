// Readers of the condition of an "если" line. They leave the condition word in command and the
// position after the condition in rest; the wrapper moves the word into condition. Every failure
// inside a condition is a bad parameter.
#include "language/keywords.h"
#include "language/readers.h"

namespace quorvel {
namespace {

constexpr std::string_view kEqualsOperator = "==";

CompileError SucceedAt(CompiledCommand& result, CommandWord word, Cursor end) {
    result.rest = end.Position();
    return Succeed(result, word, end);
}

struct VariableConditionWords {
    std::uint8_t isZero, equals, greater, less;
};

// X == n | X > n | X < n, where X is the letter at the cursor.
CompileError ReadVarCondition(Cursor at, CompiledCommand& result, const VariableConditionWords& words) {
    std::size_t i = 1; // after the letter
    if (at[i] == kBlank) ++i;
    if (at[i] == kBlank) return Fail(result, ceParameter);

    enum class Comparison { Equal, Greater, Less } comparison;
    // "==" is the written form; "<=", ">=" and "=" before a digit are taken as equality too.
    if (at[i] == '=' || at[i + 1] == '=') {
        comparison = Comparison::Equal;
        i += kEqualsOperator.size();
    } else if (at[i] == '>') {
        comparison = Comparison::Greater;
        ++i;
    } else if (at[i] == '<') {
        comparison = Comparison::Less;
        ++i;
    } else {
        return Fail(result, ceParameter);
    }
    if (at[i] == kBlank) ++i;
    if (at[i] == kBlank) return Fail(result, ceParameter);

    const std::int16_t n = ReadNumber(at + i);
    if (n < 0 || n > 255) return Fail(result, ceParameter);
    // The end is counted from the value, so a leading zero leaves it on a digit.
    const std::size_t digits = n < 10 ? 1 : n < 100 ? 2 : 3;
    const auto value         = static_cast<std::uint8_t>(n);
    CommandWord word         = 0;
    switch (comparison) {
    case Comparison::Equal:
        word = n == 0 ? EncodeWord(words.isZero, 0) : EncodeWord(words.equals, value);
        break;
    case Comparison::Greater:
        word = EncodeWord(words.greater, value);
        break;
    case Comparison::Less:
        word = EncodeWord(words.less, value);
        break;
    }
    return SucceedAt(result, word, at + (i + digits));
}

} // namespace

// если УСЛОВИЕ        (one blank after the keyword; the condition starts with кн_, А or В)
CompileError ReadCondition(Cursor at, CompiledCommand& result) {
    std::size_t i = kw::kIf.size();
    if (at[i] == kBlank) ++i;
    if (at[i] == kBlank) return Fail(result, ceCommand);
    const Cursor condition = at + i;
    if (condition.StartsWith(kw::kButton_)) return ReadButtonCondition(condition, result);
    if (condition[0] == kw::kVarA) return ReadVarACondition(condition, result);
    if (condition[0] == kw::kVarB) return ReadVarBCondition(condition, result);
    return Fail(result, ceParameter);
}

// кн_х == вкл | кн_х == выкл        (x 1..4)
CompileError ReadButtonCondition(Cursor at, CompiledCommand& result) {
    std::size_t i     = kw::kButton_.size();
    const auto number = static_cast<std::uint8_t>(ReadNumber(at + i));
    if (number < 1 || number > 4) return Fail(result, ceParameter);
    ++i; // exactly one character is taken as the number
    if (at[i] == kBlank) ++i;
    if (at[i] == kBlank) return Fail(result, ceParameter);
    if (!(at + i).StartsWith(kEqualsOperator)) return Fail(result, ceParameter);
    i += kEqualsOperator.size();
    if (at[i] == kBlank) ++i;
    if (at[i] == kBlank) return Fail(result, ceParameter);
    std::size_t length = 0;
    const OnOff state  = ReadOnOff(at + i, &length);
    if (state == OnOff::Neither) return Fail(result, ceParameter);
    const std::uint8_t operation = state == OnOff::On ? op::kButtonPressed : op::kButtonReleased;
    return SucceedAt(result, EncodeWord(operation, BitMask(number, true)), at + (i + length));
}

// А == n | А > n | А < n
CompileError ReadVarACondition(Cursor at, CompiledCommand& result) {
    return ReadVarCondition(at, result, {op::kAIsZero, op::kAEquals, op::kAGreater, op::kALess});
}

// В == n | В > n | В < n
CompileError ReadVarBCondition(Cursor at, CompiledCommand& result) {
    return ReadVarCondition(at, result, {op::kBIsZero, op::kBEquals, op::kBGreater, op::kBLess});
}

} // namespace quorvel

/*
 * Executes command words on a BoardState and runs a program of them against a clock the caller
 * passes in. A word's high byte picks a handler from a table of ranges and its low byte is the
 * operand; jumps, returns, pauses and conditions stay outside that table because they steer step
 * or the schedule. Advance drives a run: it checks for a stop, then takes one word through
 * RunWord, or a whole line through RunLine when a pace is set, and moves nextWordMs on. While
 * pausing is set, step still names the pause word, so the next word is at step + 1.
 */
#include "board/machine.h"

#include <bit>
#include <utility>

namespace quorvel {
namespace {

// One bit set: switch it on; its complement: switch it off.
void ApplyBitMask(std::uint8_t& target, std::uint8_t mask) {
    // The count of set bits tells the two forms apart: 0x04 has one, so it is ORed in; 0xFB has
    // seven, so it is ANDed and clears bit 2. Any other mask is ANDed too: 0x00 clears the whole
    // byte, 0xFF changes nothing.
    if (std::popcount(mask) == 1)
        target = static_cast<std::uint8_t>(target | mask);
    else
        target = static_cast<std::uint8_t>(target & mask);
}

constexpr std::int64_t kPauseSecondMs = 1000;
constexpr std::int64_t kPauseTenthMs  = 100;
constexpr std::int64_t kMaxCatchUpMs  = 2000; // a clock that jumps far ahead does not replay hours
constexpr std::uint8_t kRelayBits     = 0x0F;
constexpr std::uint8_t kKeyBits       = 0x3F;
constexpr std::uint8_t kHighestNote   = 14;

} // namespace

namespace {

// The byte a save or restore word names: one port, А, В, the keys or the relays; null for none.
std::uint8_t* ObjectByte(BoardState& s, std::uint8_t object) {
    // Objects 1 to 7 are the ports, stored from index 0.
    if (object >= 1 && object <= s.ports.size()) return &s.ports[object - 1];
    switch (object) {
    case object::kVarA:
        return &s.a;
    case object::kVarB:
        return &s.b;
    case object::kKeys:
        return &s.keys;
    case object::kRelays:
        return &s.relays;
    default:
        return nullptr;
    }
}

// One function per family of output words: each takes the word's two bytes and says whether the word
// was one it carries out.
using Family = bool (*)(BoardState& s, std::uint8_t high, std::uint8_t low);

// The index is in range only because kOutputFamilies sends base + 1 to base + 7 here, giving
// ports[0] to ports[6]. LoadPort relies on the same.
bool SwitchPortBit(BoardState& s, std::uint8_t high, std::uint8_t low) {
    ApplyBitMask(s.ports[high - op::kPortBitBase - 1], low);
    return true;
}

bool SwitchRelay(BoardState& s, std::uint8_t, std::uint8_t low) {
    ApplyBitMask(s.relays, low);
    // The mask is a full byte, so a word such as 0x80 would set a bit with no relay behind it; the
    // upper four bits are dropped.
    s.relays &= kRelayBits;
    return true;
}

bool SwitchKey(BoardState& s, std::uint8_t, std::uint8_t low) {
    ApplyBitMask(s.keys, low);
    s.keys &= kKeyBits;
    return true;
}

bool LoadPort(BoardState& s, std::uint8_t high, std::uint8_t low) {
    s.ports[high - op::kPortLoadBase - 1] = low;
    return true;
}

bool Sound(BoardState& s, std::uint8_t, std::uint8_t low) {
    // 0 is accepted and silences the sound; a refused note leaves the current one playing.
    if (low > kHighestNote) return false;
    s.sound = low;
    return true;
}

bool LoadAllPorts(BoardState& s, std::uint8_t, std::uint8_t low) {
    s.ports.fill(low);
    return true;
}

bool PortFromVariable(BoardState& s, std::uint8_t high, std::uint8_t low) {
    // Here the low byte is a port number from 1, not a value; it is checked before anything is
    // written.
    if (low < 1 || low > s.ports.size()) return false;
    s.ports[low - 1] = high == op::kPortFromA ? s.a : s.b;
    return true;
}

// Arithmetic wraps around within eight bits.
bool Arithmetic(BoardState& s, std::uint8_t high, std::uint8_t low) {
    // Operands are promoted to int, so the masking does the wrapping: 250 + 10 = 260 becomes 4,
    // and 3 - 5 = -2 becomes 254.
    auto wrap = [](int v) { return static_cast<std::uint8_t>(v & 0xFF); };
    switch (high) {
    case op::kSetA:
        s.a = low;
        break;
    case op::kSetB:
        s.b = low;
        break;
    case op::kAddA:
        s.a = wrap(s.a + low);
        break;
    case op::kAddB:
        s.b = wrap(s.b + low);
        break;
    case op::kSubA:
        s.a = wrap(s.a - low);
        break;
    case op::kSubB:
        s.b = wrap(s.b - low);
        break;
    case op::kAFromB:
        s.a = s.b;
        break;
    case op::kBFromA:
        s.b = s.a;
        break;
    case op::kAPlusB:
        s.a = wrap(s.a + s.b);
        break;
    case op::kAMinusB:
        s.a = wrap(s.a - s.b);
        break;
    case op::kBPlusA:
        s.b = wrap(s.b + s.a);
        break;
    case op::kBMinusA:
        s.b = wrap(s.b - s.a);
        break;
    case op::kAShiftLeft:
        s.a = wrap(s.a << 1);
        break;
    case op::kAShiftRight:
        s.a = static_cast<std::uint8_t>(s.a >> 1);
        break;
    default:
        return false;
    }
    return true;
}

// A container keeps its single byte and its set of all ports apart, so saving one leaves the other
// as it was. A later single save replaces the earlier byte, whichever object that came from.
bool Save(BoardState& s, std::uint8_t high, std::uint8_t low) {
    SaveContainer& c = s.saves[high == op::kSave1 ? 0 : 1];
    if (low == object::kAllPorts) {
        c.ports = s.ports;
        return true;
    }
    const std::uint8_t* source = ObjectByte(s, low);
    if (!source) return false;
    c.value = *source;
    return true;
}

bool Restore(BoardState& s, std::uint8_t high, std::uint8_t low) {
    const SaveContainer& c = s.saves[high == op::kRestore1 ? 0 : 1];
    if (low == object::kAllPorts) {
        s.ports = c.ports;
        return true;
    }
    std::uint8_t* target = ObjectByte(s, low);
    if (!target) return false;
    *target = c.value;
    // The saved byte may come from a wider object: 0xFF saved from a port and restored to the keys
    // must end as 0x3F. Trimming both fields is harmless when the target was another one.
    s.keys &= kKeyBits;
    s.relays &= kRelayBits;
    return true;
}

struct FamilyRange {
    std::uint8_t first, last; // high bytes, inclusive
    Family execute;
};

// ExecuteOutput takes the first range that holds the high byte, so ranges must not overlap. The
// handlers index arrays and choose between two codes on the strength of these bounds; widening a
// range means checking its handler.
constexpr FamilyRange kOutputFamilies[] = {
    {op::kPortBitBase + 1, op::kPortBitBase + 7, SwitchPortBit},
    {op::kRelays, op::kRelays, SwitchRelay},
    {op::kKeys, op::kKeys, SwitchKey},
    {op::kPortLoadBase + 1, op::kPortLoadBase + 7, LoadPort},
    {op::kSound, op::kSound, Sound},
    {op::kAllPorts, op::kAllPorts, LoadAllPorts},
    {op::kPortFromA, op::kPortFromB, PortFromVariable},
    {op::kSetA, op::kAShiftRight, Arithmetic},
    {op::kSave1, op::kSave2, Save},
    {op::kRestore1, op::kRestore2, Restore},
};

} // namespace

// Touches neither step nor the schedule, so a program that is running goes on from where it was.
bool BoardMachine::ExecuteDirect(CommandWord word) {
    return ExecuteOutput(word);
}

bool BoardMachine::ExecuteOutput(CommandWord word) {
    const std::uint8_t high = High(word);
    for (const FamilyRange& family : kOutputFamilies)
        if (high >= family.first && high <= family.last) return family.execute(state, high, Low(word));
    return false;
}

namespace {

// The condition words: the next word runs only when they hold.
bool IsCondition(std::uint8_t high) {
    switch (high) {
    case op::kButtonPressed:
    case op::kButtonReleased:
    case op::kAIsZero:
    case op::kBIsZero:
    case op::kAEquals:
    case op::kBEquals:
    case op::kAGreater:
    case op::kBGreater:
    case op::kALess:
    case op::kBLess:
        return true;
    default:
        return false;
    }
}

} // namespace

bool BoardMachine::ConditionHolds(CommandWord word) const {
    const std::uint8_t n = Low(word);
    switch (High(word)) {
    case op::kButtonPressed:
        return (state.buttons & n) != 0;
    case op::kButtonReleased:
        return (state.buttons & n) == 0;
    case op::kAIsZero:
        return state.a == 0;
    case op::kBIsZero:
        return state.b == 0;
    case op::kAEquals:
        return state.a == n;
    case op::kBEquals:
        return state.b == n;
    case op::kAGreater:
        return state.a > n;
    case op::kBGreater:
        return state.b > n;
    case op::kALess:
        return state.a < n;
    case op::kBLess:
        return state.b < n;
    default:
        return false;
    }
}

// Breakpoints and pace survive this, as does the program; lastJumpFrom must go, or a return in the
// next run would land after a jump of the previous one.
void BoardMachine::BackToInitialState() {
    const std::uint8_t buttons = state.buttons;
    state                      = BoardState{};
    state.buttons              = buttons;
    lastJumpFrom               = -1;
    pausing                    = false;
    runTo.reset();
    resumedAt.reset();
    stoppedBefore = false;
}

void BoardMachine::LoadProgram(std::vector<CommandWord> words) {
    program = std::move(words);
    marked.clear(); // its marks were word indexes of the program it replaces
    BackToInitialState();
}

void BoardMachine::Start(std::int64_t nowMs) {
    // Starting a running program must not reset nextWordMs, which would cut short a pause under
    // way.
    if (state.runState == BoardStatus::kRunning) return;
    state.runState = BoardStatus::kRunning;
    // The next word is due at once, so a pause interrupted by Stop is not waited out again:
    // RunWord ends it and moves on.
    nextWordMs     = nowMs;
    resumedAt      = static_cast<std::uint16_t>(pausing ? state.step + 1 : state.step);
}

// Keeps step and pausing, so Start can resume; a program still at its initial state is not turned
// into a stopped one.
void BoardMachine::Stop() {
    if (state.runState == BoardStatus::kRunning) state.runState = BoardStatus::kStopped;
}

void BoardMachine::SetButton(int number, bool pressed) {
    if (number < 1 || number > 4) return;
    const auto bit = static_cast<std::uint8_t>(1u << (number - 1));
    state.buttons  = static_cast<std::uint8_t>(pressed ? state.buttons | bit : state.buttons & ~bit);
}

void BoardMachine::Advance(std::int64_t nowMs, const WordObserver& afterWord) {
    if (state.runState != BoardStatus::kRunning) return;
    // With nextWordMs at 1000 and nowMs at 10000 the lag is 9000, so the schedule moves to 8000
    // and the time before it is dropped, not replayed.
    if (nowMs - nextWordMs > kMaxCatchUpMs) nextWordMs = nowMs - kMaxCatchUpMs;
    while (state.runState == BoardStatus::kRunning && nextWordMs <= nowMs) {
        if (StopsBefore()) {
            state.runState = BoardStatus::kStopped;
            stoppedBefore  = true;
            // The run state has changed although no word ran, so the observer is told here too.
            if (afterWord) afterWord(nextWordMs);
            break;
        }
        // Taken before nextWordMs moves on, since the observer wants the time this word was due,
        // not the next one.
        const std::int64_t due = nextWordMs;
        if (paceMs > 0) {
            pacedLine = RunLine();
            // RunLine leaves the run state alone, so the end of the program has to be turned into
            // a stop here.
            if (pacedLine->kind == LineStep::Kind::Ended) state.runState = BoardStatus::kStopped;
            nextWordMs += paceMs;
        } else {
            nextWordMs += RunWord();
        }
        if (afterWord) afterWord(due);
    }
}

bool BoardMachine::StopsBefore() {
    const std::size_t next = pausing ? state.step + 1u : state.step;
    const bool resumed     = resumedAt && *resumedAt == next;
    // Cleared on the first check whatever the result: the mark is passed once, and a loop that
    // comes back to the same word stops there.
    resumedAt.reset();
    if (resumed) return false;
    const bool isMarked = next < marked.size() && marked[next];
    // An empty runTo differs from every index, so it never causes a stop.
    if (!isMarked && runTo != next) return false;
    // Reaching a breakpoint first also cancels the pending run-to.
    runTo.reset();
    // A pause under way is over: the marked word is next.
    if (pausing) {
        pausing    = false;
        state.step = static_cast<std::uint16_t>(next);
    }
    return true;
}

// Replaces the whole set. Marks are sized to the loaded program and steps beyond it are ignored,
// so this has to be called after LoadProgram, which clears them.
void BoardMachine::SetBreakpoints(const std::vector<std::uint16_t>& steps) {
    marked.assign(program.size(), false);
    for (const std::uint16_t step : steps)
        if (step < marked.size()) marked[step] = true;
}

void BoardMachine::SetRunTo(std::optional<std::uint16_t> step) {
    runTo = step;
}

void BoardMachine::SetPace(std::int64_t lineMs) {
    paceMs = lineMs > 0 ? lineMs : 0;
}

bool BoardMachine::TakeStopBefore() {
    return std::exchange(stoppedBefore, false);
}

LineStep BoardMachine::StepLine() {
    resumedAt.reset();
    const LineStep line = RunLine();
    state.runState      = BoardStatus::kStopped;
    return line;
}

LineStep BoardMachine::RunLine() {
    LineStep line;
    line.step = state.step;
    if (pausing) {
        // The pause under way ends now.
        pausing   = false;
        // Reports the full length of the pause, however much of it had already passed: a tenths
        // word with low byte 3 gives 300 ms.
        line.kind = LineStep::Kind::PauseSkipped;
        line.word = program[state.step];
        line.skippedMs =
            High(line.word) == op::kPauseSecond ? kPauseSecondMs : kPauseTenthMs * Low(line.word);
        ++state.step;
        return line;
    }
    if (state.step >= program.size()) return line; // Ended
    CommandWord word = program[state.step];
    if (IsCondition(High(word))) {
        line.conditional = true;
        line.condition   = word;
        const bool holds = ConditionHolds(word);
        // Filled in before the outcome is known, so a skipped line still tells which command it
        // guarded; it stays 0 if the condition is the last word.
        if (state.step + 1u < program.size()) line.word = program[state.step + 1u];
        if (!holds) {
            // Steps over the condition and its command. After a condition in the last word this
            // leaves step one past the program's size, which is why end checks use >= and not ==.
            state.step = static_cast<std::uint16_t>(state.step + 2);
            line.kind  = LineStep::Kind::Skipped;
            return line;
        }
        ++state.step;
        // The condition held but nothing follows it: kind is still Ended, with conditional set.
        if (state.step >= program.size()) return line;
        word = line.word;
    }
    line.word = word;
    if (High(word) == op::kPauseSecond || High(word) == op::kPauseTenths) {
        line.kind      = LineStep::Kind::PauseSkipped;
        line.skippedMs = High(word) == op::kPauseSecond ? kPauseSecondMs : kPauseTenthMs * Low(word);
        ++state.step;
        return line;
    }
    // The returned wait is dropped, as the caller decides the timing. Pauses were dealt with
    // above, so this call cannot set pausing.
    RunCommand(word);
    line.kind = LineStep::Kind::Ran;
    return line;
}

std::int64_t BoardMachine::RunWord() {
    if (pausing) {
        pausing = false;
        ++state.step;
    }
    // Also catches a jump whose target lies beyond the program.
    if (state.step >= program.size()) {
        state.runState = BoardStatus::kStopped; // the end of the program
        return kWordMs;
    }
    const CommandWord word = program[state.step];
    if (IsCondition(High(word))) {
        // When the condition holds, its command is the next word and runs one word time later,
        // unlike in RunLine, which takes both together.
        state.step = static_cast<std::uint16_t>(state.step + (ConditionHolds(word) ? 1 : 2));
        return kWordMs;
    }
    return RunCommand(word);
}

std::int64_t BoardMachine::RunCommand(CommandWord word) {
    const std::uint8_t high = High(word);
    if ((word & op::kJumpMask) == op::kJumpTag) {
        // Only the latest jump is remembered and a return does not clear it: after a jump at index
        // 4, a return goes to 5, and so does a second return with no jump between.
        lastJumpFrom = state.step;
        state.step   = static_cast<std::uint16_t>(word & op::kJumpTargetMask);
        return kWordMs;
    }
    if (high == op::kReturn) {
        // Back to the word after the last executed jump; before any jump it does nothing.
        state.step = static_cast<std::uint16_t>(lastJumpFrom >= 0 ? lastJumpFrom + 1 : state.step + 1);
        return kWordMs;
    }
    if (high == op::kPauseSecond || high == op::kPauseTenths) {
        // step is not advanced here; the next RunWord, RunLine or a stop before the following word
        // does that and clears the flag.
        pausing = true;
        return high == op::kPauseSecond ? kPauseSecondMs : kPauseTenthMs * Low(word);
    }
    // The result is ignored: a word no handler accepts changes no output, yet takes its word time
    // and is stepped over.
    ExecuteOutput(word);
    ++state.step;
    return kWordMs;
}

} // namespace quorvel

/*
 * Turns a stream of request bytes into actions on machine_ and replies to them, while the program
 * in machine_ runs against a time given by the caller. Public methods take lock_; the helpers
 * AdvanceTo, ReportChange, Answer, WriteEeprom and EraseEeprom do not, and count on their caller
 * holding it. The clock and the change hook are therefore called under the lock. nowMs_ is the
 * time of the last advance, and Receive works with that time without moving it, so a caller
 * advances the board before handing it bytes.
 */
#include "board/emulator.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/durable_file.h"
#include "protocol/frame.h"

namespace quorvel {
namespace {

// Shorter than the 8-byte header, so a cut reply never holds a complete one.
constexpr std::size_t kTruncatedBytes   = 5;
// The length claimed by an oversize reply, 65520; the bytes really sent stay as they were.
constexpr std::uint16_t kOversizeLength = 0xFFF0;

// Words are stored low byte first, so FF 21 00 gives the single word 0x21FF. An odd last byte is
// dropped, and the i + 1 test also handles empty input.
std::vector<CommandWord> WordsOf(const std::vector<std::uint8_t>& bytes) {
    std::vector<CommandWord> words;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        words.push_back(static_cast<CommandWord>(bytes[i] | (bytes[i + 1] << 8)));
    return words;
}

} // namespace

std::vector<std::uint8_t> BuildReplyFrame(std::uint8_t code, std::uint8_t status,
                                          const std::vector<std::uint8_t>& payload) {
    std::vector<std::uint8_t> out(FrameSize(payload.size()));
    EncodeFrame(out, frame::kClass, code, status, payload);
    return out;
}

BoardEmulator::BoardEmulator(std::string eepromFile) : eepromFile_(std::move(eepromFile)) {
    LoadEeprom();
}

void BoardEmulator::SetFaults(const BoardFaults& faults) {
    std::lock_guard guard(lock_);
    faults_ = faults;
}

BoardFaults BoardEmulator::Faults() const {
    std::lock_guard guard(lock_);
    return faults_;
}

void BoardEmulator::Advance(std::int64_t nowMs) {
    std::lock_guard guard(lock_);
    AdvanceTo(nowMs);
}

// With a hook set, the machine calls back with a time for each report, so a change between two
// advances is reported with that time and not with nowMs.
void BoardEmulator::AdvanceTo(std::int64_t nowMs) {
    nowMs_ = nowMs;
    if (changeHook_)
        machine_.Advance(nowMs, [this](std::int64_t wordMs) { ReportChange(wordMs); });
    else
        machine_.Advance(nowMs);
}

void BoardEmulator::SetButton(int number, bool pressed) {
    std::lock_guard guard(lock_);
    // Words already due run before the button changes, so they still see its old state.
    if (clock_) AdvanceTo(clock_());
    machine_.SetButton(number, pressed);
    ReportChange(nowMs_);
}

void BoardEmulator::SetChangeHook(ChangeHook hook) {
    std::lock_guard guard(lock_);
    changeHook_ = std::move(hook);
    // Forgetting the last report makes the new hook receive the present state at once, even if
    // nothing has changed since.
    reported_.reset();
    ReportChange(clock_ ? clock_() : nowMs_);
}

void BoardEmulator::SetClock(std::function<std::int64_t()> nowMs) {
    std::lock_guard guard(lock_);
    clock_ = std::move(nowMs);
}

void BoardEmulator::ReportChange(std::int64_t atMs) {
    if (!changeHook_) return;
    const BoardStatus status = StatusOf(machine_.State());
    // Changes are judged on the whole status block, which includes the step, so a program moving
    // on counts as a change even when no port does.
    if (reported_ && reported_->bytes == status.bytes) return;
    reported_ = status;
    changeHook_(atMs, status);
}

LineStep BoardEmulator::StepLine() {
    std::lock_guard guard(lock_);
    if (clock_) AdvanceTo(clock_());
    const LineStep line = machine_.StepLine();
    ReportChange(nowMs_);
    return line;
}

void BoardEmulator::SetBreakpoints(const std::vector<std::uint16_t>& steps) {
    std::lock_guard guard(lock_);
    machine_.SetBreakpoints(steps);
}

void BoardEmulator::SetRunTo(std::optional<std::uint16_t> step) {
    std::lock_guard guard(lock_);
    machine_.SetRunTo(step);
}

void BoardEmulator::SetPace(std::int64_t lineMs) {
    std::lock_guard guard(lock_);
    machine_.SetPace(lineMs);
}

std::int64_t BoardEmulator::Pace() const {
    std::lock_guard guard(lock_);
    return machine_.Pace();
}

bool BoardEmulator::TakeStopBefore() {
    std::lock_guard guard(lock_);
    return machine_.TakeStopBefore();
}

std::optional<LineStep> BoardEmulator::TakePacedLine() {
    std::lock_guard guard(lock_);
    if (clock_) AdvanceTo(clock_());
    return machine_.TakePacedLine();
}

BoardState BoardEmulator::State() const {
    std::lock_guard guard(lock_);
    return machine_.State();
}

std::vector<CommandWord> BoardEmulator::Program() const {
    std::lock_guard guard(lock_);
    return machine_.Program();
}

std::size_t BoardEmulator::BufferedBytes() const {
    std::lock_guard guard(lock_);
    return input_.size();
}

std::int64_t BoardEmulator::MsUntilNextWord(std::int64_t nowMs) const {
    std::lock_guard guard(lock_);
    return machine_.MsUntilNextWord(nowMs);
}

std::vector<std::uint8_t> BoardEmulator::StatusBlock(const BoardState& s) {
    const BoardStatus status = StatusOf(s);
    return {status.bytes.begin(), status.bytes.end()};
}

BoardStatus StatusOf(const BoardState& s) {
    BoardStatus status;
    auto& block                  = status.bytes;
    block[BoardStatus::kButtons] = s.buttons;
    for (std::size_t i = 0; i < s.ports.size(); ++i) block[BoardStatus::kPort1 + i] = s.ports[i];
    block[BoardStatus::kKeys]     = s.keys;
    block[BoardStatus::kRelays]   = s.relays;
    block[BoardStatus::kVarA]     = s.a;
    block[BoardStatus::kVarB]     = s.b;
    // The step takes two bytes, low one first: step 300 (0x012C) is stored as 2C 01.
    block[BoardStatus::kStep]     = static_cast<std::uint8_t>(s.step & 0xFF);
    block[BoardStatus::kStep + 1] = static_cast<std::uint8_t>(s.step >> 8);
    block[BoardStatus::kRunState] = s.runState;
    block[BoardStatus::kSound]    = s.sound;
    block[BoardStatus::kGateA]    = 1; // the panel always refreshes
    block[BoardStatus::kGateB]    = 0;
    return status;
}

// Bytes may arrive in any pieces: an incomplete request stays in input_ and is tried again from
// its marker on the next call. One call can return several exchanges, in the order received.
std::vector<BoardEmulator::Exchange> BoardEmulator::Receive(const std::uint8_t* data, std::size_t n) {
    std::lock_guard guard(lock_);
    input_.insert(input_.end(), data, data + n);
    std::vector<Exchange> exchanges;
    std::size_t start = 0;
    for (;;) {
        while (start < input_.size() && input_[start] != frame::kMarker1) ++start;
        if (input_.size() - start < kHeaderSize) break;
        // h points into input_, which must not be changed before the erase after the loop.
        const std::uint8_t* h = &input_[start];
        const std::optional<FrameHeader> header =
            ParseHeader(std::span<const std::uint8_t, kHeaderSize>(h, kHeaderSize));
        // A request's payload holds at least one byte besides its checksum.
        if (!header || header->length == 1 || header->length == 2) {
            // Only one byte is skipped, because a real request may begin inside the rejected
            // bytes.
            ++start; // not a request: look for the next marker
            continue;
        }
        const std::size_t length = header->length;
        // The rest of the request has not arrived yet; start stays at its marker.
        if (input_.size() - start < kHeaderSize + length) break;
        const std::uint8_t code = header->code;
        std::vector<std::uint8_t> payload;
        if (length > 0) {
            // The header's length counts the two checksum bytes: length 12 means 10 bytes of
            // payload. Length 0 has neither payload nor checksum.
            payload.assign(h + kHeaderSize, h + kHeaderSize + length - kChecksumSize);
            const std::uint16_t crc =
                FrameChecksum(payload.data(), static_cast<std::uint16_t>(payload.size()));
            const std::uint16_t sent =
                static_cast<std::uint16_t>(h[kHeaderSize + length - 2] | (h[kHeaderSize + length - 1] << 8));
            if (crc != sent) {
                ++start; // a damaged request is not answered
                continue;
            }
        }
        Exchange exchange{{h, h + kHeaderSize + length}, {}};
        start += kHeaderSize + length;
        // The request is used up and returned with an empty reply, but it is not carried out.
        if (faults_.silent || faults_.ignore.count(code)) {
            exchanges.push_back(std::move(exchange));
            continue;
        }
        // The reply faults below come after the command has taken effect, so a damaged reply does
        // not mean that nothing happened.
        std::vector<std::uint8_t> reply = Answer(code, payload);
        ReportChange(nowMs_);
        if (faults_.truncate.count(code)) reply.resize(std::min(reply.size(), kTruncatedBytes));
        // If a reply is to be both cut and oversized, cutting wins: 5 bytes have no whole header
        // left to alter.
        if (faults_.oversize.count(code) && reply.size() >= kHeaderSize) {
            reply[frame::kLengthOffset]     = static_cast<std::uint8_t>(kOversizeLength & 0xFF);
            reply[frame::kLengthOffset + 1] = static_cast<std::uint8_t>(kOversizeLength >> 8);
        }
        exchange.reply = std::move(reply);
        exchanges.push_back(std::move(exchange));
    }
    // Drops the handled requests and the skipped bytes together, leaving just the unfinished tail.
    input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(start));
    return exchanges;
}

std::vector<std::uint8_t> BoardEmulator::Answer(std::uint8_t code, const std::vector<std::uint8_t>& payload) {
    // A forced status other than 0 replaces the command, which is not carried out. A status poll
    // still gets its block, so the state stays visible under the fault.
    if (const auto forced = faults_.status.find(code); forced != faults_.status.end() && forced->second != 0)
        return BuildReplyFrame(code, forced->second,
                               code == rqStatus ? StatusBlock(machine_.State())
                                                : std::vector<std::uint8_t>{});
    std::uint8_t status = 0;
    switch (code) {
    case rqStatus:
        return BuildReplyFrame(code, 0, StatusBlock(machine_.State()));
    case rqStop:
        machine_.Stop();
        break;
    case rqStart:
        machine_.Start(nowMs_);
        break;
    case rqBack:
        machine_.BackToInitialState();
        break;
    case rqLinkQuery:
        break;
    case rqUpload:
        machine_.LoadProgram(WordsOf(payload));
        break;
    case rqDirect:
        // A direct command is the byte 01 and then a word, low byte first: 01 FF 21 and a fourth
        // byte run 0x21FF. The size is tested first, so a short payload is refused before its
        // bytes are read.
        if (payload.size() != 4 || payload[0] != 0x01 ||
            !machine_.ExecuteDirect(static_cast<CommandWord>(payload[1] | (payload[2] << 8))))
            status = frame::kStatusRefused;
        break;
    case rqEepromWrite:
        status = WriteEeprom();
        break;
    case rqEepromErase:
        status = EraseEeprom();
        break;
    case rqReset:
        machine_.BackToInitialState();
        break;
    default:
        status = frame::kStatusRefused;
        break;
    }
    return BuildReplyFrame(code, status, {});
}

// With no file name the copy lives in this object and ends with it. Otherwise the words go out low
// byte first, the order WordsOf reads when the file is loaded.
std::uint8_t BoardEmulator::WriteEeprom() {
    const std::vector<CommandWord>& words = machine_.Program();
    if (eepromFile_.empty()) {
        eepromMemory_      = words;
        eepromMemoryValid_ = true;
        return 0;
    }
    std::string bytes;
    for (const CommandWord w : words) {
        bytes.push_back(static_cast<char>(w & 0xFF));
        bytes.push_back(static_cast<char>(w >> 8));
    }
    return WriteFileDurably(eepromFile_, bytes, ".tmp") ? 0 : frame::kStatusBoardError;
}

std::uint8_t BoardEmulator::EraseEeprom() {
    eepromMemory_.clear();
    eepromMemoryValid_ = false;
    // Removing fails for a file that was never written as well, so it is an error only if the file
    // can still be opened afterwards.
    if (!eepromFile_.empty() && std::remove(eepromFile_.c_str()) != 0) {
        std::ifstream exists(eepromFile_);
        if (exists) return frame::kStatusBoardError;
    }
    return 0;
}

// Called from the constructor, so it takes no lock. Without a file name or a readable file no
// program is loaded, and a loaded one is not started here.
void BoardEmulator::LoadEeprom() {
    if (eepromFile_.empty()) return;
    std::ifstream in(eepromFile_, std::ios::binary);
    if (!in) return;
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    machine_.LoadProgram(WordsOf(bytes));
}

} // namespace quorvel

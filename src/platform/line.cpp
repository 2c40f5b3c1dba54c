/*
 * Keeps one process-wide record of the attached lines, the failures to report, and the single line
 * that is open. The far end attaches a writer and pushes bytes in, which queue up until the port
 * reads them; the port's writes go straight to that writer. A hang-up marks the open line as lost,
 * and it stays so until the port closes or opens again. Nothing here locks, so all calls must come
 * from one thread.
 */
#include "platform/line.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <deque>
#include <map>
#include <string_view>

namespace quorvel {
namespace {

// Why a line failed, as the browser names it, and the system error the port owner reports for it.
struct FailureName {
    std::string_view name;
    int error;
};
constexpr std::array kFailureNames{
    FailureName{"NetworkError", EBUSY},      // held by another program or tab
    FailureName{"InvalidStateError", EBUSY}, // already open
    FailureName{"SecurityError", EACCES},    // refused by the browser's policy
    FailureName{"NotAllowedError", EACCES},  FailureName{"NotFoundError", ENODEV},
};
// ErrorOf returns the first match, so a repeated name would hide the later entry; this stops the
// build instead.
constexpr bool NamesDistinct() {
    for (std::size_t i = 0; i < kFailureNames.size(); ++i)
        for (std::size_t j = i + 1; j < kFailureNames.size(); ++j)
            if (kFailureNames[i].name == kFailureNames[j].name) return false;
    return true;
}
static_assert(NamesDistinct(), "one failure, one error");

int ErrorOf(std::string_view reason) {
    for (const FailureName& f : kFailureNames)
        if (f.name == reason) return f.error;
    // A reason not in the table still has to give a non-zero error.
    return EIO;
}

struct LineFailure {
    // The default serves a line that was never attached or that hung up without a recorded reason.
    int error        = ENODEV;
    bool configuring = false;
};

struct Lines {
    std::map<std::string, LineWriter> attached;
    std::map<std::string, LineFailure> failed; // the reason the next opening of a line fails
    std::string open;                          // the line the port has open; empty when none
    std::deque<std::uint8_t> input;
    bool lost = false;
    std::function<void()> arrived;
};

// Built on first use, so it is ready whichever caller comes first.
Lines& State() {
    static Lines lines;
    return lines;
}

} // namespace

void AttachLine(const std::string& name, LineWriter write) {
    // A new attachment makes the old failure obsolete. It does not clear lost: a port that had the
    // line open must open it again.
    State().failed.erase(name);
    State().attached[name] = std::move(write);
}

void LineFailed(const std::string& name, const std::string& reason, bool configuring) {
    // Detaches the line first, since OpenLine consults the failure only for a name that is not
    // attached.
    LineHungUp(name);
    State().failed[name] = {ErrorOf(reason), configuring};
}

void LineHungUp(const std::string& name) {
    Lines& lines = State();
    lines.attached.erase(name);
    if (lines.open == name) lines.lost = true;
}

void LineReceived(const std::string& name, std::span<const std::uint8_t> bytes) {
    Lines& lines = State();
    if (lines.open != name || lines.lost) return;
    // Queued before the callback runs, so the callback can read these bytes at once.
    lines.input.insert(lines.input.end(), bytes.begin(), bytes.end());
    if (lines.arrived) lines.arrived();
}

void OnLineInput(std::function<void()> arrived) {
    State().arrived = std::move(arrived);
}

bool LineAttached(const std::string& name) {
    return State().attached.count(name) != 0;
}

LineOpening OpenLine(const std::string& name) {
    // Happens even when the new opening then fails: the previous line is closed and its unread
    // bytes are gone.
    CloseLine();
    Lines& lines = State();
    if (!lines.attached.count(name)) {
        const auto failed         = lines.failed.find(name);
        const LineFailure failure = failed == lines.failed.end() ? LineFailure{} : failed->second;
        return {false, failure.configuring, failure.error};
    }
    lines.open = name;
    return {true, false, 0};
}

void CloseLine() {
    Lines& lines = State();
    lines.open.clear();
    lines.input.clear();
    lines.lost = false;
}

bool LineLost() {
    return !State().open.empty() && State().lost;
}

// Bytes that came before a hang-up still count and can still be read.
std::size_t LineBytesWaiting() {
    return State().input.size();
}

// Does not wait: it takes what is there, up to n bytes, and returns 0 when the queue is empty.
std::size_t ReadLine(std::uint8_t* buffer, std::size_t n) {
    std::deque<std::uint8_t>& input = State().input;
    const std::size_t count         = std::min(n, input.size());
    std::copy_n(input.begin(), count, buffer);
    input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(count));
    return count;
}

bool WriteLine(const std::uint8_t* data, std::size_t n) {
    Lines& lines = State();
    if (lines.open.empty() || lines.lost) return false;
    const auto line = lines.attached.find(lines.open);
    if (line == lines.attached.end()) return false;
    // Attaching or hanging up from inside the call would destroy the stored function while it
    // runs; the copy outlives that.
    const LineWriter write = line->second; // the far end may answer (and attach) from inside
    write(std::span(data, n));
    return true;
}

} // namespace quorvel

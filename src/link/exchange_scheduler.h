// The session's side of the exchange: the pending requests, the reply state, the status block copy and
// the two operations that decide what goes over the line.
//
// Threads: main thread only. The I/O thread runs SelectNextRequest and HandleReply through its
// blocking hand-offs (by way of the session), which the main thread serves in its event loop.
//
// Awaited-reply protocol, followed by every waiter through a Transaction (transaction.h): fill the
// payload and raise the request; wait until it is taken; wait until a reply with its code arrives;
// judge the status; set awaitedReplyCode to 0 in every outcome, which lets the status polls resume.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "language/program_check.h"
#include "protocol/frame.h"
#include "protocol/status_recorder.h"

namespace quorvel {

enum class RunControlButton { Play, Stop, Back };

// The requests other parts of the program raise, most urgent first; SelectNextRequest serves them in
// this order, one per cycle.
enum class Request { Upload, DirectCommand, EepromWrite, EepromErase, BoardReset, LinkQuery, RunControl };
inline constexpr std::size_t kRequestKinds = 7;

// The waits of one transaction, in rounds of the main loop; a wait that ran all its rounds timed out,
// even if its event came during the last one.
struct Waits {
    int takeRounds  = 0; // until SelectNextRequest has taken the request
    int takeStepMs  = 0;
    int pauseMs     = 0; // a pause with the hand-offs held, between the two waits (0: none)
    int replyRounds = 0; // until a reply with the request's code has arrived
    int replyStepMs = 0;
};

struct Outcome {
    int takeRoundsRun   = 0;
    int replyRoundsRun  = 0;
    bool taken          = false; // within the take wait
    bool replied        = false; // within the reply wait
    std::uint8_t status = 0;     // the reply's status byte (meaningful when replied)

    bool Answered() const { return taken && replied; }
};

class ExchangeScheduler final {
  public:
    static constexpr std::int32_t kWatchdogReload = 40;

    // eepromError: a refused EEPROM command's reply arrived ("ERROR EEPROM" in the window).
    explicit ExchangeScheduler(const CheckedProgram& program, std::function<void()> eepromError = {});
    // Every status block that arrives is recorded there, timed by its arrival; null: none.
    void RecordInto(StatusRecorder* statusRecorder) { recorder = statusRecorder; }

    // The I/O thread's hand-offs, through the session.
    void SelectNextRequest(RequestSlot& slot);
    void HandleReply(std::span<const std::uint8_t> reply);
    // No port is open (it failed to open or went away): the board's last answers say nothing of now, so
    // the link shows as down until a reply comes.
    void LinkDown() { linkWatchdog = 0; }

    // Raises a request. The upload takes the checked image as it is now; the direct command carries
    // word. Raising one that is pending already changes nothing but its payload (and gives it a waiter
    // again, if its last one had given up).
    void Raise(Request request, CommandWord word = 0);
    // Run control for this button: start, stop or back.
    void Raise(Request request, RunControlButton button);
    bool Pending(Request request) const { return pending[Index(request)]; }

    // A transaction's end: a request still not taken goes out later with nobody waiting for its reply,
    // and the polls resume.
    void EndTransaction(Request request);
    // Lets the status polls resume (awaitedReplyCode = 0); a transaction does it at its end.
    void ResumePolling() { awaitedReplyCode = 0; }
    // Runs at the end of each of the two hand-offs above: a transaction waiting for a take or a reply
    // looks again. The id ends it with RemoveProgressListener.
    int OnProgress(std::function<void()> progress);
    void RemoveProgressListener(int id);

    bool LinkUp() const { return linkWatchdog != 0; }
    std::int32_t LinkWatchdog() const { return linkWatchdog; }
    std::int32_t IoCount() const { return ioCount; }
    const BoardStatus& Status() const { return boardStatus; }
    bool PanelRefresh() const { return panelRefresh; }
    std::uint8_t AwaitedReplyCode() const { return awaitedReplyCode; }
    std::uint8_t LastReplyCode() const { return lastReplyCode; }
    std::uint8_t LastReplyStatus() const { return lastReplyStatus; }

    // The status polls, numbered from 1 as they go out. A status reply answers the oldest poll that is
    // still on its way; a reply may be on its way for the last two polls, so one older than those was
    // lost. A waiter that wants the board's state after a request waits until PollsAnswered() passes
    // PollsBeforeTake(request): that reply answers a poll sent after the request.
    std::uint32_t PollsSent() const { return pollsSent; }
    std::uint32_t PollsAnswered() const { return pollsAnswered; } // the number of the poll last answered
    std::uint32_t PollsBeforeTake(Request request) const { return pollsBeforeTake[Index(request)]; }

  private:
    static std::size_t Index(Request request) { return static_cast<std::size_t>(request); }
    std::span<const std::uint8_t> Payload(Request request);

    const CheckedProgram& program;
    std::function<void()> eepromError;
    std::vector<std::pair<int, std::function<void()>>> progressListeners;
    int lastListener = 0;
    void Progress();
    StatusRecorder* recorder = nullptr;

    std::array<bool, kRequestKinds> pending{};
    // Pending requests whose waiter gave up before they were taken: they still go out, but nobody
    // will clear an awaited code for them.
    std::array<bool, kRequestKinds> unattended{};
    std::array<std::uint32_t, kRequestKinds> pollsBeforeTake{};
    std::uint32_t pollsSent       = 0;
    std::uint32_t pollsAnswered   = 0;
    std::uint8_t awaitedReplyCode = 0;
    std::uint8_t lastReplyCode    = 0;
    std::uint8_t lastReplyStatus  = 0;
    std::int32_t linkWatchdog     = 0;
    std::int32_t ioCount          = 0;
    BoardStatus boardStatus;
    bool panelRefresh = false;
    std::array<std::uint8_t, 4> directCommand{};
    RunControlButton runControl = RunControlButton::Back;
    std::array<std::uint8_t, 2 * kMaxProgramWords> uploadPayload{};
    std::size_t uploadPayloadSize = 0;
};

// The payload of a direct command: 01, the word low byte first, 00.
std::array<std::uint8_t, 4> DirectCommandPayload(CommandWord word);

} // namespace quorvel

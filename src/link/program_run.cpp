/*
 * Runs the steps as a chain of main-loop callbacks: each step begins the next only on success, and
 * every ending goes through Finish, which hands the outcome out once. The link's progress listener
 * pokes both waits of the start, so they can end before their round is over. The cut flag is
 * shared by the whole chain, because callbacks already posted can still arrive after Cut has
 * reported.
 */
#include "link/program_run.h"

#include <utility>

namespace quorvel {
namespace {

// Старт is taken in the next exchange cycle; ten cycles mean the line is not moving.
constexpr int kTakeRounds = 10;
// Ten take rounds of 50 ms give the board about half a second to take the request.
constexpr int kStepMs     = 50;
// As long as the link counts as up without a reply: its watchdog's cycles.
constexpr int kAnswerRounds = ExchangeScheduler::kWatchdogReload;

} // namespace

ProgramRun::ProgramRun(BoardSession& boardSession) : session(boardSession) {
    progressListener = session.Link().OnProgress([this] {
        take.Poke();
        answer.Poke();
    });
}

ProgramRun::~ProgramRun() {
    session.Link().RemoveProgressListener(progressListener);
}

void ProgramRun::Start(ProgramDocument& programDocument, RunEvents runEvents) {
    // A dropped call reports nothing: its done is never called.
    if (active || session.Busy()) return;
    active   = true;
    cut      = false;
    document = &programDocument;
    events   = std::move(runEvents);
    if (events.checkStarted) events.checkStarted();
    checkPause.Start(kCheckPauseMs, [this] { Check(); });
}

void ProgramRun::Check() {
    if (cut) return;
    const std::string text     = events.text();
    const CheckMessage message = document->Check(text); // the image stands for this text now
    if (events.checked) events.checked(message, text);
    if (!message.passed) return Finish(RunOutcome::CheckFailed);
    if (document->CheckUpload(text) == UploadCheck::NotChecked) {
        if (events.notChecked) events.notChecked();
        return Finish(RunOutcome::NotChecked);
    }
    Upload();
}

void ProgramRun::Upload() {
    // A copy, so that the caller's own done stays in events for Uploaded to call.
    UploadEvents upload = events.upload;
    upload.done         = [this](UploadOutcome outcome) { Uploaded(outcome); };
    session.Upload(std::move(upload));
}

void ProgramRun::Uploaded(UploadOutcome outcome) {
    // Comes before the test of cut, so the document learns the upload's end even when the run was
    // cut meanwhile.
    if (outcome != UploadOutcome::NoLink)
        document->UploadEnded(outcome == UploadOutcome::Loaded, events.text());
    if (events.upload.done) events.upload.done(outcome);
    if (cut) return;
    if (outcome == UploadOutcome::NoLink) return Finish(RunOutcome::NoLink);
    if (outcome != UploadOutcome::Loaded) return Finish(RunOutcome::UploadFailed);
    StartProgram();
}

// Старт as its button sends it; started once the board took it and answered a poll sent after it.
void ProgramRun::StartProgram() {
    if (events.starting) events.starting();
    session.RunControlShown(RunControlButton::Play);
    ExchangeScheduler& link = session.Link();
    take.Start(
        kTakeRounds, kStepMs, [&link] { return !link.Pending(Request::RunControl); },
        [this, &link](int rounds) {
            if (cut) return;
            // A poke in the third round gives 3; 10 means timed out, as does a poke in the tenth.
            if (rounds >= kTakeRounds) return Finish(RunOutcome::StartFailed);
            // With 7 polls before the take, the eighth answer is the first that counts.
            const std::uint32_t before = link.PollsBeforeTake(Request::RunControl);
            answer.Start(
                kAnswerRounds, kStepMs, [&link, before] { return link.PollsAnswered() > before; },
                [this](int answerRounds) {
                    if (cut) return;
                    Finish(answerRounds >= kAnswerRounds ? RunOutcome::StartFailed : RunOutcome::Started);
                });
        });
}

void ProgramRun::Cut() {
    if (!active || cut) return;
    // Set before the waits end, since their posted callbacks must find it.
    cut = true;
    checkPause.Cut();
    take.TimeOut();
    answer.TimeOut();
    Finish(RunOutcome::Cut);
}

void ProgramRun::Finish(RunOutcome outcome) {
    active     = false;
    // Moved out first, so the handler may start another run, which replaces events.
    auto ended = std::exchange(events.done, nullptr);
    if (ended) ended(outcome);
}

} // namespace quorvel

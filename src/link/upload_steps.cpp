/*
 * Loads a program into the board in two transactions, a status query and then, only if that was
 * answered, the upload. Each step writes its lines to the memo and continues by callback until
 * Finish reports one result. A time-out does not skip steps: after an answered query the upload is
 * still raised, but its waits end at once.
 */
#include "link/upload_steps.h"

#include <utility>

namespace quorvel {
namespace {

constexpr int kTakeRounds     = 10; // one budget for both take waits
constexpr int kTakeStepMs     = 50;
constexpr Waits kQueryWaits   = {kTakeRounds, kTakeStepMs, 0, 10, 50};
// The reply wait is bounded by 100 rounds of 30 ms, 3 seconds, against 10 rounds of 50 ms, half a
// second, for the query.
constexpr Waits kUploadWaits  = {kTakeRounds, kTakeStepMs, 0, 100, 30}; // take budget: what the query left
constexpr int kBeforeUploadMs = 100;
constexpr int kAfterUploadMs  = 300;

constexpr std::string_view kSeparator     = "-------------------------------------------------"; // 49
constexpr std::string_view kNoAnswer      = "<<< ОШИБКА: плата не отвечает ! ";
constexpr std::string_view kMemoryFailure = "ОШИБКА: сбой памяти Quorvel !";
static_assert(kSeparator.size() == 49);

} // namespace

void UploadRun::Start(std::function<void(std::string_view)> memoLine,
                      std::function<void(UploadResult)> finished) {
    line     = std::move(memoLine);
    done     = std::move(finished);
    active   = true;
    timedOut = false;
    line(">>> Запрос статуса ");
    transaction.Start(Request::LinkQuery, kQueryWaits, 0,
                      [this](const Outcome& query) { QueryEnded(query); });
}

void UploadRun::QueryEnded(const Outcome& query) {
    line(query.Answered() ? "<<< OK " : kNoAnswer);
    line(kSeparator);
    if (!query.Answered()) return Finish(UploadResult::QueryNotAnswered);
    // A query taken after 3 rounds leaves the upload 7 of the 10. This is worked out before the
    // upload starts, because Start resets the outcome that query refers to.
    takeRoundsLeft    = kTakeRounds - query.takeRoundsRun;
    const auto upload = [this] {
        line(">>> Загрузка программы в плату");
        Waits waits      = kUploadWaits;
        waits.takeRounds = takeRoundsLeft;
        transaction.Start(Request::Upload, waits, 0,
                          [this](const Outcome& outcome) { UploadEnded(outcome); });
        // Start clears the transaction's own time-out mark, so an earlier time-out has to be
        // passed on again.
        if (timedOut) transaction.TimeOut();
    };
    if (timedOut) return upload();
    // The image is raised before the I/O thread is served again: no poll goes between.
    pause.Start(kBeforeUploadMs, upload, HeldPause::Then::Continue);
}

void UploadRun::UploadEnded(const Outcome& upload) {
    UploadResult result = UploadResult::Loaded;
    // The answer is checked first, since the status is that of the last reply and says nothing
    // about this upload when none came.
    if (!upload.Answered())
        result = UploadResult::UploadNotAnswered;
    else if (upload.status & frame::kStatusBoardError)
        result = UploadResult::MemoryFailure;
    line(result == UploadResult::Loaded          ? "<<< Программа загружена"
         : result == UploadResult::MemoryFailure ? kMemoryFailure
                                                 : kNoAnswer);
    line(kSeparator);
    if (timedOut) return Finish(result);
    pause.Start(kAfterUploadMs, [this, result] { Finish(result); });
}

void UploadRun::Finish(UploadResult result) {
    active = false;
    if (done) std::exchange(done, nullptr)(result);
}

void UploadRun::TimeOut() {
    if (!active) return;
    // Set before the waits are ended, so that a step they lead to already sees it and skips its
    // pause.
    timedOut = true;
    transaction.TimeOut();
    pause.Cut();
}

ReadingPause FailurePause(UploadResult result) {
    switch (result) {
    case UploadResult::Loaded:
        break;
    case UploadResult::QueryNotAnswered:
        return {20, 100};
    case UploadResult::UploadNotAnswered:
    case UploadResult::MemoryFailure:
        return {15, 200};
    }
    return {};
}

} // namespace quorvel

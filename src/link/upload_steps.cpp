#include "link/upload_steps.h"

#include "platform/main_thread.h"

namespace quorvel {
namespace {

constexpr int kTakeRounds     = 10; // one budget for both take waits
constexpr int kTakeStepMs     = 50;
constexpr Waits kQueryWaits   = {kTakeRounds, kTakeStepMs, 0, 10, 50};
constexpr Waits kUploadWaits  = {kTakeRounds, kTakeStepMs, 0, 100, 30}; // take budget: what the query left
constexpr int kBeforeUploadMs = 100;
constexpr int kAfterUploadMs  = 300;

constexpr std::string_view kSeparator     = "-------------------------------------------------"; // 49
constexpr std::string_view kNoAnswer      = "<<< ОШИБКА: плата не отвечает ! ";
constexpr std::string_view kMemoryFailure = "ОШИБКА: сбой памяти Quorvel !";
static_assert(kSeparator.size() == 49);

} // namespace

UploadResult RunUpload(ExchangeScheduler& link, const std::function<void(std::string_view)>& line) {
    line(">>> Запрос статуса ");
    const Outcome query = link.Transact(Request::LinkQuery, kQueryWaits);
    line(query.Answered() ? "<<< OK " : kNoAnswer);
    line(kSeparator);
    ProcessMessages();
    if (!query.Answered()) return UploadResult::QueryNotAnswered;

    SleepMs(kBeforeUploadMs);
    line(">>> Загрузка программы в плату");
    Waits waits          = kUploadWaits;
    waits.takeRounds     = kTakeRounds - query.takeRoundsRun;
    const Outcome upload = link.Transact(Request::Upload, waits);
    UploadResult result  = UploadResult::Loaded;
    if (!upload.Answered())
        result = UploadResult::UploadNotAnswered;
    else if (upload.status & frame::kStatusBoardError)
        result = UploadResult::MemoryFailure;
    line(result == UploadResult::Loaded          ? "<<< Программа загружена"
         : result == UploadResult::MemoryFailure ? kMemoryFailure
                                                 : kNoAnswer);
    line(kSeparator);
    ProcessMessages();
    SleepMs(kAfterUploadMs);
    ProcessMessages();
    return result;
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

// The upload's exchange: ask whether the board answers (request 18), then send the checked program
// (request 36), with the upload's waits and memo lines, and the words every front end shows for its
// outcome. The session runs it (BoardSession::Upload), between the dialog's start delay and, after a
// failure, the pause that leaves it on the screen; the window, the command-line tool and the page all
// load a program with the same frames, at the same times.
//
// Threads: main thread only; an operation on the main loop.
#pragma once

#include <functional>
#include <string_view>

#include "link/exchange_scheduler.h"
#include "link/transaction.h"
#include "link/waits.h"

namespace quorvel {

enum class UploadResult { Loaded, QueryNotAnswered, UploadNotAnswered, MemoryFailure };

// What the message field says of an upload, and what an upload refused before it began says.
inline constexpr std::string_view kUploadStartedText = "загрузка программы...";
inline constexpr std::string_view kUploadLoadedText  = "загрузка программы...ОК";
inline constexpr std::string_view kUploadFailedText  = "загрузка программы...ОШИБКА";
inline constexpr std::string_view kUploadNotCheckedText = "Проверь программу и повтори загрузку!";
inline constexpr std::string_view kUploadNoLinkText = "Проверь связь с платой и повтори загрузку!";

class UploadRun {
  public:
    explicit UploadRun(ExchangeScheduler& scheduler) : transaction(scheduler) {}

    // line receives each memo line (UTF-8) as soon as the step it reports has ended.
    void Start(std::function<void(std::string_view)> line, std::function<void(UploadResult)> done);
    void Poke() { transaction.Poke(); }
    // Ends as on a time-out (closing): the transaction's waits and the pauses end at once.
    void TimeOut();
    bool Active() const { return active; }

  private:
    void QueryEnded(const Outcome& query);
    void UploadEnded(const Outcome& upload);
    void Finish(UploadResult result);

    Transaction transaction;
    HeldPause pause;
    std::function<void(std::string_view)> line;
    std::function<void(UploadResult)> done;
    int takeRoundsLeft = 0;
    bool active        = false;
    bool timedOut      = false;
};

// How long a failed upload stays on the screen, the link running meanwhile: rounds of the main loop.
struct ReadingPause {
    int rounds = 0;
    int stepMs = 0;
};
ReadingPause FailurePause(UploadResult result);

} // namespace quorvel

// The upload's exchange: ask whether the board answers (request 18), then send the checked program
// (request 36), with the upload's waits and memo lines. The window's upload dialog and the command-line
// tool both run it, so both load a program with the same frames; each adds what is its own (the
// dialog's start delay and the pause that leaves a failure on the screen).
//
// Threads: main thread only; every wait pumps messages.
#pragma once

#include <functional>
#include <string_view>

#include "link/exchange_scheduler.h"

namespace quorvel {

enum class UploadResult { Loaded, QueryNotAnswered, UploadNotAnswered, MemoryFailure };

// line receives each memo line (UTF-8) as soon as the step it reports has ended.
UploadResult RunUpload(ExchangeScheduler& link, const std::function<void(std::string_view)>& line);

// How long the dialog leaves a failed upload on the screen: rounds of a pumped sleep.
struct ReadingPause {
    int rounds = 0;
    int stepMs = 0;
};
ReadingPause FailurePause(UploadResult result);

} // namespace quorvel

/*
 * Finds the source line by using the step as an index into wordLines; a step past the end gives 0,
 * never a stale line.
 */
#include "view/running_line.h"

#include "protocol/frame.h"

namespace quorvel {

int RunningLine(std::uint8_t runState, std::uint16_t step, bool linkUp, bool uploaded,
                std::span<const std::uint16_t> wordLines) {
    const bool atAWord = (runState & (BoardStatus::kRunning | BoardStatus::kStopped)) != 0;
    if (!uploaded || !linkUp || !atAWord || step >= wordLines.size()) return 0;
    return wordLines[step];
}

} // namespace quorvel

// The line the editor marks as the board's: the line of the word the board's program is at, while
// the program on the board is the one on the screen and runs, or stands stopped there (by Стоп, a
// step or a breakpoint: Старт goes on from it).
#pragma once

#include <cstdint>
#include <span>

namespace quorvel {

// runState and step: the status block's (BoardStatus::kRunState, Step()); wordLines: the source line
// of each word of the image on the board. 0: no line.
int RunningLine(std::uint8_t runState, std::uint16_t step, bool linkUp, bool uploaded,
                std::span<const std::uint16_t> wordLines);

} // namespace quorvel

// The grammar of one line of a task's script, apart from the sections around it: the reader cuts the
// file into lines and hands each action or condition here as its words.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "task/task.h"

namespace quorvel::task_lines {

// A script line's words, already in small letters: "=", ":" and "," stand alone (a comma between two
// digits is a decimal comma and stays), and a number is cut from a word that follows it ("500мс").
std::vector<std::string> Words(std::string_view lowered);

// The time in "ждать 1,5 с" or "в пределах 100 мс": a number and its unit, from words[at] on; at moves
// past them. False with the reason otherwise.
bool ReadTime(const std::vector<std::string>& words, std::size_t& at, std::int64_t& ms, std::string& error);

// Whether the line's first word names an action; then ReadAction fills the step or says why it cannot.
bool IsAction(const std::vector<std::string>& words);
bool ReadAction(const std::vector<std::string>& words, TaskStep& step, std::string& error);

// A check's condition; false with the reason otherwise.
bool ReadExpectation(const std::vector<std::string>& words, TaskExpectation& expectation, std::string& error);

} // namespace quorvel::task_lines

// A pupil's work handed in as one file: who, which task (its title and the SHA-256 of the task file's
// bytes), when, what the checker said at the time, and the program itself. A teacher reads it in any
// text editor; quorvel-cli reads it back and judges the program again, never trusting the result
// written in it. The window and the page write it here, so the file means the same from both.
//
//   Quorvel: сданная работа, формат 1
//   ученик: Петров Пётр
//   задача: Мигалка
//   задача, SHA-256: 64 hex digits
//   сдано: 2027-01-04 23:15:03 +02:00
//   результат при сдаче:
//     задание: пройдено 1 из 2; не пройдена проверка 2: …      (each line indented by two blanks)
//   программа, байт: 120, строк: 6
//   …exactly that many bytes of the program, then a line end…
//   конец программы
//
// UTF-8 throughout. The program is taken by its byte count, never by looking for a line, so no line of
// a program can pass for a header or for the end. docs/hand-in.md describes the format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "task/task_checker.h"

namespace quorvel {

// A program of the largest file (64 KiB of CP1251, up to twice that in UTF-8) and a long result.
inline constexpr std::size_t kMaxHandInBytes = 256 * 1024;
// The longest pupil's name kept, in characters.
inline constexpr std::size_t kMaxPupilNameChars = 100;

struct HandIn {
    std::string pupil;               // one line, UTF-8
    std::string taskTitle;           // one line, UTF-8
    std::string taskDigest;          // Sha256Hex of the task file's bytes
    std::string time;                // HandInTime
    std::vector<std::string> result; // what the checker said then: HandInResult's lines
    std::string program;             // the editor's text, UTF-8, byte for byte
};

// The file's bytes. A line break or another control character in a one-line field (the name, the
// title, the time, a result line) is written as a blank: it would end the field.
std::string WriteHandIn(const HandIn& handIn);

// Whether the bytes are a hand-in at all (its first line, after a byte-order mark), whatever else they
// hold: a program file never starts so.
bool LooksLikeHandIn(std::string_view bytes);

struct HandInRead {
    HandIn handIn;     // meaningful when error is empty
    std::string error; // Russian, UTF-8: "стр. 4: …", or what the file lacks as a whole
    bool Ok() const { return error.empty(); }
};
HandInRead ReadHandIn(std::string_view bytes);

// The verdict as the pupil saw it: the summary, then each check's line, a failed one's detail under it.
std::vector<std::string> HandInResult(const TaskVerdict& verdict);

// "2027-01-04 23:15:03 +02:00": the moment (seconds since 1970 UTC) on the clock of the given offset.
std::string HandInTime(std::int64_t unixSeconds, int utcOffsetMinutes);

// The name as it is kept: one line, blanks collapsed and trimmed, at most kMaxPupilNameChars.
std::string CleanPupilName(std::string_view name);

// "Петров Пётр - Мигалка.txt", safe on every file system a school has: no character Windows refuses
// (< > : " / \ | ? * and control characters), no name it keeps for devices (CON, NUL, COM1, …), no
// leading or trailing blank or dot, each part cut to a length that leaves the whole well below 255
// bytes; Cyrillic kept.
std::string HandInFileName(std::string_view pupil, std::string_view taskTitle);

} // namespace quorvel

// Program files: how their bytes are read into lines and how lines are written. Files are CP1251
// without a byte-order mark, a line ending in CR LF; a file in UTF-8 (as Linux editors write it) is
// read as such. The window, quorvel-check and quorvel-cli read a file here, so a file means the same
// to each of them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "language/program_source.h"

namespace quorvel {

// How a file's bytes are read: as they show (UTF-8 when they are, CP1251 otherwise), or as the user
// says.
enum class FileEncoding { Detect, Cp1251, Utf8 };

struct ProgramFile {
    std::vector<std::string> lines; // each line's bytes, as the file holds them
    bool utf8 = false;              // the lines are UTF-8 (a byte-order mark is no part of them)

    static ProgramFile FromBytes(std::string_view bytes, FileEncoding encoding);
    // The lines in UTF-8, joined by LF: the text the editor shows.
    std::string Text() const;
    // The lines as the check reads them.
    ProgramSource Source() const;
};

enum class FileReadStatus {
    Read,
    Failed,   // cannot be opened or read, or a directory
    TooLarge, // over kMaxProgramFileBytes: no program
};

struct ProgramFileRead {
    FileReadStatus status = FileReadStatus::Failed;
    int error             = 0; // the system's error number, when Failed
    ProgramFile file;          // when Read
};

// The file at path (its bytes as the system has them), read whole up to the size limit.
ProgramFileRead ReadProgramFile(const std::string& path, FileEncoding encoding);
// The same from an open descriptor (standard input), read to its end; it stays open.
ProgramFileRead ReadProgramFile(int fd, FileEncoding encoding);

// The bytes of a program file holding these UTF-8 lines, each followed by CR LF; or, when a line holds
// a character that CP1251 cannot represent, that line's number (1-based) and no bytes: written as some
// other character, the line would say something else on the board.
struct EncodedProgramFile {
    std::string bytes;
    std::size_t invalidLine = 0;
};
EncodedProgramFile EncodeProgramFile(const std::vector<std::string>& utf8Lines);

} // namespace quorvel

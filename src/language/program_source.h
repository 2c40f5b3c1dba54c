// A program's text as the check reads it: one SourceLine per line, over CP1251 bytes this object owns.
// The editor, the files and the check tool all turn their text into lines here, so a line means the
// same to each of them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "language/program_check.h"
#include "language/program_lines.h"

namespace quorvel {

// The largest program file the tools and the window read. A program holds at most 1000 command words
// (a command line is some 10 to 60 characters), so a whole program with its labels and comments stays
// well below. Anything larger is not a program; the limit also bounds the lines the editor must lay
// out when such a file is opened, which holds up the window and the link's polling meanwhile.
inline constexpr std::size_t kMaxProgramFileBytes = 64 * 1024;

class ProgramSource {
  public:
    // Bytes of a program file, CP1251 or UTF-8: split as SplitProgramLines splits them.
    static ProgramSource FromFileBytes(std::string_view bytes, bool utf8);
    // The editor's UTF-8 text, split as SplitEditorLines splits it.
    static ProgramSource FromEditorText(std::string_view utf8);
    // One line each, UTF-8.
    static ProgramSource FromUtf8Lines(const std::vector<std::string>& lines);

    // Views into this object: valid while it lives and is not changed.
    std::vector<SourceLine> Lines() const;
    std::size_t LineCount() const { return bytes_.size(); }
    // The first line (1-based) that holds a character with no CP1251 form; 0 when none does.
    std::size_t FirstInvalidLine() const;
    const std::string& Bytes(std::size_t index) const { return bytes_[index]; }

    // Appends one line given in UTF-8; a character with no CP1251 form marks the line invalid.
    void AppendUtf8(std::string_view line);
    void AppendCp1251(std::string line) {
        bytes_.push_back(std::move(line));
        invalid_.push_back(false);
    }

  private:
    friend class ProgramFileLines;
    std::vector<std::string> bytes_;
    std::vector<bool> invalid_;
};

// A program file's bytes given piece by piece as they are read, split into the lines FromFileBytes
// gives, so a file is never held whole beside its lines.
class ProgramFileLines {
  public:
    explicit ProgramFileLines(bool utf8) : utf8_(utf8) {}
    void Add(std::string_view bytes);
    // The lines so far, the last one included even without its LF.
    ProgramSource Finish();

  private:
    void AppendLine(std::string_view line);

    bool utf8_;
    ProgramLineSplitter splitter_;
    ProgramSource source_;
};

} // namespace quorvel

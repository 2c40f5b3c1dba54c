// How a program's text falls into lines: the one splitter of the program files, the editor's text and
// the check tool.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// Lines of text given piece by piece (a file as it is read), so a file is never held whole beside its
// lines. A file's line ends at LF, with one CR right before the LF dropped; the editor's text has no CR
// of its own, so one that is there stays part of its line.
class ProgramLineSplitter {
  public:
    using LineSink = std::function<void(std::string_view line)>;
    enum class Ends { File, Editor };

    explicit ProgramLineSplitter(Ends ends = Ends::File) : ends_(ends) {}
    // Gives every line that ends within `bytes`; the start of a line without its LF waits for more.
    void Add(std::string_view bytes, const LineSink& line);
    // The last line, when it came without its LF.
    void Finish(const LineSink& line);

  private:
    Ends ends_;
    std::string pending_; // the start of a line whose LF has not come yet
};

// A file's bytes as lines: a last line without LF counts, a final LF adds none.
std::vector<std::string> SplitProgramLines(std::string_view bytes);

// The editor's text as lines: every LF ends a line, so a final LF (or no text at all) leaves an empty
// last line, as the editor shows it.
std::vector<std::string> SplitEditorLines(std::string_view text);

} // namespace quorvel

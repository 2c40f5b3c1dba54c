/*
 * Cuts text at each LF and hands the lines to a callback, carrying an unfinished line over in
 * pending_ from one Add to the next. Finish has to follow the last Add, or a last line without LF
 * is lost.
 */
#include "language/program_lines.h"

namespace quorvel {

void ProgramLineSplitter::Add(std::string_view bytes, const LineSink& line) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t lf = bytes.find('\n', start);
        if (lf == std::string_view::npos) {
            pending_.append(bytes.substr(start));
            return;
        }
        std::string_view piece = bytes.substr(start, lf - start);
        if (!pending_.empty()) {
            pending_.append(piece);
            // "ab" and then "c\n" give "abc". The view now points into pending_, which is cleared
            // after the call, so a sink must copy what it keeps.
            piece = pending_;
        }
        // Tested after the join, so a CR and LF split between two calls still count as one ending.
        if (ends_ == Ends::File && !piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
        line(piece);
        pending_.clear();
        start = lf + 1;
    }
}

void ProgramLineSplitter::Finish(const LineSink& line) {
    if (!pending_.empty()) line(pending_);
    pending_.clear();
}

namespace {

std::vector<std::string> Split(std::string_view bytes, ProgramLineSplitter::Ends ends) {
    std::vector<std::string> lines;
    const auto keep = [&](std::string_view line) { lines.emplace_back(line); };
    ProgramLineSplitter splitter(ends);
    splitter.Add(bytes, keep);
    splitter.Finish(keep);
    return lines;
}

} // namespace

std::vector<std::string> SplitProgramLines(std::string_view bytes) {
    return Split(bytes, ProgramLineSplitter::Ends::File);
}

std::vector<std::string> SplitEditorLines(std::string_view text) {
    std::vector<std::string> lines = Split(text, ProgramLineSplitter::Ends::Editor);
    // "a\n" gives "a" from Split and the empty line here.
    if (text.empty() || text.back() == '\n') lines.emplace_back();
    return lines;
}

} // namespace quorvel

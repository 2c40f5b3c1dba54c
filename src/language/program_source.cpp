/*
 * Turns program text into CP1251 lines, with bytes_ and invalid_ holding one entry each per line.
 * File bytes pass through the splitter piece by piece, editor text is split whole first, and both
 * end in the append methods.
 */
#include "language/program_source.h"

#include "platform/cp1251.h"

namespace quorvel {

ProgramSource ProgramSource::FromFileBytes(std::string_view bytes, bool utf8) {
    ProgramFileLines lines(utf8);
    lines.Add(bytes);
    return lines.Finish();
}

void ProgramFileLines::Add(std::string_view bytes) {
    // Conversion waits for the whole line, so a UTF-8 character cut between two pieces is joined
    // before it is decoded.
    splitter_.Add(bytes, [this](std::string_view line) { AppendLine(line); });
}

ProgramSource ProgramFileLines::Finish() {
    splitter_.Finish([this](std::string_view line) { AppendLine(line); });
    // The lines are moved out, so a second Finish does not return them again.
    return std::move(source_);
}

void ProgramFileLines::AppendLine(std::string_view line) {
    if (utf8_)
        source_.AppendUtf8(line);
    else
        source_.AppendCp1251(std::string(line));
}

ProgramSource ProgramSource::FromEditorText(std::string_view utf8) {
    return FromUtf8Lines(SplitEditorLines(utf8));
}

ProgramSource ProgramSource::FromUtf8Lines(const std::vector<std::string>& lines) {
    ProgramSource source;
    for (const std::string& line : lines) source.AppendUtf8(line);
    return source;
}

void ProgramSource::AppendUtf8(std::string_view line) {
    Cp1251Encoding encoded = Utf8ToCp1251(line);
    bytes_.push_back(std::move(encoded.bytes));
    // An invalid line is kept too, so later line numbers still match the text.
    invalid_.push_back(encoded.invalid.has_value());
}

std::vector<SourceLine> ProgramSource::Lines() const {
    std::vector<SourceLine> lines;
    lines.reserve(bytes_.size());
    for (std::size_t i = 0; i < bytes_.size(); ++i) lines.push_back({bytes_[i], invalid_[i]});
    return lines;
}

std::size_t ProgramSource::FirstInvalidLine() const {
    // If only the third line is invalid, i is 2 and the result 3.
    for (std::size_t i = 0; i < invalid_.size(); ++i)
        if (invalid_[i]) return i + 1;
    return 0;
}

} // namespace quorvel

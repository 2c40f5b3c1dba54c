#include "language/program_source.h"

#include "language/program_lines.h"
#include "platform/cp1251.h"

namespace quorvel {

ProgramSource ProgramSource::FromFileBytes(std::string_view bytes, bool utf8) {
    ProgramSource source;
    for (std::string& line : SplitProgramLines(bytes)) {
        if (utf8)
            source.AppendUtf8(line);
        else
            source.AppendCp1251(std::move(line));
    }
    return source;
}

ProgramSource ProgramSource::FromEditorText(std::string_view utf8) {
    ProgramSource source;
    std::size_t start = 0;
    for (;;) {
        const std::size_t lf = utf8.find('\n', start);
        source.AppendUtf8(utf8.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start));
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    return source;
}

ProgramSource ProgramSource::FromUtf8Lines(const std::vector<std::string>& lines) {
    ProgramSource source;
    for (const std::string& line : lines) source.AppendUtf8(line);
    return source;
}

void ProgramSource::AppendUtf8(std::string_view line) {
    Cp1251Encoding encoded = Utf8ToCp1251(line);
    bytes_.push_back(std::move(encoded.bytes));
    invalid_.push_back(encoded.invalid.has_value());
}

std::vector<SourceLine> ProgramSource::Lines() const {
    std::vector<SourceLine> lines;
    lines.reserve(bytes_.size());
    for (std::size_t i = 0; i < bytes_.size(); ++i) lines.push_back({bytes_[i], invalid_[i]});
    return lines;
}

std::size_t ProgramSource::FirstInvalidLine() const {
    for (std::size_t i = 0; i < invalid_.size(); ++i)
        if (invalid_[i]) return i + 1;
    return 0;
}

} // namespace quorvel

// A read-only view of one line of CP1251 text. Every reader of the compiler reaches the line's bytes
// only through LineText::At / Cursor::operator[], which yield 0 at or past the end of the line, so no
// reader can touch memory outside it whatever offsets it computes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorvel {

class LineText {
  public:
    // The line ends at the first NUL, CR or LF, or at the end of the given bytes.
    explicit LineText(std::string_view bytes) : data_(bytes.data()), length_(MeasuredLength(bytes)) {}

    std::uint8_t At(std::size_t index) const {
        return index < length_ ? static_cast<std::uint8_t>(data_[index]) : 0;
    }
    std::size_t Length() const { return length_; }

  private:
    static std::size_t MeasuredLength(std::string_view bytes) {
        std::size_t n = 0;
        while (n < bytes.size() && bytes[n] != '\0' && bytes[n] != '\r' && bytes[n] != '\n') ++n;
        return n;
    }

    const char* data_;
    std::size_t length_;
};

// A position in a line; index 0 is the character at the position. Readers address the line through it.
class Cursor {
  public:
    Cursor(const LineText& line, std::size_t position) : line_(&line), position_(position) {}

    std::uint8_t operator[](std::size_t index) const {
        // An offset that would wrap around reads as past the end.
        if (index > SIZE_MAX - position_) return 0;
        return line_->At(position_ + index);
    }
    Cursor operator+(std::size_t offset) const { return Cursor(*line_, Clamp(position_, offset)); }
    std::size_t Position() const { return position_; }
    const LineText& Line() const { return *line_; }

    // True when the text at the cursor begins with the given bytes.
    bool StartsWith(std::string_view word) const {
        for (std::size_t i = 0; i < word.size(); ++i)
            if ((*this)[i] != static_cast<std::uint8_t>(word[i])) return false;
        return true;
    }

  private:
    static std::size_t Clamp(std::size_t position, std::size_t offset) {
        return offset > SIZE_MAX - position ? SIZE_MAX : position + offset;
    }

    const LineText* line_;
    std::size_t position_;
};

} // namespace quorvel

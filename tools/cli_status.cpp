/*
 * Turns a board status into text or JSON by walking the same table, kStatusSignals, so both
 * outputs hold the same signals in the same order. StatusText leaves the form of each value to
 * SignalText, which chooses by the row's signal and bit count, while StatusJson writes the plain
 * numbers.
 */
#include "cli_status.h"

#include <cstdio>

namespace quorvel::tool {
namespace {

constexpr std::size_t kNameColumn = 11;

std::string RunStateWords(unsigned bits) {
    const struct {
        unsigned bit;
        const char* word;
    } words[] = {{BoardStatus::kRunning, "running"},
                 {BoardStatus::kStopped, "stopped"},
                 {BoardStatus::kAtInitialState, "initial"}};
    std::string text;
    for (const auto& w : words)
        if (bits & w.bit) text += (text.empty() ? "" : ",") + std::string(w.word);
    return text.empty() ? "-" : text;
}

// UTF-8 names take more bytes than columns: pad by characters.
std::size_t Columns(std::string_view utf8) {
    std::size_t n = 0;
    // UTF-8 continuation bytes look like 10xxxxxx and are not counted, so a two-byte letter counts
    // once.
    for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

} // namespace

std::string SignalText(const BoardStatus& status, const SignalRow& row) {
    const unsigned value = SignalValue(status, row);
    if (row.signal == Signal::RunState) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", value);
        return std::string(hex) + " " + RunStateWords(value);
    }
    if (row.bits == 0) return std::to_string(value);
    std::string lines;
    // Eight bits with value 4 give "00000100", highest line first.
    for (int bit = row.bits - 1; bit >= 0; --bit) lines += (value >> bit) & 1 ? '1' : '0';
    return lines + " " + std::to_string(value);
}

std::string StatusText(const BoardStatus& status) {
    std::string text;
    for (const SignalRow& row : kStatusSignals) {
        text += row.name;
        // A name that fills the column still gets one space, keeping it apart from its value.
        text.append(kNameColumn > Columns(row.name) ? kNameColumn - Columns(row.name) : 1, ' ');
        text += SignalText(status, row) + "\n";
    }
    return text;
}

std::string StatusJson(const BoardStatus& status) {
    std::string json = "{";
    for (const SignalRow& row : kStatusSignals) {
        if (json.size() > 1) json += ",";
        json += "\"" + std::string(row.name) + "\":" + std::to_string(SignalValue(status, row));
    }
    return json + "}";
}

} // namespace quorvel::tool

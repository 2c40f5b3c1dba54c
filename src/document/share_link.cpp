/*
 * Turns compressed parts into the text of a link's fragment and back, without inflating them.
 * Writing encodes each part and puts its name before it; reading consumes the fragment from the
 * left, part by part, and refuses it whole at the first thing that does not fit. The last two
 * functions cut a fragment from a link or put one on.
 */
#include "document/share_link.h"

#include <array>
#include <cstdint>

namespace quorvel {
namespace {

// A character's position is its six-bit value, so reordering these would change what existing
// links mean.
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The inverse of kAlphabet; -1 marks every other byte, '=' included.
constexpr std::array<std::int8_t, 256> kValues = [] {
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i)
        values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return values;
}();

// The longest base64url text of one part.
constexpr std::size_t kMaxPartChars = (kMaxSharedCompressedBytes * 4 + 2) / 3;

// "name=<part>" at the start of text: the part decoded, and text moved past it.
std::optional<std::string> TakePart(std::string_view& text, std::string_view name) {
    // The name is compared first: once it matches, text is at least that long and the second
    // substr cannot throw.
    if (text.substr(0, name.size()) != name || text.substr(name.size(), 1) != "=") return std::nullopt;
    text.remove_prefix(name.size() + 1);
    // Without '&' the part runs to the end; otherwise text is left starting at the '&', which the
    // caller checks.
    const std::size_t end        = text.find('&');
    const std::string_view coded = text.substr(0, end);
    text.remove_prefix(coded.size());
    if (coded.empty() || coded.size() > kMaxPartChars) return std::nullopt;
    std::optional<std::string> bytes = Base64UrlDecode(coded);
    if (!bytes || bytes->size() > kMaxSharedCompressedBytes) return std::nullopt;
    return bytes;
}

} // namespace

std::string Base64UrlEncode(std::string_view bytes) {
    std::string text;
    text.reserve((bytes.size() * 4 + 2) / 3);
    std::uint32_t bits = 0;
    int count          = 0;
    for (const char c : bytes) {
        bits = (bits << 8) | static_cast<unsigned char>(c);
        count += 8;
        // At most 4 bits wait from before, so a byte gives one or two characters. Older bits
        // shifted out of the top of bits are already written.
        while (count >= 6) {
            count -= 6;
            text += kAlphabet[(bits >> count) & 63];
        }
    }
    // The 2 or 4 bits left are filled with zeros on the right: the byte 0x4D gives "TQ", from
    // 010011 and 01 with 0000.
    if (count > 0) text += kAlphabet[(bits << (6 - count)) & 63];
    return text;
}

std::optional<std::string> Base64UrlDecode(std::string_view text) {
    // A single character over a multiple of four holds 6 bits, too few for a byte.
    if (text.size() % 4 == 1) return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() * 3 / 4);
    std::uint32_t bits = 0;
    int count          = 0;
    for (const char c : text) {
        const int value = kValues[static_cast<unsigned char>(c)];
        if (value < 0) return std::nullopt;
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    // The bits left over are padding: only zeros, or two texts would mean the same bytes.
    if ((bits & ((1u << count) - 1)) != 0) return std::nullopt;
    return bytes;
}

std::string ShareFragment(const SharedParts& parts) {
    std::string fragment = std::string(kShareProgramName) + "=" + Base64UrlEncode(parts.program);
    if (parts.task) fragment += "&" + std::string(kShareTaskName) + "=" + Base64UrlEncode(*parts.task);
    return fragment;
}

std::optional<SharedParts> ReadShareFragment(std::string_view fragment) {
    if (fragment.substr(0, 1) == "#") fragment.remove_prefix(1);
    SharedParts parts;
    std::optional<std::string> program = TakePart(fragment, kShareProgramName);
    if (!program) return std::nullopt;
    parts.program = std::move(*program);
    // The order is fixed, program then task, and an '&' promises a task: "p1=TQ&" is refused, not
    // read as a program alone.
    if (fragment.substr(0, 1) == "&") {
        fragment.remove_prefix(1);
        parts.task = TakePart(fragment, kShareTaskName);
        if (!parts.task) return std::nullopt;
    }
    if (!fragment.empty()) return std::nullopt;
    return parts;
}

std::string_view FragmentOf(std::string_view link) {
    const std::size_t hash = link.find('#');
    return hash == std::string_view::npos ? link : link.substr(hash + 1);
}

std::string LinkWith(std::string_view base, std::string_view fragment) {
    return std::string(base.substr(0, base.find('#'))) + "#" + std::string(fragment);
}

} // namespace quorvel

// The reply reader fed byte sequences: each row is the cycles' input and the frames it must yield.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/reply_reader.h"

namespace quorvel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a reply frame: three marker bytes, the code, the payload length low byte first, the
// status and 0x0A as header end, then the payload. A 26-byte payload gives length bytes 1A 00 and
// a 34-byte frame; nothing follows the payload.
Bytes Reply(std::uint8_t code, std::uint8_t status, const Bytes& payload = {}) {
    Bytes b{0x77, 0x70, 0x61, code, static_cast<std::uint8_t>(payload.size() & 0xFF),
            static_cast<std::uint8_t>(payload.size() >> 8), status, 0x0A};
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Frames are compared as text so that a mismatch prints readable bytes. Each byte takes two
// digits, a space and the terminator, which exactly fills h.
std::string Hex(const Bytes& b) {
    std::string s;
    char h[4];
    for (auto x : b) {
        std::snprintf(h, sizeof h, "%02X ", x);
        s += h;
    }
    return s;
}

// Feeds each chunk as one exchange cycle (an empty chunk is a silent cycle).
std::vector<Bytes> ReadCycles(const std::vector<Bytes>& cycles) {
    // One reader serves all the cycles, so a frame begun in one chunk can end in a later one.
    ReplyReader reader;
    std::vector<Bytes> frames;
    for (const Bytes& chunk : cycles) {
        // Called for an empty chunk too, with size 0: that is how a row makes a silent cycle.
        reader.StartCycle(chunk.size());
        for (auto b : chunk)
            if (reader.Feed(b)) frames.emplace_back(reader.Frame(), reader.Frame() + reader.FrameLength());
    }
    return frames;
}

TEST(ReplyReader, Sequences) {
    const Bytes poll = Reply(16, 0, Bytes(26, 0x77)); // payload full of 0x77: no restart inside a frame
    const Bytes ok37 = Reply(37, 0);
    const Bytes badEnd{0x77, 0x70, 0x61, 0x25, 0x00, 0x00, 0x00, 0x0B};
    const Bytes oversize{0x77, 0x70, 0x61, 0x10, 0xF9, 0x0F, 0x00, 0x0A}; // 4089 + 8 > 4096
    const Bytes largest = Reply(36, 0, Bytes(4088, 0x01));                // exactly fills the buffer
    const std::vector<Bytes> silence(21, Bytes{});
    const std::vector<Bytes> almostSilence(20, Bytes{});

    struct Case {
        const char* what;
        std::vector<Bytes> cycles;
        std::vector<Bytes> frames;
    };
    // The split row cuts after 5 bytes, between the low and high length bytes, so even the length
    // has to survive the change of cycle.
    std::vector<Case> cases = {
        {"length 0 completes at the 8th byte", {ok37}, {ok37}},
        {"two replies in one cycle", {Join({poll, ok37})}, {poll, ok37}},
        {"noise before the marker", {Join({{0x00, 0x13}, ok37})}, {ok37}},
        {"split over cycles", {Bytes(poll.begin(), poll.begin() + 5), Bytes(poll.begin() + 5, poll.end())}, {poll}},
        {"bad header end: only its 0x77 dropped", {Join({badEnd, ok37})}, {ok37}},
        {"stray 0x77 in noise", {Join({{0x77, 0x01, 0x02}, ok37})}, {ok37}},
        {"oversized length is no frame", {Join({oversize, ok37})}, {ok37}},
        {"largest frame that fits", {largest}, {largest}},
    };
    // A cut-off reply is dropped after 21 silent cycles, not after 20.
    Case dropped{"cut-off reply dropped after 21 silent cycles", {Bytes(poll.begin(), poll.begin() + 10)}, {ok37}};
    // Were the 10 bytes still held, the frame would lack 24 more and ok37's 8 bytes would be taken
    // as payload, yielding nothing.
    dropped.cycles.insert(dropped.cycles.end(), silence.begin(), silence.end());
    dropped.cycles.push_back(ok37);
    cases.push_back(dropped);
    Case kept{"cut-off reply kept through 20 silent cycles", {Bytes(poll.begin(), poll.begin() + 10)}, {}};
    kept.cycles.insert(kept.cycles.end(), almostSilence.begin(), almostSilence.end());
    // These 24 bytes are all 0x77 and hold no full marker, so poll can come out only if the first
    // 10 were kept.
    kept.cycles.push_back(Bytes(poll.begin() + 10, poll.end()));
    kept.frames = {poll};
    cases.push_back(kept);

    for (const Case& c : cases) {
        const std::vector<Bytes> got = ReadCycles(c.cycles);
        // Must stop the test on a mismatch, since the loop below indexes c.frames by got's size.
        ASSERT_EQ(got.size(), c.frames.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(Hex(got[i]), Hex(c.frames[i])) << c.what;
    }
}

} // namespace
} // namespace quorvel

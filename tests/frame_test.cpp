/*
 * Pins the wire format of requests and replies byte by byte, then the reading of the board's
 * status out of its payload. A frame is an eight-byte header ending in 0x0A, followed, when there
 * is a payload, by that payload and its checksum, low byte first. The builder writes requests into
 * a slot, the encoder writes a reply into a plain buffer, and the header parser reads back what
 * the encoder wrote. The status tests skip the framing: they set bytes of a BoardStatus at its
 * named offsets and read them through its accessors and through the signal lookup.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/frame.h"
#include "protocol/status_signals.h"

namespace quorvel {
namespace {

std::vector<std::uint8_t> Slot(const RequestSlot& s) {
    // Only the first requestLength bytes are the request: the test below reuses one slot, and its
    // 8-byte poll follows a 14-byte frame.
    return {s.requestBuffer.begin(), s.requestBuffer.begin() + s.requestLength};
}

TEST(FrameChecksum, Kermit) {
    const std::string digits = "123456789";
    EXPECT_EQ(FrameChecksum(reinterpret_cast<const std::uint8_t*>(digits.data()), 9), 0x2189);
    EXPECT_EQ(FrameChecksum(nullptr, 0), 0x0000);
}

TEST(BuildRequestFrame, WorkedExamples) {
    RequestSlot slot;
    const std::uint8_t direct[] = {0x01, 0xFF, 0x2E, 0x00};
    BuildRequestFrame(slot, 0x61, rqDirect, 0, direct, 4);
    EXPECT_TRUE(slot.requestReady);
    // The length field counts the two checksum bytes with the payload: 4 + 2 = 6, stored as 06 00.
    EXPECT_EQ(Slot(slot), (std::vector<std::uint8_t>{0x77, 0x70, 0x61, 0x25, 0x06, 0x00, 0x00, 0x0A, 0x01, 0xFF,
                                                     0x2E, 0x00, 0x6B, 0x63}));

    // A second request before the first was collected replaces it.
    BuildRequestFrame(slot, 0x61, rqStatus, 0, nullptr, 0);
    // Without a payload there is no checksum either: the length is 0 and the header is the entire
    // frame.
    EXPECT_EQ(Slot(slot), (std::vector<std::uint8_t>{0x77, 0x70, 0x61, 0x10, 0x00, 0x00, 0x00, 0x0A}));

    // One payload byte: length 3, and CRC-16/KERMIT of 42 is 0x6116.
    const std::uint8_t one[] = {0x42};
    BuildRequestFrame(slot, 0x61, rqUpload, 0, one, 1);
    EXPECT_EQ(Slot(slot),
              (std::vector<std::uint8_t>{0x77, 0x70, 0x61, 0x24, 0x03, 0x00, 0x00, 0x0A, 0x42, 0x16, 0x61}));
}

TEST(FrameCodec, RepliesAndHeaders) {
    // The board's reply to a status poll and the header as both sides read it.
    std::vector<std::uint8_t> payload(24, 0);
    payload[BoardStatus::kRunState] = BoardStatus::kAtInitialState;
    std::vector<std::uint8_t> reply(FrameSize(payload.size()));
    // 8 header bytes, 24 of payload and 2 of checksum make 34; the header's own length field
    // leaves out the first 8, hence 26 below.
    ASSERT_EQ(EncodeFrame(reply, 0x61, rqStatus, 0x10, payload), 34u);
    const auto header = ParseHeader(std::span<const std::uint8_t, 8>(reply.data(), 8));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->code, rqStatus);
    EXPECT_EQ(header->length, 26);
    EXPECT_EQ(header->value, 0x10);

    // No frame: a wrong end byte, or a length that does not fit the buffer.
    const std::uint8_t badEnd[8] = {0x77, 0x70, 0x61, 0x10, 0x00, 0x00, 0x00, 0x0B};
    const std::uint8_t tooLong[8] = {0x77, 0x70, 0x61, 0x10, 0xF9, 0x0F, 0x00, 0x0A}; // 4089 + 8 > 4096
    // 0x0FF8 is 4088, and 4088 + 8 fills the 4096 bytes exactly, so one more is already refused.
    const std::uint8_t longest[8] = {0x77, 0x70, 0x61, 0x10, 0xF8, 0x0F, 0x00, 0x0A};
    EXPECT_FALSE(ParseHeader(badEnd));
    EXPECT_FALSE(ParseHeader(tooLong));
    EXPECT_TRUE(ParseHeader(longest));
}

TEST(BoardStatusTest, FieldsAndRefreshGate) {
    BoardStatus s;
    s.bytes[BoardStatus::kStep] = 0xFF;
    s.bytes[BoardStatus::kStep + 1] = 0xFF;
    s.bytes[BoardStatus::kPort1 + 6] = 0xA5;
    EXPECT_EQ(s.Step(), 65535);
    EXPECT_EQ(s.Port(7), 0xA5);
    // With gateA at 1 the value of gateB makes no difference (0 and 5 are tried); with gateA at 0
    // a gateB of 5 blocks the refresh.
    const struct {
        std::uint8_t gateA, gateB;
        bool refresh;
    } gates[] = {{1, 0, true}, {1, 5, true}, {0, 0, true}, {0, 5, false}, {2, 1, false}};
    for (const auto& g : gates) {
        s.bytes[BoardStatus::kGateA] = g.gateA;
        s.bytes[BoardStatus::kGateB] = g.gateB;
        EXPECT_EQ(s.RefreshGate(), g.refresh) << int(g.gateA) << "," << int(g.gateB);
    }
}

TEST(StatusSignals, ValuesByName) {
    BoardStatus s;
    s.bytes[BoardStatus::kStep] = 0x34;
    s.bytes[BoardStatus::kStep + 1] = 0x12;
    s.bytes[BoardStatus::kPort1 + 6] = 0xA5;
    s.bytes[BoardStatus::kVarB] = 200;
    s.bytes[BoardStatus::kSound] = 7;
    const struct {
        Signal signal;
        std::string_view name;
        unsigned value;
    } rows[] = {{Signal::Step, "step", 0x1234}, {Signal::Port7, "port_7", 0xA5}, {Signal::Port1, "port_1", 0},
                {Signal::VarB, "\xD0\x92", 200}, {Signal::Note, "note", 7}};
    for (const auto& r : rows) {
        EXPECT_EQ(SignalOf(r.signal).name, r.name) << r.name;
        EXPECT_EQ(SignalValue(s, r.signal), r.value) << r.name;
    }
}

} // namespace
} // namespace quorvel

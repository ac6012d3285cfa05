// The send operations on the hub: refusals, large bodies, and what they never log.
#include "net/protocol/protocol_send.h"

#include <gtest/gtest.h>

#include "net/protocol/protocol_codecs.h"
#include "support/log_lines.h"
#include "support/wire_bytes.h"

namespace client::Net {
namespace {

using testing::Hex;
using testing::RecordingHub;

// Drives the send operations against a RecordingHub, whose links keep each packet and answer with
// its accept flag. A test therefore has two things to look at: the returned bool, and whether a
// packet reached the link. Refusals made while building the body leave the packet list empty, as
// here, where a count of 5 meets four bytes and a count of 2 meets one player. A refusal by the
// link itself still leaves the packet recorded. Packets start with eight header bytes, the command
// id first, lowest byte first.
TEST(ProtocolSend, ACountBeyondItsCollectionSendsNothing) {
    RecordingHub hub;
    const std::uint8_t command[] = {1, 2, 3, 4};
    EXPECT_FALSE(SendCR_RaceCmd(hub.net, 255, 5, command, ""));
    const SeRaceSendInfo players[1] = {};
    EXPECT_FALSE(SendCR_RaceEndRace(hub.net, 1, 2, true, 2, players, ""));
    EXPECT_TRUE(hub.packets.empty());
}

TEST(ProtocolSend, ANegativeCountTravelsWithNoElements) {
    const std::uint8_t command[] = {1, 2, 3, 4};
    const SeRaceSendInfo players[1] = {};
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; their auto
        // parameters take the span types from this signature.
        bool (*send)(ClientNet&, std::span<const std::uint8_t>, std::span<const SeRaceSendInfo>);
        const char* packet;
    };
    // The count is written as it was given, in two's complement: -4 becomes FC FF FF FF. Nothing
    // follows it, even where the caller supplied elements.
    const Case cases[] = {
        {"race command", [](ClientNet& n, auto bytes, auto) { return SendCR_RaceCmd(n, 255, -1, bytes, ""); },
         "31 00 0E 00 00 00 00 00  FF  FF FF FF FF"},
        {"race command without a block",
         [](ClientNet& n, auto, auto) { return SendCR_RaceCmd(n, 255, -4, {}, ""); },
         "31 00 0E 00 00 00 00 00  FF  FC FF FF FF"},
        {"state report",
         [](ClientNet& n, auto bytes, auto) { return SendCR_RaceReportSyn(n, 1, 10000, -2, bytes, ""); },
         "46 00 0E 00 00 00 00 00  01 00 00 00  10 27 00 00  FE FF FF FF"},
        {"race summary",
         [](ClientNet& n, auto, auto list) { return SendCR_RaceEndRace(n, 5, 2, true, -1, list, ""); },
         "42 00 0E 00 00 00 00 00  05 00 00 00  02 00 00 00  01  FF FF FF FF"},
    };
    for (const Case& c : cases) {
        // A new hub for each row keeps packets[0] the packet of that row.
        RecordingHub hub;
        ASSERT_TRUE(
            c.send(hub.net, std::span<const std::uint8_t>(command), std::span<const SeRaceSendInfo>(players)))
            << c.what;
        ASSERT_EQ(hub.packets.size(), 1u) << c.what;
        EXPECT_EQ(hub.packets[0], Hex(c.packet)) << c.what;
    }
}

TEST(ProtocolSend, RaceRecordsWriteANegativeCountWithNoElementsAndTheReceiverRefusesIt) {
    NetStream end;
    const std::int32_t flags[] = {1, 2};
    const std::uint8_t history[] = {9};
    ASSERT_EQ(CommStream::EncodeSeRaceEndInfo(-3, flags, flags, -1, history, end, 0), 0);
    EXPECT_EQ(testing::Written(end), Hex("FD FF FF FF  FF FF FF FF"));

    SeRaceSendInfo info;
    info.iTaskNum = -1;
    // One task record is present so that leaving it out shows: 85 bytes, the 4-byte count and 5
    // bytes of flags make 94, and a written record would add 8.
    info.akRaceTask.resize(1);
    NetStream summary;
    ASSERT_EQ(CommStream::EncodeSeRaceSendInfo(info, summary, 0), 0);
    EXPECT_EQ(summary.WritePos(), 94) << "the task count and flags, no task record";

    // What a sender may write, a race receiver still drops.
    auto bytes = testing::Written(end);
    // The stream reads from the vector itself, so bytes has to outlive it.
    NetStream in;
    testing::AttachReading(in, bytes);
    SeRaceEndInfo back;
    EXPECT_EQ(CommStream::DecodeSeRaceEndInfo(in, 0, back), -1);
    EXPECT_TRUE(back.akPlayerRacePoint.empty());
}

TEST(ProtocolSend, ATextBeyondTheSixteenBitCountIsRefused) {
    RecordingHub hub;
    // The limit is that of a signed count, 32767. A length of 40000 would fit sixteen unsigned
    // bits and is refused all the same.
    EXPECT_FALSE(SendCT_FriendReq(hub.net, 1, std::string(40000, 'x'), ""));
    EXPECT_TRUE(hub.packets.empty());
    EXPECT_TRUE(SendCT_FriendReq(hub.net, 1, std::string(32767, 'x'), ""));
    EXPECT_EQ(hub.packets.at(0).size(), 8u + 4u + 2u + 32767u);
}

TEST(ProtocolSend, TheLinksAnswerIsTheResult) {
    RecordingHub hub;
    hub.accept = false;
    EXPECT_FALSE(SendCT_QuitTeam(hub.net, ""));
    // The packet was handed over before the link answered, so it is recorded although the send
    // returned false.
    EXPECT_EQ(hub.packets.size(), 1u);
    ClientNet unbound;
    EXPECT_FALSE(SendCT_QuitTeam(unbound, "")) << "a link without a send operation refuses";
}

TEST(ProtocolSend, SmallBodiesAreBuiltInTheSharedBufferLargeOnesMoveOut) {
    RecordingHub hub;
    const std::uint8_t small[4] = {};
    ASSERT_TRUE(SendCR_RaceReportSyn(hub.net, 1, 10000, 4, small, ""));
    EXPECT_TRUE(hub.sentFromSendBuffer);

    // The data alone is as large as the shared buffer, so with the header and twelve bytes of
    // fields the packet cannot fit there.
    std::vector<std::uint8_t> big(ClientNet::kSendBufferSize, 0xAB);
    ASSERT_TRUE(SendCR_RaceReportSyn(hub.net, 2, 10000, static_cast<std::int32_t>(big.size()), big, ""));
    EXPECT_FALSE(hub.sentFromSendBuffer);
    ASSERT_EQ(hub.packets.back().size(), 8u + 12u + big.size());
    EXPECT_EQ(hub.packets.back().back(), 0xAB);
    // A small message after the large one must come out as its eight header bytes alone, with
    // nothing left over from before.
    ASSERT_TRUE(SendCT_MatchCancel(hub.net, ""));
    EXPECT_EQ(hub.packets.back(), Hex("31 00 04 00 00 00 00 00"));
}

TEST(ProtocolSend, TheLoginRequestNeverLogsItsPassword) {
    testing::LogLines log;
    RecordingHub hub;
    ASSERT_TRUE(SendCL_PlayerLogin(hub.net, 0x51565244, 1, 2, "3", true, "udid-1", "s3cret-pw", ""));
    // The second login takes the path of a refused send, whose log entries must leave the password
    // out as well.
    hub.accept = false;
    EXPECT_FALSE(SendCL_PlayerLogin(hub.net, 0x51565244, 1, 2, "3", true, "udid-1", "s3cret-pw", ""));
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("s3cret-pw"), std::string::npos) << line;
}

}  // namespace
}  // namespace client::Net

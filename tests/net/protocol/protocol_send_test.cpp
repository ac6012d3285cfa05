// The send operations on the hub: refusals, large bodies, and what they never log.
#include "net/protocol/protocol_send.h"

#include <gtest/gtest.h>

#include "support/log_lines.h"
#include "support/wire_bytes.h"

namespace client::Net {
namespace {

using testing::Hex;
using testing::RecordingHub;

TEST(ProtocolSend, AnEncoderRefusalSendsNothing) {
    RecordingHub hub;
    const std::uint8_t command[] = {1, 2, 3, 4};
    EXPECT_FALSE(SendCR_RaceCmd(hub.net, 255, 5, command, ""));
    EXPECT_FALSE(SendCR_RaceCmd(hub.net, 255, -1, command, ""))
        << "a negative count is refused on race bodies";
    const SeRaceSendInfo players[1] = {};
    EXPECT_FALSE(SendCR_RaceEndRace(hub.net, 1, 2, true, 2, players, ""));
    EXPECT_TRUE(hub.packets.empty());
}

TEST(ProtocolSend, ATextBeyondTheSixteenBitCountIsRefused) {
    RecordingHub hub;
    EXPECT_FALSE(SendCT_FriendReq(hub.net, 1, std::string(40000, 'x'), ""));
    EXPECT_TRUE(hub.packets.empty());
    EXPECT_TRUE(SendCT_FriendReq(hub.net, 1, std::string(32767, 'x'), ""));
    EXPECT_EQ(hub.packets.at(0).size(), 8u + 4u + 2u + 32767u);
}

TEST(ProtocolSend, TheLinksAnswerIsTheResult) {
    RecordingHub hub;
    hub.accept = false;
    EXPECT_FALSE(SendCT_QuitTeam(hub.net, ""));
    EXPECT_EQ(hub.packets.size(), 1u);
    ClientNet unbound;
    EXPECT_FALSE(SendCT_QuitTeam(unbound, "")) << "a link without a send operation refuses";
}

TEST(ProtocolSend, SmallBodiesAreBuiltInTheSharedBufferLargeOnesMoveOut) {
    RecordingHub hub;
    const std::uint8_t small[4] = {};
    ASSERT_TRUE(SendCR_RaceReportSyn(hub.net, 1, 10000, 4, small, ""));
    EXPECT_TRUE(hub.sentFromSendBuffer);

    std::vector<std::uint8_t> big(ClientNet::kSendBufferSize, 0xAB);
    ASSERT_TRUE(SendCR_RaceReportSyn(hub.net, 2, 10000, static_cast<std::int32_t>(big.size()), big, ""));
    EXPECT_FALSE(hub.sentFromSendBuffer);
    ASSERT_EQ(hub.packets.back().size(), 8u + 12u + big.size());
    EXPECT_EQ(hub.packets.back().back(), 0xAB);
    ASSERT_TRUE(SendCT_MatchCancel(hub.net, ""));
    EXPECT_EQ(hub.packets.back(), Hex("31 00 04 00 00 00 00 00"));
}

TEST(ProtocolSend, TheLoginRequestNeverLogsItsPassword) {
    testing::LogLines log;
    RecordingHub hub;
    ASSERT_TRUE(SendCL_PlayerLogin(hub.net, 0x51565244, 1, 2, "3", true, "udid-1", "s3cret-pw", ""));
    hub.accept = false;
    EXPECT_FALSE(SendCL_PlayerLogin(hub.net, 0x51565244, 1, 2, "3", true, "udid-1", "s3cret-pw", ""));
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("s3cret-pw"), std::string::npos) << line;
}

}  // namespace
}  // namespace client::Net

// Records of the server-side protocol on the wire.
#include <gtest/gtest.h>

#include "net/protocol/protocol_codecs.h"
#include "support/wire_bytes.h"

namespace client::Net {
namespace {

using testing::AttachReading;
using testing::Hex;
using testing::Written;

// Encodes single records and compares them with hex text or an expected length, which fixes field
// order, field width and the defaults of a fresh record. Nested records are checked by size alone,
// as a sum of the wrapper's own bytes and those of the inner record. The seat record here is five
// integers and one flag, 21 bytes, and starts out connected.
TEST(RecordsCodec, SeatRecordEndsWithConnectionFlag) {
    SeSeatBaseInfo seat;
    EXPECT_TRUE(seat.bConn);
    seat.iSeatIndex = 2;
    NetStream s;
    ASSERT_EQ(CommStream::EncodeSeSeatBaseInfo(seat, s, 0), 0);
    EXPECT_EQ(Written(s), Hex("02 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  01"));
}

TEST(RecordsCodec, TalentItemUsesSixteenBitFields) {
    NetStream s;
    ASSERT_EQ(CommStream::EncodeSeTalentItem(9, 1, 1, s, 0), 0);
    EXPECT_EQ(Written(s), Hex("09 00 00 00 01 00 01 00"));
    EXPECT_EQ(SeTalentItem().Nums, 1);
}

TEST(RecordsCodec, ViewInfoCarriesSixteenRaceIdBytes) {
    SeWCSViewInfo view;
    // The sixteen bytes all differ, so a swapped or shifted one would show.
    for (std::size_t i = 0; i < view.raceID.size(); ++i) view.raceID[i] = static_cast<std::uint8_t>(i + 1);
    view.dwOffset = 5;
    view.dwFrame = 6;
    NetStream s;
    ASSERT_EQ(CommStream::EncodeSeWCSViewInfo(view, s, 0), 0);
    EXPECT_EQ(Written(s), Hex("01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10  05 00 00 00  06 00 00 00"));

    auto bytes = Written(s);
    NetStream in;
    AttachReading(in, bytes);
    SeWCSViewInfo back;
    ASSERT_EQ(CommStream::DecodeSeWCSViewInfo(in, 0, back), 0);
    EXPECT_EQ(back.raceID, view.raceID);

    // One byte short of an id: the encoder refuses it and does not pad.
    const std::uint8_t shortId[15] = {};
    NetStream refused;
    EXPECT_EQ(CommStream::EncodeSeWCSViewInfo(shortId, 5, 6, refused, 0), -1);
}

TEST(RecordsCodec, StageSummaryPutsBossIdsBetweenTheirCountAndTheTaskCount) {
    SeGuanqiaSendInfo info;
    EXPECT_EQ(info.iSeatIndex, -1);
    info.iKillBossNums = 2;
    info.adwBossID = {0x11, 0x22};
    NetStream s;
    ASSERT_EQ(CommStream::EncodeSeGuanqiaSendInfo(info, s, 0), 0);
    // 56 bytes come first, then the boss count, two ids and the task count: 56 + 4 + 8 + 4 = 72.
    ASSERT_EQ(s.WritePos(), 72);
    const auto bytes = Written(s);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 56, bytes.end()),
              Hex("02 00 00 00  11 00 00 00  22 00 00 00  00 00 00 00"));
}

TEST(RecordsCodec, ServerRaceSummaryWrapsThePlayerSummary) {
    NetStream s;
    ASSERT_EQ(CommStream::EncodeSeWSRaceSendInfo(SeWSRaceSendInfo{}, s, 0), 0);
    EXPECT_EQ(s.WritePos(), 81 + 94);
    NetStream g;
    ASSERT_EQ(CommStream::EncodeSeWSGuanqiaSendInfo(SeWSGuanqiaSendInfo{}, g, 0), 0);
    // The inner stage record is 64 bytes when it lists no bosses, the 72 above less two ids.
    EXPECT_EQ(g.WritePos(), 33 + 64);
}

TEST(RecordsCodec, FloatFieldsTravelAsSingles) {
    NetStream s;
    // 1.0f has the bits 0x3F800000 and is sent lowest byte first, as 00 00 80 3F.
    ASSERT_EQ(CommStream::EncodeSePlayerAppear(1, 2, 1.0f, -2.5f, 0.0f, 0.5f, s, 0), 0);
    EXPECT_EQ(Written(s), Hex("01 00 00 00 02 00 00 00 00 00 80 3F 00 00 20 C0 00 00 00 00 00 00 00 3F"));
}

}  // namespace
}  // namespace client::Net

/*
 * Builds one match record, writes it to a byte stream and checks the bytes, the way back and the
 * failures. TwoPlayers supplies the record and Bytes takes the stream's contents for comparison. A
 * read that runs out of data throws and must leave its target untouched, while a write that cannot
 * be represented returns false and must leave the stream empty.
 */
#include "modes/common_player_result.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/net_stream.h"

namespace {

using client::Net::NetStream;
using client::Net::UnmarshalException;

// Copies exactly dataSize() bytes, so the result stays usable whatever is later done to the
// stream.
std::vector<std::uint8_t> Bytes(const NetStream& stream) {
    const std::uint8_t* data = stream.array();
    return std::vector<std::uint8_t>(data, data + stream.dataSize());
}

// The values are picked so that a wrong width, sign or order shows up in the bytes. The second
// player sets only its id and team, which makes every other field of its line a test of the
// defaults.
CommonPlayerResultDataStruct TwoPlayers() {
    CommonPlayerResultDataStruct record;
    record.matchType = 1;
    record.winTeam = 2;
    record.team1TotalKill = 7;
    record.team1TotalReceiveDamage = -3;
    // Two different bytes, written as 02 01, tell little-endian from big-endian order; a value
    // such as 7 could not separate a swapped order from a shifted field so clearly.
    record.team2TotalKill = 0x0102;
    record.team2TotalReceiveDamage = 4000;
    record.matchDate = "d";
    record.matchDuration = "12:05";
    // Nonzero on purpose: the reader ending up with 0 then shows that the field never entered the
    // stream.
    record.mvpPlayerId = 42;
    CommonPlayerResultData first;
    first.playerId = 9;
    first.team = 1;
    first.playerName = "Ann";
    first.actorId = 3;
    first.ppValue = 1500;
    first.killValue = 4;
    first.deathValue = 2;
    first.assitValue = 1;
    // 2.5 has an exact float form, 0x40200000, so its bytes 00 00 20 40 can be compared without a
    // tolerance.
    first.scoreValue = 2.5f;
    first.defenceValue = 3;
    first.offenseValue = 1;
    first.equipIds = {1, 21};
    first.damageDelt = 900;
    first.damageReceived = 800;
    CommonPlayerResultData second;
    second.playerId = 10;
    second.team = 2;
    record.playerDatas = {first, second};
    return record;
}

TEST(CommonPlayerResult, TheStreamFormIsLittleEndianInTheListedOrder) {
    NetStream stream;
    ASSERT_TRUE(TwoPlayers().WriteToNetStream(stream));
    // Strings carry a two-byte length before their characters, while the player and equipment
    // lists carry a one-byte count. That count is what limits each list to 255 entries.
    const std::vector<std::uint8_t> head{
        0x01, 0x02,              // matchType, winTeam
        0x07, 0x00,              // team1TotalKill
        0xFD, 0xFF, 0xFF, 0xFF,  // team1TotalReceiveDamage -3
        0x02, 0x01,              // team2TotalKill
        0xA0, 0x0F, 0x00, 0x00,  // team2TotalReceiveDamage 4000
        0x01, 0x00, 'd',         // matchDate
        0x05, 0x00, '1',  '2',  ':',  '0',  '5',
        0x02,                                      // two player lines; mvpPlayerId is not written
        0x09, 0x00, 0x00, 0x00,                    // playerId
        0x01,                                      // team
        0x03, 0x00, 'A',  'n',  'n',  0x03, 0x00,  // actorId
        0xDC, 0x05, 0x00, 0x00,                    // ppValue 1500
        0x04, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x20, 0x40,  // scoreValue 2.5
        0x03, 0x00, 0x01, 0x00,                                      // defenceValue, offenseValue
        0x84, 0x03, 0x00, 0x00,                                      // damageDelt 900
        0x20, 0x03, 0x00, 0x00,                                      // damageReceived 800
        0x02, 0x01, 0x00, 0x15, 0x00,                                // two equipment ids
    };
    const std::vector<std::uint8_t> bytes = Bytes(stream);
    // Must stop the test here, because the slices below would run past the end of a shorter
    // vector.
    ASSERT_GE(bytes.size(), head.size());
    EXPECT_EQ(
        std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(head.size())),
        head);
    // The second line: id 10, team 2, no name, zeros, and an equipment count of 0 to end the record.
    const std::vector<std::uint8_t> tail{0x0A, 0, 0, 0, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                         0,    0, 0, 0, 0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00};
    // Comparing up to end() also proves that nothing follows the second player. Its 36 bytes
    // include two for the empty name's length and one for the equipment count.
    EXPECT_EQ(
        std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(head.size()), bytes.end()),
        tail);
}

TEST(CommonPlayerResult, ARecordReadsBackEqualExceptTheBestPlayer) {
    const CommonPlayerResultDataStruct written = TwoPlayers();
    NetStream stream;
    ASSERT_TRUE(written.WriteToNetStream(stream));
    CommonPlayerResultDataStruct read;
    read.playerDatas.resize(5);  // replaced, not appended to
    read.ReadFromNetStream(stream);
    EXPECT_EQ(read.mvpPlayerId, 0u);
    EXPECT_EQ(read.matchDuration, "12:05");
    EXPECT_EQ(read.team1TotalReceiveDamage, -3);
    ASSERT_EQ(read.playerDatas.size(), 2u);
    EXPECT_EQ(read.playerDatas[0], written.playerDatas[0]);
    EXPECT_EQ(read.playerDatas[1], written.playerDatas[1]);
    EXPECT_TRUE(read.playerDatas[1].equipIds.empty());
    // The returned pointer refers to the element inside the vector, not to a copy, so resizing
    // playerDatas would invalidate it.
    EXPECT_EQ(read.getPlayerDataById(10), &read.playerDatas[1]);
    EXPECT_EQ(read.getPlayerDataById(11), nullptr);
}

TEST(CommonPlayerResult, AShortStreamFailsAndLeavesTheRecordAsItWas) {
    NetStream full;
    ASSERT_TRUE(TwoPlayers().WriteToNetStream(full));
    const std::vector<std::uint8_t> bytes = Bytes(full);
    // The cuts fall at different depths: nothing at all, one byte into team1TotalReceiveDamage,
    // just after the player count, and one byte before the end. At 25 bytes the duration "12:05"
    // is complete, yet the record must still say "kept", so fields may not be stored as they are
    // read.
    for (std::size_t cut : {std::size_t{0}, std::size_t{5}, std::size_t{25}, bytes.size() - 1}) {
        NetStream stream;
        stream.WriteBuff(bytes.data(), static_cast<std::int32_t>(cut));
        CommonPlayerResultDataStruct record;
        record.matchDuration = "kept";
        EXPECT_THROW(record.ReadFromNetStream(stream), UnmarshalException) << cut << " bytes";
        EXPECT_EQ(record.matchDuration, "kept") << cut << " bytes";
        EXPECT_TRUE(record.playerDatas.empty());
    }
}

TEST(CommonPlayerResult, ARecordTheFormCannotCountIsRefusedWhole) {
    struct Case {
        std::string what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*spoil)(CommonPlayerResultDataStruct&);
    };
    // Each case goes one step or more past a limit: 256 does not fit a one-byte count, and 32768
    // does not fit a signed 16-bit length. The equipment case spoils the last player, so the
    // refusal has to hold even when everything before it is valid.
    const std::vector<Case> cases{
        {"256 player lines", [](CommonPlayerResultDataStruct& r) { r.playerDatas.resize(256); }},
        {"256 equipment ids", [](CommonPlayerResultDataStruct& r) { r.playerDatas[1].equipIds.resize(256); }},
        {"a name beyond the string limit",
         [](CommonPlayerResultDataStruct& r) { r.playerDatas[0].playerName.assign(32768, 'x'); }},
        {"a date beyond the string limit",
         [](CommonPlayerResultDataStruct& r) { r.matchDate.assign(40000, 'x'); }},
    };
    for (const Case& c : cases) {
        CommonPlayerResultDataStruct record = TwoPlayers();
        c.spoil(record);
        NetStream stream;
        EXPECT_FALSE(record.WriteToNetStream(stream)) << c.what;
        EXPECT_EQ(stream.dataSize(), 0) << c.what;
    }
    // The other side of the limit: resizing to 255 pads the list with default players, and the
    // count byte becomes 0xFF. Reading it back shows that the count is taken as unsigned.
    CommonPlayerResultDataStruct most = TwoPlayers();
    most.playerDatas.resize(255);
    NetStream stream;
    EXPECT_TRUE(most.WriteToNetStream(stream)) << "255 lines fit";
    CommonPlayerResultDataStruct read;
    read.ReadFromNetStream(stream);
    EXPECT_EQ(read.playerDatas.size(), 255u);
}

}  // namespace

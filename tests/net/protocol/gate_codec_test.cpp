// Gate messages and gate records on the wire, checked byte for byte.
#include <gtest/gtest.h>

#include "net/protocol/protocol_codecs.h"
#include "net/protocol/protocol_send.h"
#include "support/wire_bytes.h"

namespace client::Net {
namespace {

using testing::AttachReading;
using testing::DecodeCase;
using testing::Hex;
using testing::RecordingHub;
using testing::Written;

// Each expected packet is an 8-byte header followed by the body. The header starts with the
// command id, low byte first, so 46 00 04 00 is 0x00040046.
TEST(GateCodec, ClientToGatePackets) {
    struct Case {
        const char* name;
        // Lambdas without captures convert to this plain function pointer, so each row can call a
        // different send function with its own arguments.
        bool (*send)(ClientNet&);
        const char* hex;
    };
    const Case cases[] = {
        {"UnlockHeroSkin", [](ClientNet& l) { return SendCT_UnlockHeroSkin(l, 7, 3, ""); },
         "46 00 04 00 00 00 00 00  07 00 00 00  03 00"},
        {"MatchCancel", [](ClientNet& l) { return SendCT_MatchCancel(l, ""); }, "31 00 04 00 00 00 00 00"},
        {"ReadyInTeam true", [](ClientNet& l) { return SendCT_ReadyInTeam(l, true, ""); },
         "10 00 04 00 00 00 00 00  01"},
        {"ReadyInTeam false", [](ClientNet& l) { return SendCT_ReadyInTeam(l, false, ""); },
         "10 00 04 00 00 00 00 00  00"},
        {"FriendReq empty remark", [](ClientNet& l) { return SendCT_FriendReq(l, 0x01020304, "", ""); },
         "3F 00 04 00 00 00 00 00  04 03 02 01  00 00"},
        {"UpdatePlayerBaseInfo",
         [](ClientNet& l) {
             // The enum travels as a four-byte integer, here 04 00 00 00, and the 1 after it takes
             // four bytes as well.
             return SendCT_UpdatePlayerBaseInfo(l, SePlayerInfoChangeType::AGREE_TO_BE_FRIEND, 1, "");
         },
         "03 00 04 00 00 00 00 00  04 00 00 00  01 00 00 00"},
        {"MatchStart", [](ClientNet& l) { return SendCT_MatchStart(l, 6, false, ""); },
         "39 00 04 00 00 00 00 00  06 00 00 00  00"},
        {"ActiveTalent", [](ClientNet& l) { return SendCT_ActiveTalent(l, 9, 0x11223344, 2, ""); },
         "27 00 04 00 00 00 00 00  09  44 33 22 11  02"},
        {"GetRaceHistory", [](ClientNet& l) { return SendCT_GetRaceHistory(l, -1, ""); },
         "2A 00 04 00 00 00 00 00  FF FF FF FF"},
    };
    for (const Case& c : cases) {
        // A new hub for each row keeps the packet count at 1 and makes index 0 belong to this row.
        RecordingHub link;
        ASSERT_TRUE(c.send(link.net)) << c.name;
        ASSERT_EQ(link.packets.size(), 1u) << c.name;
        EXPECT_EQ(link.packets[0], Hex(c.hex)) << c.name;
        EXPECT_EQ(link.links[0], NetServer::Gate) << c.name;
    }
}

TEST(GateCodec, ValidationRequestWithDeviceRecord) {
    SeMobileInfo device;
    device.dwDeviceOS = static_cast<std::uint32_t>(SeDeviceOS::SDO_IOS);
    device.acDeviceImei = "7162626798046";
    NetStream s;
    // 258 is 0x0102 and appears as 02 01 00 00. The record's fields follow the five integers
    // directly, with no length or marker in front of it.
    ASSERT_EQ(CTStream::EncodeSeCT_PlayerValidate(0x51565244, 258, 9, 1, 1, device, s, 0), 0);
    EXPECT_EQ(Written(s), Hex("44 52 56 51  02 01 00 00  09 00 00 00  01 00 00 00  01 00 00 00"
                              "  01 00 00 00  00 00 00 00  00 00 00 00  00 00  00 00  00 00"
                              "  0D 00 37 31 36 32 36 32 36 37 39 38 30 34 36"));
    // Five integers make 20 bytes, the record's three integers 12, its three empty texts 6, and
    // the last text 2 + 13 = 15, together 53.
    EXPECT_EQ(s.WritePos(), 53);
}

TEST(GateCodec, EquipTalentBodyIsAlwaysTwentyFourBytes) {
    SeHeroEquipItems items{};
    items.heroID = 3;
    // Negative values are written in two's complement: -2 becomes FE FF FF FF. Its place at the
    // end also shows that skill3 is the last of the six integers.
    items.skill3 = -2;
    NetStream s;
    ASSERT_EQ(CTStream::EncodeSeCT_UpdateEquipTalent(items, s, 0), 0);
    EXPECT_EQ(Written(s),
              Hex("03 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  FE FF FF FF"));
}

TEST(GateCodec, TeamRecordCarriesReadyFlagBeforeName) {
    // bReady is not assigned here, so the 01 in front of the name comes from its initial value,
    // true.
    TeamPlayerInfo member;
    member.playerID = 1;
    member.dwIconID = 2;
    member.dwFrameIconID = 3;
    member.acName = "ab";
    NetStream s;
    ASSERT_EQ(CommStream::EncodeTeamPlayerInfo(member, s, 0), 0);
    EXPECT_EQ(Written(s), Hex("01 00 00 00  02 00 00 00  03 00 00 00  01  02 00 61 62"));
}

TEST(GateCodec, TeamNoticeDecodes) {
    auto body = Hex("2A 00 00 00 03 00 00 00 07 00 00 00");
    NetStream s;
    AttachReading(s, body);
    SeTC_TeamNotice m;
    // A result of 0 means that the three integers used up the body; bytes left over would give
    // their offset instead.
    EXPECT_EQ(TCStream::DecodeSeTC_TeamNotice(s, 0, m), 0);
    EXPECT_EQ(m.dwPlayerID, 42u);
    EXPECT_EQ(m.eType, SeTeamNoticeType::STNT_PLAYER_ENTER_WAIT_RACE);
    EXPECT_EQ(m.dwParam, 7u);
}

TEST(GateCodec, HeroRecordDecodes) {
    auto body = Hex("05 00 00 00 E8 03 00 00 01 00 00 00 05 00 00 00 0A 00 00 00 06 00 00 00");
    NetStream s;
    AttachReading(s, body);
    SePtlHero hero;
    EXPECT_EQ(CommStream::DecodeSePtlHero(s, 0, hero), 0);
    EXPECT_EQ(hero.dwID, 5u);
    // E8 03 00 00 is 0x03E8, or 1000. A value wider than one byte is needed to show the byte
    // order.
    EXPECT_EQ(hero.dwScore, 1000u);
    EXPECT_EQ(hero.dwActiveSkinIdx, 1u);
    EXPECT_EQ(hero.dwUnlockSkin, 5u);
    EXPECT_EQ(hero.raceBattleNums, 10);
    EXPECT_EQ(hero.raceSucessBattleNums, 6);
}

TEST(GateCodec, TeamPlayerAddCarriesOneRecord) {
    auto body = Hex("07 00 00 00  08 00 00 00  09 00 00 00  01  03 00 61 62 63");
    NetStream s;
    AttachReading(s, body);
    SeTC_TeamPlayerADD m;
    // The record is embedded without a prefix: three integers, one flag byte, then the text length
    // 3 and its letters, 18 bytes in all.
    EXPECT_EQ(TCStream::DecodeSeTC_TeamPlayerADD(s, 0, m), 0);
    EXPECT_EQ(m.akTeamPlayerInfo.playerID, 7u);
    EXPECT_TRUE(m.akTeamPlayerInfo.bReady);
    EXPECT_EQ(m.akTeamPlayerInfo.acName, "abc");
}

TEST(GateCodec, MatchedPlayerDecodeOverwritesTheInitialSeat) {
    SeNoticeMatchPlayerInfo fresh;
    // The initial -1 differs from the 4 in the body, so the later check proves that the field was
    // really read.
    EXPECT_EQ(fresh.iSeatIndex, -1);
    auto body = Hex("01 00 00 00 02 00 00 00 03 00 00 00 00 00 04 00 00 00 01");
    NetStream s;
    AttachReading(s, body);
    EXPECT_EQ(CommStream::DecodeSeNoticeMatchPlayerInfo(s, 0, fresh), 0);
    EXPECT_EQ(fresh.iSeatIndex, 4);
    EXPECT_EQ(fresh.byCamp, 1);
}

TEST(GateCodec, BoolFieldsAreTrueOnlyForOne) {
    auto body = Hex("02");
    NetStream s;
    AttachReading(s, body);
    SeTC_QueryNameRet m;
    // The flag must start as true; otherwise the false expected after decoding could simply be the
    // untouched initial value.
    ASSERT_TRUE(m.bHasExist);
    ASSERT_EQ(TCStream::DecodeSeTC_QueryNameRet(s, 0, m), 0);
    EXPECT_FALSE(m.bHasExist);
    auto member = Hex("01 00 00 00 02 00 00 00 03 00 00 00 02 00 00");
    // Attaching the same stream again starts a new body at its beginning, whatever the previous
    // decode consumed.
    AttachReading(s, member);
    TeamPlayerInfo t;
    ASSERT_EQ(CommStream::DecodeTeamPlayerInfo(s, 0, t), 0);
    EXPECT_FALSE(t.bReady);
}

TEST(GateCodec, CountsAndCollectionsOfGateBodies) {
    // A row gives the type, the body, the expected return value and the expected error text, which
    // is empty when no error is raised. For the 47-byte SeBattleInfoClient row, 36 bytes of
    // integers leave 11, one short of the 12 that the honour array needs. With 51 bytes the array
    // fits and 3 bytes remain for a four-byte integer.
    const DecodeCase cases[] = {
        // signed counts of 0 or below give empty lists
        {"SeTC_HeroInit", "00 00 00 00", 0, ""},
        {"SeTC_HeroInit", "FF FF FF FF", 0, ""},
        {"SeBattleHistory", "00 00 00 00", 0, ""},
        {"SeBattleHistory", "FB FF FF FF", 0, ""},
        // an unsigned count is taken as unsigned: the body runs out on the first record
        {"SeTC_Friendlist", "FF FF FF FF", 0, "unmarshal_uint"},
        {"SeTC_TeamInfo", "01 00 00 00 02 00 00 00 FF FF FF FF 05 00 00 00", 0, "unmarshal_uint"},
        // a huge signed count runs out the same way, without allocating for the count
        {"SeTC_HeroInit", "FF FF FF 7F 01 00 00 00", 0, "unmarshal_uint"},
        {"SeTC_FriendInfoUpdate", "01000000 02000000 05000000 01000000 06000000", 0, "unmarshal_int"},
        // a byte or 64-bit list that the body cannot hold refuses the record, and so the message
        {"SeBattleHistory", "0A 00 00 00 01 02 03 04 05 06", -1, ""},
        {"SeTC_ResBattleHistory", "01 00 00 00 0A 00 00 00 01 02 03 04 05 06", -1, ""},
        {"SeHeroTalent",
         "00000000 000000000000000000000000000000000000000000000000 02000000 0100000000000000", -1, ""},
        // the fixed honour array: 40 or 47 bytes refuse, 51 run out on the last int
        {"SeTC_BattleInfo",
         "0000000000000000000000000000000000000000000000000000000000000000 0000000000000000", -1, ""},
        {"SeBattleInfoClient",
         "000000000000000000000000000000000000000000000000000000000000000000000000 0000000000000000000000",
         -1, ""},
        {"SeBattleInfoClient",
         "000000000000000000000000000000000000000000000000000000000000000000000000 000000000000000000000000 "
         "000000",
         0, "unmarshal_int"},
    };
    testing::CheckDecodeCases(cases);
}

TEST(GateCodec, ShortByteListLeavesTheListEmpty) {
    auto body = Hex("0A 00 00 00 01 02 03 04 05 06");
    NetStream s;
    AttachReading(s, body);
    SeBattleHistory h;
    EXPECT_EQ(CommStream::DecodeSeBattleHistory(s, 0, h), -1);
    // The count keeps its decoded value after the refusal, so iLen must not be used to index the
    // list when the decoder returned -1.
    EXPECT_EQ(h.iLen, 10);
    EXPECT_TRUE(h.akRaceHistory.empty()) << "nothing is allocated for a count the body cannot hold";
    // Of the ten bytes only the four of the count were consumed.
    EXPECT_EQ(s.readSize(), 6) << "nothing of the list was taken";
}

TEST(GateCodec, RecordSizes) {
    SeHeroTalent talent;
    talent.iNum = 2;
    // The first item does not fit in 32 bits, and each item takes eight bytes on the wire.
    talent.HeroItems = {0x0000000500000007LL, 1};
    talent.iTalentNum = 1;
    talent.HeroTalent.resize(1);
    NetStream s;
    ASSERT_EQ(CommStream::EncodeSeHeroTalent(talent, s, 0), 0);
    // The fixed part takes 36 bytes including both counts, the two items 16 and the single talent
    // 9, which makes 61.
    EXPECT_EQ(s.WritePos(), 36 + 16 + 9);

    NetStream b;
    ASSERT_EQ(CommStream::EncodeSeBattleInfoClient(SeBattleInfoClient{}, b, 0), 0);
    // Nine integers take 36 bytes, the six 16-bit honour values 12 and the last integer 4.
    EXPECT_EQ(b.WritePos(), 52);
}

TEST(GateCodec, EncodersRefuseCountsTheirCollectionsCannotFill) {
    NetStream s;
    const SeTalent talents[1] = {};
    // The count of 2 exceeds the one talent passed in. Trusting it would read past the end of the
    // array.
    EXPECT_EQ(TCStream::EncodeSeTC_UpdateTalent(1, 2, 2, talents, s, 0), -1);
    // The honour array has a fixed length of six on the wire and no count, so five values would
    // shift what follows for the reader.
    const std::uint16_t honour[5] = {};
    EXPECT_EQ(CommStream::EncodeSeBattleInfoClient(0, 0, 0, 0, 0, 0, 0, 0, SeBattleHonorType::SBHT_MVP,
                                                   honour, 0, s, 0),
              -1);
    // The position is still 0 after both refusals, so the sizes are checked before the first field
    // goes out, and the stream stays usable.
    EXPECT_EQ(s.WritePos(), 0) << "a refused count or array writes nothing";
    const std::uint8_t history[3] = {1, 2, 3};
    EXPECT_EQ(CommStream::EncodeSeBattleHistory(4, history, s, 0), -1);
    EXPECT_EQ(CommStream::EncodeSeBattleHistory(3, history, s, 0), 0);
    // Only the accepted record is present. The refused call with count 4 before it left no partial
    // bytes.
    EXPECT_EQ(Written(s), Hex("03 00 00 00 01 02 03"));
}

// Several of these fields start with a value other than zero or false, so code that fills in only
// some fields sends or sees these values for the rest.
TEST(GateCodec, InitialValuesOfGateMessages) {
    EXPECT_EQ(SeTC_RoomJoinRet().eType, SeRoomJoinRetType::SLRJ_SUCCESS);
    EXPECT_EQ(SeTC_RoomSwitchSeatRet().eType, SeRoomJoinRetType::SLRJ_SUCCESS);
    EXPECT_EQ(SeTC_RoomMemberNotify().eNoticeCode, SeRoomNtfCode::SLRN_MEMBER_JOIN);
    EXPECT_TRUE(SeCT_FriendReqAsked().bAgreen);
    EXPECT_TRUE(MatchedPlayerInfo().bMvp);
    EXPECT_EQ(SeCT_PlayerValidate().dwKertowMagic, 0x51565244u);
    // The list already holds six elements, the length that the encoder demands, which is why a
    // default-constructed record can be encoded.
    EXPECT_EQ(SeBattleInfoClient().honorInfo.size(), 6u);
}

}  // namespace
}  // namespace client::Net

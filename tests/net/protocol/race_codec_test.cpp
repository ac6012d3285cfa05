// Race messages and race records on the wire, checked byte for byte.
#include <gtest/gtest.h>

#include <numeric>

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

// Pins the byte layout of race messages and records, either by encoding into a NetStream or by
// sending through a RecordingHub, and compares the result with hex text. Integers travel lowest
// byte first, and flags take one byte. Codecs answer 0 on success and -1 when a count does not
// suit its data, while a body that ends inside a record raises an error instead. Decoding tests
// attach a stream to a byte vector that they keep alive. In this first test the index 255 fills a
// single byte, FF, and the four-byte count follows.
TEST(RaceCodec, OwnPlayerCommandWithRobotIndex255) {
    RecordingHub link;
    const std::uint8_t command[] = {0x0A, 0x32, 0xCE, 0x01};
    ASSERT_TRUE(SendCR_RaceCmd(link.net, 255, 4, command, ""));
    ASSERT_EQ(link.packets.size(), 1u);
    EXPECT_EQ(link.packets[0], Hex("31 00 0E 00 00 00 00 00  FF  04 00 00 00  0A 32 CE 01"));
}

TEST(RaceCodec, ListAndArrayFormsWriteTheSameBytes) {
    const std::vector<std::uint8_t> list = {1, 2, 3};
    const std::uint8_t array[] = {1, 2, 3};
    // Each form writes to its own stream with the same count, so a difference could only come from
    // how the source is passed.
    NetStream a, b;
    ASSERT_EQ(CRStream::EncodeSeCR_RaceReportSyn(30, 10000, 3, list, a, 0), 0);
    ASSERT_EQ(CRStream::EncodeSeCR_RaceReportSyn(30, 10000, 3, array, b, 0), 0);
    EXPECT_EQ(Written(a), Written(b));
}

TEST(RaceCodec, StateReportCarriesFrameRandTenThousand) {
    RecordingHub link;
    const std::uint8_t report[] = {0xAA, 0xBB, 0xCC};
    ASSERT_TRUE(SendCR_RaceReportSyn(link.net, 30, 10000, 3, report, ""));
    // Frame 30 is 1E, and 10000 is 0x2710, sent as 10 27 00 00. The count of 3 precedes the
    // report's bytes.
    EXPECT_EQ(link.packets.at(0),
              Hex("46 00 0E 00 00 00 00 00  1E 00 00 00  10 27 00 00  03 00 00 00  AA BB CC"));
}

TEST(RaceCodec, FieldlessMessagesAreTheHeaderAlone) {
    struct Case {
        bool (*send)(ClientNet&);
        const char* hex;
    };
    const Case cases[] = {
        {[](ClientNet& l) { return SendCR_Ping(l, ""); }, "0C 00 0E 00 00 00 00 00"},
        {[](ClientNet& l) { return SendCR_SelHeroPrapared(l, ""); }, "27 00 0E 00 00 00 00 00"},
        {[](ClientNet& l) { return SendCR_RaceLeave(l, ""); }, "5E 00 0E 00 00 00 00 00"},
        {[](ClientNet& l) { return SendCR_HeartPackage(l, ""); }, "29 00 0E 00 00 00 00 00"},
    };
    for (const Case& c : cases) {
        RecordingHub link;
        ASSERT_TRUE(c.send(link.net));
        EXPECT_EQ(link.packets.at(0), Hex(c.hex));
        // The bytes alone do not show which of the three links carried the message, so the link is
        // checked separately.
        EXPECT_EQ(link.links.at(0), NetServer::Race);
    }
}

TEST(RaceCodec, ReentryValidationBody) {
    NetStream s;
    // Values such as 258, or 0x0102, have different bytes and so expose a wrong byte order. Seven
    // fields of four bytes make 28, with the enumeration value written as a full integer.
    ASSERT_EQ(CRStream::EncodeSeCR_RaceValidate(258, 77, 0xDEADBEEF, SeRaceValidType::SRVT_RECON, 3, 4096,
                                                901, s, 0),
              0);
    EXPECT_EQ(
        Written(s),
        Hex("02 01 00 00  4D 00 00 00  EF BE AD DE  01 00 00 00  03 00 00 00  00 10 00 00  85 03 00 00"));
    // A fresh message does not start with player id 0, so code that fills one cannot take zero to
    // mean unset.
    EXPECT_EQ(SeCR_RaceValidate().dwPlayerID, 0x51565244u);
}

TEST(RaceCodec, SmallRaceBodies) {
    NetStream pick;
    ASSERT_EQ(CRStream::EncodeSeCR_SelHeroChoiceHero(7, true, pick, 0), 0);
    EXPECT_EQ(Written(pick), Hex("07 00 00 00 01"));

    NetStream end;
    ASSERT_EQ(CRStream::EncodeSeCR_RaceEndRace(SeCR_RaceEndRace{}, end, 0), 0);
    // Without players the body is two integers, one flag and the player count: 4 + 4 + 1 + 4 = 13.
    EXPECT_EQ(end.WritePos(), 13);

    NetStream load;
    ASSERT_EQ(CRStream::EncodeSeCR_RaceLoadEnd(SeRaceLoadType::SRLT_DEFAULT, 100, load, 0), 0);
    EXPECT_EQ(Written(load), Hex("00 00 00 00 64 00 00 00"));
}

TEST(RaceCodec, RaceServerBodiesDecode) {
    auto pack = Hex("05 00 00 00 01 02 03 04 05");
    // One stream serves the bodies of this test. Each AttachReading must start it again at the
    // first byte of the new vector, or the later decodes would read from the wrong place.
    NetStream s;
    AttachReading(s, pack);
    SeRC_RacePack m;
    ASSERT_EQ(RCStream::DecodeSeRC_RacePack(s, 0, m), 0);
    EXPECT_EQ(m.iSize, 5);
    EXPECT_EQ(m.acData, Hex("01 02 03 04 05"));

    auto robot = Hex("FF");
    AttachReading(s, robot);
    SeRC_RaceRobotOwnerInfo r;
    // Set to 0 beforehand, so that the 255 checked below can only have come from the decoded byte
    // FF.
    r.dwRobotSeat = 0;
    ASSERT_EQ(RCStream::DecodeSeRC_RaceRobotOwnerInfo(s, 0, r), 0);
    EXPECT_EQ(r.dwRobotSeat, 255);

    auto load = Hex("39 30 00 00 00 00 00 00");
    AttachReading(s, load);
    SeRC_RaceLoad l;
    ASSERT_EQ(RCStream::DecodeSeRC_RaceLoad(s, 0, l), 0);
    // 39 30 00 00 is 0x3039, or 12345. The four zero bytes after it are the record count, which
    // leaves the list empty.
    EXPECT_EQ(l.iSeed, 12345);
    EXPECT_TRUE(l.acData.empty());

    // Only the byte 1 decodes as true. The row with 02 rules out treating every nonzero byte as
    // true.
    for (const auto& [byte, expected] : {std::pair{"01", true}, {"00", false}, {"02", false}}) {
        auto body = Hex(byte);
        AttachReading(s, body);
        SeRC_ValidateRet v;
        ASSERT_EQ(RCStream::DecodeSeRC_ValidateRet(s, 0, v), 0);
        EXPECT_EQ(v.bReturn, expected) << byte;
    }
}

TEST(RaceCodec, CountsOfRaceBodies) {
    // Result and error are alternatives: CheckDecodeCases skips the result where an error text is
    // given, so the 0 in those rows is a filler. In the SeRC_SelHeroList row the count is 2 and
    // the first record takes 11 bytes. The second has its four-byte id and then a single byte
    // where two are needed, hence unmarshal_ushort.
    const DecodeCase cases[] = {
        {"SeRC_HeartBeat", "", 0, ""},
        {"SeRC_RaceReady", "", 0, ""},
        {"SeRC_LogicPingRet", "", 0, ""},
        // a negative count drops a race body
        {"SeRC_RacePack", "FF FF FF FF", -1, ""},
        {"SeRC_RaceLoad", "01 00 00 00 FF FF FF FF", -1, ""},
        {"SeRC_SelPetList", "FE FF FF FF", -1, ""},
        // byte and int lists that the body cannot hold
        {"SeRC_RacePack", "06 00 00 00 01 02 03 04 05", -1, ""},
        {"SeRC_SelHorseList", "02 00 00 00 01 00 00 00", -1, ""},
        {"SeRC_GetHeroInfoRet", "FF FF FF 7F", -1, ""},
        // a record list runs out inside its records
        {"SeRC_RaceLoad", "01 00 00 00 FF FF FF 7F 01 00 00 00", 0, "unmarshal_uint"},
        {"SeRC_SelHeroList", "02 00 00 00 07 00 00 00 02 00 05 00 00 00 01 07 00 00 00 02", 0,
         "unmarshal_ushort"},
        {"SeRC_RaceReportDeSyn", "01 00 00 00 01 00 00 00 2C 01 00 00", -1, ""},
        // the chat text carries its own count, whatever iSize says
        {"SeRC_Talk", "00 00 00 00 09 00 00 00 63 00 00 00 02 00 68 69", 0, ""},
    };
    testing::CheckDecodeCases(cases);
}

TEST(RaceCodec, SelectableHeroRecord) {
    NetStream s;
    // The fields take 4, 2, 4 and 1 bytes, eleven in all. The third is a bit pattern, where 0b101
    // is sent as 05 00 00 00.
    ASSERT_EQ(CommStream::EncodeSeSelHeroInfo(7, 2, 0b101, 1, s, 0), 0);
    EXPECT_EQ(Written(s), Hex("07 00 00 00 02 00 05 00 00 00 01"));
}

TEST(RaceCodec, StatisticsAreFortyFourBytesWithSixteenBitScores) {
    SeRaceStatistics st;
    st.iRaceTime = 1800;
    // The field keeps sixteen bits, so 70000 becomes 70000 - 65536 = 4464, which is 0x1170 and
    // travels as 70 11.
    st.iCampAEnergyRate = static_cast<std::uint16_t>(70000);
    st.iCampBEnergyRate = 12;
    st.RacePointTimes = {1, 2, 3};
    NetStream s;
    ASSERT_EQ(CommStream::EncodeSeRaceStatistics(st, s, 0), 0);
    // Three integers, the two sixteen-bit rates, four more integers and the three point times add
    // up to 12 + 4 + 16 + 12 = 44 bytes.
    EXPECT_EQ(Written(s), Hex("08 07 00 00  00 00 00 00  00 00 00 00  70 11  0C 00  00 00 00 00  00 00 00 00"
                              "  00 00 00 00  00 00 00 00  01 00 00 00  02 00 00 00  03 00 00 00"));
    auto bytes = Written(s);
    NetStream in;
    AttachReading(in, bytes);
    SeRaceStatistics back;
    ASSERT_EQ(CommStream::DecodeSeRaceStatistics(in, 0, back), 0);
    EXPECT_EQ(back.iCampAEnergyRate, 4464);
    EXPECT_EQ(back.RacePointTimes, st.RacePointTimes);
}

TEST(RaceCodec, EndOfRaceReportSharesOneCountForBothPlayerLists) {
    SeRaceEndInfo info;
    // This count is written once and governs both lists below, so each needs three entries. The
    // history has a length of its own.
    info.iPlayerNums = 3;
    info.akPlayerBattleAcvFlag = {0x1001, 0, 0x1000};
    info.akPlayerRacePoint = {10, 20, 30};
    info.iRaceHistoryLen = 10;
    info.akRaceHistory.resize(10);
    std::iota(info.akRaceHistory.begin(), info.akRaceHistory.end(), std::uint8_t{1});
    NetStream s;
    ASSERT_EQ(CommStream::EncodeSeRaceEndInfo(info, s, 0), 0);
    EXPECT_EQ(Written(s), Hex("03 00 00 00  01 10 00 00  00 00 00 00  00 10 00 00  0A 00 00 00  14 00 00 00"
                              "  1E 00 00 00  0A 00 00 00  01 02 03 04 05 06 07 08 09 0A"));

    // Two points are left under a count of 3. The encoder refuses the record, since the shared
    // count no longer fits both lists.
    info.akPlayerRacePoint.pop_back();
    NetStream refused;
    EXPECT_EQ(CommStream::EncodeSeRaceEndInfo(info, refused, 0), -1);
}

TEST(RaceCodec, GameReportAlwaysTakesItsWholeBlock) {
    SeGameReportDat report;
    report.iSize = 300;
    report.gameData[0] = 0x42;
    NetStream s;
    ASSERT_EQ(CommStream::EncodeSeGameReportDat(report, s, 0), 0);
    // The four bytes of iSize and a block of 5120 follow each other whatever iSize says; 300 does
    // not shorten the block. The first data byte therefore sits at index 4.
    EXPECT_EQ(s.WritePos(), 5124);
    EXPECT_EQ(s.array()[4], 0x42);
}

TEST(RaceCodec, PlayerSummaryPutsTaskCountBeforeTheFlags) {
    SeRaceSendInfo info;
    info.iTaskNum = 2;
    info.bSoul = true;
    info.bDamage = true;
    info.akRaceTask = {{9, 1}, {10, 2}};
    NetStream s;
    ASSERT_EQ(CommStream::EncodeSeRaceSendInfo(info, s, 0), 0);
    // The parts are 85 bytes before the task count, 4 for the count, 5 of flags and two task
    // records of 8 bytes each, 110 together.
    ASSERT_EQ(s.WritePos(), 110);
    const auto bytes = Written(s);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4), Hex("FF FF FF FF")) << "seat -1";
    // In the five flag bytes the two that were set show as 01 at either end. The task records come
    // last, each as two integers.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 85, bytes.begin() + 110),
              Hex("02 00 00 00  01 00 00 00 01  09 00 00 00 01 00 00 00  0A 00 00 00 02 00 00 00"));
}

TEST(RaceCodec, RaceBasePlayerRecordPutsLoadoutBeforeName) {
    SeRaceBasePlayerInfo p;
    p.dwPlayerID = 1;
    p.dwHeroID = 3;
    p.equipItem.skill1 = 5;
    p.acName = "x";
    NetStream s;
    ASSERT_EQ(CommStream::EncodeSeRaceBasePlayerInfo(p, s, 0), 0);
    // The name adds a two-byte count and one character to the 44 bytes before it.
    EXPECT_EQ(s.WritePos(), 44 + 3);
    // The loadout starts at byte 20 and its values take four bytes each, so three of them, 12
    // bytes, precede skill1. Checking one byte is enough because 5 fits in the lowest.
    EXPECT_EQ(s.array()[20 + 12], 5) << "skill1 is the fourth value of the loadout";
    EXPECT_EQ(s.array()[44], 1) << "the name's count follows the loadout";
}

}  // namespace
}  // namespace client::Net

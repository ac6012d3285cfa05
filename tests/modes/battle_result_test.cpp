/*
 * Checks hand-written match result messages against the proto3 wire format. Short literal byte
 * strings pin single encoding rules, and two helpers build filled records for round trips, merging
 * and hashing. A fixture then lets protobuf's own reflection decoder read the same bytes through
 * the compiled schema, so a mistake shared by our writer and our reader would still show. The last
 * test covers the JSON-like diagnostic text.
 */
#include "modes/battle_result.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Player 0 gets a playerId equal to the default, so that field is absent from its bytes and must
// still read back as 0. The other values are non-default, so they are really written.
PlayerResultData FullPlayer(std::int32_t id) {
    PlayerResultData p;
    p.playerId = id;
    p.team = id % 2 + 1;
    p.set_playerName("玩家" + std::to_string(id));
    p.actorId = 3;
    p.ppValue = 1260;
    p.killValue = 4;
    p.deathValue = -2;  // negative: ten bytes
    p.assitValue = 7;
    p.scoreValue = 1819.5f;
    p.defenceValue = 300;
    p.offenseValue = 45;
    // The -1 makes the packed length differ from the element count: 101 takes one byte, 205 two
    // and -1 ten.
    p.equipIds = {101, 205, -1};
    p.damageDelt = 5400;
    p.damageReceived = 3100;
    p.contestTime = 42.6f;
    return p;
}

BattleResultData FullBattle() {
    BattleResultData b;
    b.winTeam = 2;
    b.team1TotalKill = 9;
    b.team1TotalReceiveDamage = 22000;
    b.team1TotalContestTime = 120.4f;
    b.team2TotalKill = 12;
    b.team2TotalReceiveDamage = -5;
    b.team2TotalContestTime = 98.2f;
    // Far beyond 32 bits, so a reader or writer that narrows this field would be caught.
    b.matchDate = 638712345678901234LL;
    b.set_matchDuration("12:05");
    b.mvpPlayerId = 80012;
    // Identifiers 0, 1 and 2 give teams 1, 2 and 1, and list order has to survive the round trip.
    for (std::int32_t i = 0; i < 3; ++i) b.playerDatas.push_back(FullPlayer(i));
    return b;
}

TEST(BattleResultBytes, TheProto3CasesOfTheRecord) {
    struct Case {
        const char* name;
        Bytes actual;
        Bytes expected;
    };
    PlayerResultData player5;
    player5.playerId = 5;
    BattleResultData win2;
    win2.winTeam = 2;
    PlayerResultData equip;
    equip.equipIds = {3, 7};
    PlayerResultData negativeZero;
    negativeZero.scoreValue = -0.0f;
    // A key is field number * 8 + wire type, written as a varint. Field 101 gives 808, which needs
    // two bytes, A8 06. The equipment key 62 is 12 * 8 + 2, a length-prefixed block with two bytes
    // of payload.
    const Case cases[] = {
        {"EmptyBattle", BattleResultData().ToByteArray(), {}},
        {"OnlyPlayerId", player5.ToByteArray(), {0x08, 0x05}},
        {"WinTeamTwoKeyBytes", win2.ToByteArray(), {0xA8, 0x06, 0x02}},
        {"PackedEquipIds", equip.ToByteArray(), {0x62, 0x02, 0x03, 0x07}},
        {"NegativeZeroIsDefault", negativeZero.ToByteArray(), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(BattleResultBytes, DecodingEmptyAndBothEquipmentForms) {
    EXPECT_EQ(BattleResultData::ParseFrom({}), BattleResultData());
    // Key 60 is field 12 as a plain varint, one key for each element. A reader has to take this
    // form as well as the packed one, and when both occur it appends in the order of arrival.
    const Bytes unpacked{0x60, 0x03, 0x60, 0x07};
    EXPECT_EQ(PlayerResultData::ParseFrom(unpacked).equipIds, (std::vector<std::int32_t>{3, 7}));
    const Bytes mixed{0x62, 0x02, 0x03, 0x07, 0x60, 0x09};
    EXPECT_EQ(PlayerResultData::ParseFrom(mixed).equipIds, (std::vector<std::int32_t>{3, 7, 9}));
    // Key 4D is field 9 as fixed32, and the four bytes are -0.0 in little-endian order.
    const Bytes negativeZero{0x4D, 0x00, 0x00, 0x00, 0x80};
    const PlayerResultData decoded = PlayerResultData::ParseFrom(negativeZero);
    EXPECT_TRUE(decoded.ToByteArray().empty()) << "not written again";
    // Zero and negative zero compare equal, so this checks the number and not the sign bit.
    EXPECT_EQ(decoded.scoreValue, 0.0f);
}

TEST(BattleResultBytes, UnknownFieldsSurviveAfterTheKnownOnes) {
    // Field 20 (varint 9), then playerId 5, then field 21 as a string.
    const Bytes in{0xA0, 0x01, 0x09, 0x08, 0x05, 0xAA, 0x01, 0x02, 'h', 'i'};
    const PlayerResultData p = PlayerResultData::ParseFrom(in);
    EXPECT_EQ(p.playerId, 5);
    // The known field moves to the front and the unknown ones follow in their original order, so a
    // message can come back with its bytes rearranged but with nothing lost.
    EXPECT_EQ(p.ToByteArray(), (Bytes{0x08, 0x05, 0xA0, 0x01, 0x09, 0xAA, 0x01, 0x02, 'h', 'i'}));
    EXPECT_EQ(p.CalculateSize(), p.ToByteArray().size());
}

TEST(BattleResultBytes, AKnownNumberWithAnotherWireTypeIsKeptAsUnknown) {
    const Bytes in{0x0D, 0x01, 0x00, 0x00, 0x00};  // playerId as fixed32
    const PlayerResultData p = PlayerResultData::ParseFrom(in);
    // A fixed32 payload must not be taken as the varint that playerId expects. The field stays at
    // its default and the five bytes are written back as they came.
    EXPECT_EQ(p.playerId, 0);
    EXPECT_EQ(p.ToByteArray(), in);
}

TEST(BattleResultBytes, SizeMatchesTheWrittenBytesAndNegativesTakeTenBytes) {
    PlayerResultData negative;
    negative.killValue = -1;
    // A negative int32 is sign-extended to 64 bits, which takes ten varint bytes, plus one byte
    // for the key.
    EXPECT_EQ(negative.ToByteArray().size(), 11u);
    for (const BattleResultData& b : {BattleResultData(), FullBattle()}) {
        const Bytes bytes = b.ToByteArray();
        // The computed size must match exactly, since a nested message is written behind its
        // length.
        EXPECT_EQ(b.CalculateSize(), bytes.size());
        EXPECT_EQ(BattleResultData::ParseFrom(bytes), b) << "round trip";
    }
}

TEST(BattleResultBytes, BadInputFails) {
    // The sub-message announces two bytes and holds one. A varint may have ten bytes at most, so
    // eleven fail even though the last one ends it. A7 06 is 807, field 100 with wire type 7,
    // which the format does not define.
    const Bytes cases[] = {
        {0x08},                    // truncated varint
        {0x1A, 0x05, 'a'},         // string longer than the input
        {0x00, 0x01},              // field number 0
        {0x0B},                    // a group
        {0xFA, 0x06, 0x02, 0x08},  // truncated sub-message
        {0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01},  // eleven-byte varint
        {0xA7, 0x06},                                                              // wire type 7
    };
    for (const Bytes& bytes : cases) {
        EXPECT_THROW(BattleResultData::ParseFrom(bytes), InvalidProtocolBufferException);
    }
}

TEST(BattleResultMessage, NoStringIsRefusedAndEqualityIsBitForBit) {
    PlayerResultData p;
    p.set_playerName("Avril");
    // The cast passes a null C string. The setter has to refuse it before it changes anything, so
    // the old name is still there afterwards.
    EXPECT_THROW(p.set_playerName(static_cast<const char*>(nullptr)), std::invalid_argument);
    EXPECT_EQ(p.playerName(), "Avril");
    BattleResultData b;
    b.set_matchDuration("3:07");
    EXPECT_THROW(b.set_matchDuration(static_cast<const char*>(nullptr)), std::invalid_argument);
    EXPECT_EQ(b.matchDuration(), "3:07");

    PlayerResultData plusZero;
    PlayerResultData minusZero;
    // Negative zero differs from zero here but is not written, so a record holding it does not
    // equal its own decoded copy.
    minusZero.scoreValue = -0.0f;
    EXPECT_FALSE(plusZero == minusZero) << "floats compare bit for bit";
    // Two records built separately must hash alike, so the hash may depend on contents only and
    // not on addresses.
    EXPECT_EQ(FullBattle().Hash(), FullBattle().Hash());
    EXPECT_NE(FullBattle().Hash(), BattleResultData().Hash());
}

TEST(BattleResultMessage, MergeOverwritesSetFieldsAndAppendsLists) {
    BattleResultData a = FullBattle();
    BattleResultData b;
    b.winTeam = 1;
    b.playerDatas.push_back(FullPlayer(7));
    // Merging cannot tell a field set to its default from one never set, so a zero in the other
    // record never overwrites. Lists are joined: 3 + 1 = 4 players.
    a.MergeFrom(b);
    EXPECT_EQ(a.winTeam, 1);
    EXPECT_EQ(a.team1TotalKill, 9) << "a default field of the other leaves this one";
    EXPECT_EQ(a.playerDatas.size(), 4u);
}

// protobuf's own reflection-based decoder over the schema that protoc compiled.
class ProtobufReference : public testing::Test {
protected:
    void SetUp() override {
        std::ifstream in(FRAY_RESULT_DESCRIPTOR, std::ios::binary);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can rely on a
        // loaded schema.
        ASSERT_TRUE(in) << FRAY_RESULT_DESCRIPTOR;
        std::stringstream text;
        text << in.rdbuf();
        google::protobuf::FileDescriptorSet set;
        ASSERT_TRUE(set.ParseFromString(text.str()));
        // One file means that the schema is built without first adding imported files to the pool.
        ASSERT_EQ(set.file_size(), 1);
        file = pool.BuildFile(set.file(0));
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->name(), "result.proto");
        EXPECT_EQ(file->message_type(0)->name(), "PlayerResultData");
        EXPECT_EQ(file->message_type(1)->name(), "BattleResultData");
    }
    std::unique_ptr<google::protobuf::Message> Parse(const Bytes& bytes) {
        const google::protobuf::Message* prototype =
            factory.GetPrototype(file->FindMessageTypeByName("BattleResultData"));
        // The prototype belongs to the factory, but New hands the caller a message of its own.
        // That message must not outlive the fixture, whose factory and pool hold its type.
        std::unique_ptr<google::protobuf::Message> message(prototype->New());
        EXPECT_TRUE(message->ParseFromArray(bytes.data(), static_cast<int>(bytes.size())));
        return message;
    }

    // Declared before the factory so that it is destroyed after it: the factory's message types
    // use descriptors owned by this pool, and so does the file pointer.
    google::protobuf::DescriptorPool pool;
    google::protobuf::DynamicMessageFactory factory;
    const google::protobuf::FileDescriptor* file = nullptr;
};

TEST_F(ProtobufReference, ReadsOurBytesFieldByField) {
    const BattleResultData ours = FullBattle();
    const auto message = Parse(ours.ToByteArray());
    const google::protobuf::Reflection* r = message->GetReflection();
    const google::protobuf::Descriptor* d = message->GetDescriptor();
    EXPECT_EQ(r->GetInt32(*message, d->FindFieldByName("winTeam")), 2);
    // A negative value shows that protobuf reads our ten-byte form back as the same int32.
    EXPECT_EQ(r->GetInt32(*message, d->FindFieldByName("team2TotalReceiveDamage")), -5);
    EXPECT_EQ(r->GetFloat(*message, d->FindFieldByName("team1TotalContestTime")), 120.4f);
    EXPECT_EQ(r->GetInt64(*message, d->FindFieldByName("matchDate")), 638712345678901234LL);
    EXPECT_EQ(r->GetString(*message, d->FindFieldByName("matchDuration")), "12:05");
    EXPECT_EQ(r->GetInt32(*message, d->FindFieldByName("mvpPlayerId")), 80012);
    const google::protobuf::FieldDescriptor* lines = d->FindFieldByName("playerDatas");
    // Fatal on purpose, because the loop reads entries 0 to 2 by index.
    ASSERT_EQ(r->FieldSize(*message, lines), 3);
    for (int i = 0; i < 3; ++i) {
        const google::protobuf::Message& line = r->GetRepeatedMessage(*message, lines, i);
        const google::protobuf::Reflection* lr = line.GetReflection();
        const google::protobuf::Descriptor* ld = line.GetDescriptor();
        const PlayerResultData& expected = ours.playerDatas[static_cast<std::size_t>(i)];
        EXPECT_EQ(lr->GetInt32(line, ld->FindFieldByName("playerId")), expected.playerId);
        EXPECT_EQ(lr->GetString(line, ld->FindFieldByName("playerName")), expected.playerName());
        EXPECT_EQ(lr->GetInt32(line, ld->FindFieldByName("deathValue")), -2);
        EXPECT_EQ(lr->GetFloat(line, ld->FindFieldByName("scoreValue")), 1819.5f);
        EXPECT_EQ(lr->GetFloat(line, ld->FindFieldByName("contestTime")), 42.6f);
        const google::protobuf::FieldDescriptor* equip = ld->FindFieldByName("equipIds");
        ASSERT_EQ(lr->FieldSize(line, equip), 3);
        EXPECT_EQ(lr->GetRepeatedInt32(line, equip, 2), -1);
    }
    // protobuf writes the same bytes back, and we read what it writes.
    std::string again;
    ASSERT_TRUE(message->SerializeToString(&again));
    // Equal bytes require both writers to order fields the same way, leave out defaults and pack
    // equipIds. A change to any of these in our writer shows up here even if decoding still works.
    EXPECT_EQ(Bytes(again.begin(), again.end()), ours.ToByteArray());
    EXPECT_EQ(BattleResultData::ParseFrom(Bytes(again.begin(), again.end())), ours);
}

TEST_F(ProtobufReference, KeysOfTheSchemaAreTheKeysWeWrite) {
    struct Key {
        const char* message;
        const char* field;
        int number;
    };
    // Field numbers up to 15 fit a one-byte key, while 100 and 111 need two, so both key lengths
    // are covered.
    for (const Key k :
         {Key{"PlayerResultData", "playerId", 1}, Key{"PlayerResultData", "contestTime", 15},
          Key{"BattleResultData", "matchType", 100}, Key{"BattleResultData", "playerDatas", 111}}) {
        const auto* field = file->FindMessageTypeByName(k.message)->FindFieldByName(k.field);
        ASSERT_NE(field, nullptr) << k.field;
        EXPECT_EQ(field->number(), k.number) << k.field;
    }
    // Our writer emits the packed form, which matches the schema only while this holds.
    EXPECT_TRUE(file->FindMessageTypeByName("PlayerResultData")->FindFieldByName("equipIds")->is_packed());
}

}  // namespace

namespace {

TEST(BattleResultMessage, DiagnosticTextIsJsonOfTheSetFields) {
    BattleResultData b;
    b.winTeam = 2;
    // A 64-bit integer is printed in quotes, as in protobuf's JSON mapping, because readers that
    // hold numbers as doubles lose digits above 2^53. The 32-bit fields stay bare numbers.
    b.matchDate = 5;
    b.set_matchDuration("1:05");
    PlayerResultData p;
    p.playerId = 3;
    p.set_playerName("Logan");
    p.equipIds = {7};
    b.playerDatas.push_back(p);
    EXPECT_EQ(
        b.ToString(),
        R"({"winTeam":2,"matchDate":"5","matchDuration":"1:05","playerDatas":[{"playerId":3,"playerName":"Logan","equipIds":[7]}]})");
    // Defaults are left out of the text just as they are from the bytes, so an empty record is a
    // bare pair of braces.
    EXPECT_EQ(BattleResultData().ToString(), "{}");
}

}  // namespace

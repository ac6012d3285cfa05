/*
 * Pins down the development protocol at the level of bytes and text. DevMessage frames a code and
 * a text, or a bare key, while ProtoSerilization turns records into JSON and back, with byte
 * arrays as Base64. Besides round trips, the tests feed damaged or oversized input and fix how
 * each layer answers: an empty optional, an empty text or a thrown DataError.
 */
#include "match/dev_match_proto.h"

#include <gtest/gtest.h>

#include "engine/data_error.h"

namespace {

TEST(DevMessageTest, AMessageWithoutARecordIsNineBytes) {
    const auto packet = DevMessage::Encode(
        static_cast<std::int32_t>(LockstepProto::LockstepMessage::GAME_LOADED), DevMessage::kNoRecord);
    // The code 11 takes four bytes, low byte first, then comes the text length 1 in the same form,
    // then a single space that stands for "no record".
    EXPECT_EQ(packet, (std::vector<std::uint8_t>{11, 0, 0, 0, 1, 0, 0, 0, ' '}));
    const auto read = DevMessage::Read(packet);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->code, 11);
    EXPECT_EQ(read->text, " ");
}

struct LimitCase {
    const char* name;
    std::string text;
    std::int32_t limit;
    bool readsWhole;
};

TEST(DevMessageTest, TextsBeyondTheLimitReadAsEmpty) {
    const std::string han = "\xE6\xB1\x89";  // one character, three bytes
    // 1281 characters of three bytes make 3843 bytes, so a limit counted in characters and one
    // counted in bytes can be told apart.
    std::string manyHan;
    for (int i = 0; i < 1281; ++i) manyHan += han;
    // The limit applies to characters, but the byte length is bounded too. Cutting one character
    // (`substr(3)`) leaves exactly 1280 characters, yet 3840 bytes exceed 2 * 1280 = 2560, so the
    // text still reads as empty.
    const std::vector<LimitCase> cases = {
        {"30000 characters against 20480", std::string(30000, 'a'), 20480, false},
        {"20480 characters", std::string(20480, 'a'), 20480, true},
        {"1281 characters in 3843 bytes against 1280", manyHan, 1280, false},
        {"1280 characters in 3840 bytes: above twice the limit in bytes", manyHan.substr(3), 1280, false},
        {"empty text", "", 20480, false},
    };
    for (const LimitCase& c : cases) {
        const auto read = DevMessage::Read(DevMessage::Encode(130, c.text), c.limit);
        // An oversized text does not make the message unreadable: the read succeeds and only the
        // text is empty.
        ASSERT_TRUE(read) << c.name;
        EXPECT_EQ(read->text, c.readsWhole ? c.text : std::string()) << c.name;
    }
    // Four bytes hold the code but no length, so there is no message at all.
    EXPECT_FALSE(DevMessage::Read(std::vector<std::uint8_t>{1, 0, 0, 0}));
    // A length that runs past the packet reads as empty, never past the bytes.
    std::vector<std::uint8_t> cut = DevMessage::Encode(120, "{\"frame\":1}");
    // The length field still says 11 while only 8 bytes of text remain.
    cut.resize(cut.size() - 3);
    EXPECT_EQ(DevMessage::Read(cut)->text, "");
}

TEST(DevMessageTest, TheKeyIsABareTextComparedWhole) {
    const auto key = DevMessage::EncodeKey("secret");
    // Four bytes of length plus the six letters; a key packet carries no message code.
    EXPECT_EQ(key.size(), 10u);
    EXPECT_EQ(DevMessage::ReadKey(key), "secret");
    // The length claims nine bytes but one follows. Unlike a message text, a broken key gives no
    // value instead of an empty one.
    EXPECT_FALSE(DevMessage::ReadKey(std::vector<std::uint8_t>{9, 0, 0, 0, 'a'}));
    EXPECT_TRUE(DevMessage::SameKey("abc", "abc"));
    EXPECT_FALSE(DevMessage::SameKey("abc", "abd"));
    EXPECT_FALSE(DevMessage::SameKey("abc", "abcd"));
    EXPECT_FALSE(DevMessage::SameKey("", "a"));
}

TEST(ProtoSerilizationTest, RecordsRoundTripWithMembersInOrder) {
    // "Bo" has no client data, which must be written as null and come back as absent, not as an
    // empty array.
    LockstepProto::GameCreateMessage create{
        1, -5, 30, 30, {1, 2, 3}, {{"Ann", std::vector<std::uint8_t>{9}}, {"Bo", std::nullopt}}};
    const std::string text = ProtoSerilization::ToJson(create);
    EXPECT_EQ(text,
              "{\"clientId\":1,\"randomSeed\":-5,\"syncRate\":30,\"reportInterval\":30,\"gameData\":\"AQID\","
              "\"clientData\":[{\"clientName\":\"Ann\",\"clientData\":\"CQ==\"},{\"clientName\":\"Bo\","
              "\"clientData\":null}]}");
    const auto back = ProtoSerilization::JsonToObj<LockstepProto::GameCreateMessage>(text);
    EXPECT_EQ(back.randomSeed, -5);
    EXPECT_EQ(back.gameData, (std::vector<std::uint8_t>{1, 2, 3}));
    ASSERT_EQ(back.clientData.size(), 2u);
    EXPECT_EQ(back.clientData[0].clientData, (std::vector<std::uint8_t>{9}));
    EXPECT_FALSE(back.clientData[1].clientData);

    // Client 1 sent no input, so the empty byte array goes through the round trip as well.
    LockstepProto::GameSyncMessage sync{4, {{0, {1, 2, 3, 4}}, {1, {}}}};
    const auto syncBack =
        ProtoSerilization::JsonToObj<LockstepProto::GameSyncMessage>(ProtoSerilization::ToJson(sync));
    EXPECT_EQ(syncBack.frame, 4);
    ASSERT_EQ(syncBack.commands.size(), 2u);
    EXPECT_EQ(syncBack.commands[0].inputData, (std::vector<std::uint8_t>{1, 2, 3, 4}));

    MatchProto::MatchResultMessage result{"127.0.0.1", 9050, 1, 77, "k", {}};
    const auto resultBack =
        ProtoSerilization::JsonToObj<MatchProto::MatchResultMessage>(ProtoSerilization::ToJson(result));
    EXPECT_EQ(resultBack.serverPort, 9050);
    EXPECT_EQ(resultBack.connectKey, "k");
}

TEST(ProtoSerilizationTest, TextThatIsNotTheRecordIsRefused) {
    // In order: no text, a missing member, a string where a number belongs, invalid Base64, a
    // number beyond 32 bits, and an array in place of the object.
    const std::vector<std::string> bad = {
        "",
        "{\"frame\":1}",
        "{\"frame\":\"1\",\"commands\":[]}",
        "{\"frame\":1,\"commands\":[{\"clientId\":0,\"inputData\":\"!!\"}]}",
        "{\"frame\":99999999999,\"commands\":[]}",
        "[1,2]",
    };
    for (const std::string& text : bad)
        EXPECT_THROW(ProtoSerilization::JsonToObj<LockstepProto::GameSyncMessage>(text), engine::DataError)
            << text;
}

TEST(ProtoSerilizationTest, Base64) {
    // The bytes FF EE give "/+4=", which covers both special characters and a single padding sign.
    const std::vector<std::pair<std::vector<std::uint8_t>, std::string>> cases = {
        {{}, ""}, {{0}, "AA=="}, {{0xFF, 0xEE}, "/+4="}, {{1, 2, 3, 4}, "AQIDBA=="}};
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(ProtoSerilization::Base64Encode(bytes), text);
        EXPECT_EQ(ProtoSerilization::Base64Decode(text), bytes) << text;
    }
    // Rejected are a length that is no multiple of four, too much padding, padding before data, a
    // character outside the alphabet, and data after the padding.
    for (const char* text : {"A", "A===", "AA=A", "AB*D", "AA==AAAA"})
        EXPECT_FALSE(ProtoSerilization::Base64Decode(text)) << text;
}

}  // namespace

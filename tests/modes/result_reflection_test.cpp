/*
 * Checks the descriptor that ResultReflection carries for the battle result messages, from its raw
 * bytes to the parsed fields. The bytes are compared with what protoc makes of the schema at build
 * time, so a change to the schema that is not carried over fails here. The other tests look up
 * messages and fields in the parsed form, and feed the Base64 decoder and the parser broken input
 * to see the exception each one throws.
 */
#include "modes/result_reflection.h"

#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "modes/battle_result.h"

namespace {

// The schema compiled by protoc at build time, as one file descriptor without the JSON names
// (which the carried form leaves out).
std::string CompiledSchema() {
    // Binary mode keeps the bytes as protoc wrote them, without newline translation.
    std::ifstream in(FRAY_RESULT_DESCRIPTOR, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    google::protobuf::FileDescriptorSet set;
    // A file that cannot be read yields an empty string, which parses successfully as a set with
    // no files; the size check is what turns that into a failure. The caller asserts that the
    // result is not empty before comparing.
    if (!set.ParseFromString(text.str()) || set.file_size() != 1) return {};
    google::protobuf::FileDescriptorProto file = set.file(0);
    for (auto& message : *file.mutable_message_type())
        for (auto& field : *message.mutable_field()) field.clear_json_name();
    // The result is compared byte for byte, so clearing the JSON names has to happen before
    // serializing.
    return file.SerializeAsString();
}

TEST(ResultReflection, TheCarriedDescriptorIsTheSchemaCompiledByProtoc) {
    const std::vector<std::uint8_t>& carried = ResultReflection::SerializedDescriptor();
    EXPECT_EQ(carried.size(), 671u);
    const std::string compiled = CompiledSchema();
    ASSERT_FALSE(compiled.empty());
    EXPECT_EQ(std::string(carried.begin(), carried.end()), compiled);
}

TEST(ResultReflection, TheDescriptorNamesBothMessagesInSchemaOrder) {
    const ResultFileDescriptor& file = ResultReflection::Descriptor();
    EXPECT_EQ(file.name, "result.proto");
    EXPECT_EQ(file.syntax, "proto3");
    EXPECT_TRUE(file.package.empty());
    EXPECT_TRUE(file.dependencies.empty());
    ASSERT_EQ(file.messages.size(), 2u);
    // Addresses are compared, not contents: each message class must hand out the element inside
    // the shared file descriptor and not a copy of it.
    EXPECT_EQ(&PlayerResultData::Descriptor(), &file.messages[0]);
    EXPECT_EQ(&BattleResultData::Descriptor(), &file.messages[1]);
    EXPECT_EQ(PlayerResultData::Descriptor().name, "PlayerResultData");
    EXPECT_EQ(BattleResultData::Descriptor().index, 1);
    EXPECT_EQ(&ResultReflection::Descriptor(), &file) << "built once";
}

TEST(ResultReflection, FieldsCarryNumbersTypesAndPropertyNames) {
    struct Case {
        // A reference is enough because the descriptors belong to the shared file descriptor and
        // outlive the table.
        const ResultMessageDescriptor& message;
        std::string name;
        std::int32_t number, label, type;
        std::string property;
    };
    const ResultMessageDescriptor& player = PlayerResultData::Descriptor();
    const ResultMessageDescriptor& battle = BattleResultData::Descriptor();
    // Label 1 is a singular field and 3 a repeated one; types 5, 3, 2, 9 and 11 are int32, int64,
    // float, string and message, as numbered in descriptor.proto. The property name is the field
    // name with its first letter in upper case.
    const std::vector<Case> cases{
        {player, "playerId", 1, 1, 5, "PlayerId"},          {player, "playerName", 3, 1, 9, "PlayerName"},
        {player, "scoreValue", 9, 1, 2, "ScoreValue"},      {player, "equipIds", 12, 3, 5, "EquipIds"},
        {player, "contestTime", 15, 1, 2, "ContestTime"},   {battle, "matchType", 100, 1, 5, "MatchType"},
        {battle, "matchDate", 108, 1, 3, "MatchDate"},      {battle, "mvpPlayerId", 110, 1, 5, "MvpPlayerId"},
        {battle, "playerDatas", 111, 3, 11, "PlayerDatas"},
    };
    for (const Case& c : cases) {
        const ResultFieldDescriptor* field = c.message.FindFieldByName(c.name);
        ASSERT_NE(field, nullptr) << c.name;
        // Both lookups must reach the same object, so a name paired with a wrong number fails even
        // if the two fields look alike.
        EXPECT_EQ(c.message.FindFieldByNumber(c.number), field) << c.name;
        EXPECT_EQ(field->label, c.label) << c.name;
        EXPECT_EQ(field->type, c.type) << c.name;
        EXPECT_EQ(field->propertyName, c.property) << c.name;
    }
    EXPECT_EQ(player.fields.size(), 15u);
    EXPECT_EQ(battle.fields.size(), 12u);
    // The leading dot marks a fully qualified name; with an empty package nothing stands between
    // it and the message name.
    EXPECT_EQ(battle.FindFieldByName("playerDatas")->typeName, ".PlayerResultData");
    EXPECT_EQ(player.FindFieldByNumber(16), nullptr);
}

TEST(ResultReflection, Base64DecodesPaddingAndRefusesOtherText) {
    EXPECT_EQ(ResultReflection::DecodeBase64("TWFu"), (std::vector<std::uint8_t>{'M', 'a', 'n'}));
    EXPECT_EQ(ResultReflection::DecodeBase64("TWE="), (std::vector<std::uint8_t>{'M', 'a'}));
    EXPECT_EQ(ResultReflection::DecodeBase64("TQ=="), (std::vector<std::uint8_t>{'M'}));
    EXPECT_TRUE(ResultReflection::DecodeBase64("").empty());
    // In order: a length that is not a multiple of four, a letter after padding, one character
    // that carries just 6 bits and so no whole byte, data after a padded group, and a character
    // outside the alphabet.
    for (const char* bad : {"TWF", "TW=u", "T===", "TQ==TWFu", "TW*u"})
        EXPECT_THROW(ResultReflection::DecodeBase64(bad), std::invalid_argument) << bad;
}

TEST(ResultReflection, ATruncatedDescriptorIsRefused) {
    const std::vector<std::uint8_t>& carried = ResultReflection::SerializedDescriptor();
    // The file name takes the first 14 bytes and the first message follows; its declared length
    // runs well past byte 40, so the parser meets the end of the data inside that message.
    const std::vector<std::uint8_t> cut(carried.begin(), carried.begin() + 40);
    EXPECT_THROW(ResultReflection::Parse(cut), InvalidProtocolBufferException);
}

}  // namespace

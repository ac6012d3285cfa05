/*
 * Pins the byte layout that NetUtil uses for player data and unit reports, and its answers to
 * lists and arrays of the wrong size. ToBytes writes a record and ToObj reads it back, both at an
 * optional offset into a larger array. The tests share no state; two helpers build the input
 * record and the expected little-endian bytes.
 */
#include "match/net_util.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/exception.h"

namespace {

std::vector<std::uint8_t> Le(std::initializer_list<std::int32_t> words) {
    std::vector<std::uint8_t> bytes;
    for (std::int32_t w : words) {
        // The lowest byte goes first: 513 becomes 01 02 00 00, and -1 becomes four FF bytes.
        const auto u = static_cast<std::uint32_t>(w);
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    return bytes;
}

// The equipment list stays absent and its filled flag false, so tests can add the variant they
// need.
PlayerData HeroThreeSkinOne() {
    PlayerData d;
    d.actorId = 3;
    d.actorSkinIndex = 1;
    d.talent0ID = 11;
    d.talent1ID = 12;
    d.talent2ID = 13;
    d.talent3ID = 14;
    d.talent4ID = 15;
    return d;
}

TEST(NetUtilSizes, AreTheLayouts) {
    // Eleven 4-byte fields make 44 bytes, and 100 equipment entries add 400.
    EXPECT_EQ(NetUtil::ByteArraySize<PlayerData>(), 444);
    EXPECT_EQ(NetUtil::ByteArraySize<UnitReportData>(), 44);
}

TEST(NetUtilPlayerData, EncodesTheRecordVectorAndDecodesTheZeroList) {
    const std::vector<std::uint8_t> bytes = NetUtil::ToBytes(HeroThreeSkinOne());
    std::vector<std::uint8_t> want = Le({3, 0, 1, 0, 0, 11, 12, 13, 14, 15, 0});
    // The remaining 400 bytes are the equipment area, written as zeros for an absent list. The
    // bytes cannot tell absent from zero, so decoding yields a list of 100 zeros.
    want.resize(444, 0);
    EXPECT_EQ(bytes, want);

    const auto back = NetUtil::ToObj<PlayerData>(std::span<const std::uint8_t>(bytes), 0);
    ASSERT_TRUE(back.equipmentsAvailable.has_value());
    EXPECT_EQ(*back.equipmentsAvailable, std::vector<std::int32_t>(100, 0));
    EXPECT_FALSE(back.equipmentsFilled);
    EXPECT_EQ(back.actorId, 3);
    EXPECT_EQ(back.talent4ID, 15);
}

TEST(NetUtilPlayerData, EquipmentListRoundTripsAndLongListsAreCut) {
    PlayerData d = HeroThreeSkinOne();
    d.equipmentsFilled = true;
    d.equipmentsAvailable.emplace();
    for (int i = 0; i < 120; ++i) d.equipmentsAvailable->push_back(1000 + i);
    // Only the first 100 of the 120 entries fit: 1000 to 1099.
    const auto back = NetUtil::ToObj<PlayerData>(NetUtil::ToBytes(d), 0);
    EXPECT_TRUE(back.equipmentsFilled);
    ASSERT_EQ(back.equipmentsAvailable->size(), 100u);
    EXPECT_EQ(back.equipmentsAvailable->front(), 1000);
    EXPECT_EQ(back.equipmentsAvailable->back(), 1099);
}

TEST(NetUtilPlayerData, AnyNonZeroFilledFlagReadsTrue) {
    std::vector<std::uint8_t> bytes(444, 0);
    bytes[40] = 0x00;
    // The flag fills bytes 40 to 43. Setting only the highest one shows that the whole word is
    // tested, not just its low byte.
    bytes[43] = 0x80;
    EXPECT_TRUE(NetUtil::ToObj<PlayerData>(std::span<const std::uint8_t>(bytes), 0).equipmentsFilled);
}

TEST(NetUtilPlayerData, ShortEquipmentListIsRefusedAndNothingIsWritten) {
    PlayerData d = HeroThreeSkinOne();
    d.equipmentsAvailable = std::vector<std::int32_t>(99, 7);
    // The fill pattern would reveal a partial write: the list length is checked before the first
    // byte is stored.
    std::vector<std::uint8_t> bytes(444, 0xEE);
    EXPECT_THROW(NetUtil::ToBytes(d, std::span<std::uint8_t>(bytes), 0), engine::ArgumentException);
    EXPECT_EQ(bytes, std::vector<std::uint8_t>(444, 0xEE));
    EXPECT_THROW(NetUtil::ToBytes(d), engine::ArgumentException);
}

TEST(NetUtilBounds, ShortArraysAndBadOffsetsAreArgumentErrors) {
    std::vector<std::uint8_t> bytes(450, 0);
    // 6 + 444 = 450 fits exactly; offset 7 would need 451 bytes.
    EXPECT_EQ(NetUtil::ToBytes(HeroThreeSkinOne(), std::span<std::uint8_t>(bytes), 6), 444);
    EXPECT_EQ(NetUtil::ToObj<PlayerData>(std::span<const std::uint8_t>(bytes), 6).actorId, 3);
    EXPECT_THROW(NetUtil::ToBytes(HeroThreeSkinOne(), std::span<std::uint8_t>(bytes), 7),
                 engine::ArgumentException);
    EXPECT_THROW(NetUtil::ToObj<PlayerData>(std::span<const std::uint8_t>(bytes), 7),
                 engine::ArgumentException);
    EXPECT_THROW(NetUtil::ToObj<UnitReportData>(std::span<const std::uint8_t>(bytes), -1),
                 engine::ArgumentException);
    const std::vector<std::uint8_t> empty;
    // An existing but empty array is an error, whereas a null pointer yields the default record.
    EXPECT_THROW(NetUtil::ToObj<PlayerData>(&empty, 0), engine::ArgumentException);
}

TEST(NetUtilBounds, MissingArrayIsTheZeroRecord) {
    const PlayerData d = NetUtil::ToObj<PlayerData>(nullptr, 0);
    EXPECT_EQ(d, PlayerData{});
    // Unlike decoding 444 zero bytes, this leaves the equipment list absent.
    EXPECT_FALSE(d.equipmentsAvailable.has_value());
}

TEST(NetUtilUnitReport, EncodesFieldsInLayoutOrder) {
    UnitReportData r;
    r.id = 513;
    r.pos = {1.0f, 2.0f, -3.0f};
    r.hp = 250;
    r.rot = 90.0f;
    r.velocity = {0.5f, 0.0f, -0.5f};
    r.stateIndex = -1;
    r.stateTime = 0.25f;
    const auto bytes = NetUtil::ToBytes(r);
    ASSERT_EQ(bytes.size(), 44u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4),
              (std::vector<std::uint8_t>{0x01, 0x02, 0, 0}));
    // The state index follows id (4 bytes), position (12), hp (4), rotation (4) and velocity (12),
    // hence offset 36.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 36, bytes.begin() + 40),
              (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    // 1.0f = 00 00 80 3F at offset 4; hp at offset 16.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 4, bytes.begin() + 8),
              (std::vector<std::uint8_t>{0, 0, 0x80, 0x3F}));
    EXPECT_EQ(bytes[16], 250);

    // The float values used here have exact binary forms, so plain equality holds after the round
    // trip.
    const auto back = NetUtil::ToObj<UnitReportData>(std::span<const std::uint8_t>(bytes), 0);
    EXPECT_EQ(back.id, 513);
    EXPECT_EQ(back.hp, 250);
    EXPECT_EQ(back.pos.z, -3.0f);
    EXPECT_EQ(back.velocity.x, 0.5f);
    EXPECT_EQ(back.stateIndex, -1);
    EXPECT_EQ(back.stateTime, 0.25f);
}

}  // namespace

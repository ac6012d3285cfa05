/*
 * Pins the four-byte wire form of an input command in both directions, together with the builders
 * that create commands. Byte 0 packs the button above a three-bit command type, and the other
 * bytes hold either a stick and an index or, for equip commands, an index and a slot. Encoding is
 * checked byte for byte against a table, decoding against field values, so a matching mistake in
 * both directions cannot hide.
 */
#include "match/input_command.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "engine/exception.h"

namespace {

using Button = InputCommand::ButtonType;
using Type = InputCommand::CommandType;

// The buffer starts out filled with a known value, so a byte that ConvertToBytes leaves alone
// shows up as 0xAA in the result.
std::array<std::uint8_t, 4> Encode(const InputCommand& c, std::uint8_t fill = 0xAA) {
    std::array<std::uint8_t, 4> bytes;
    bytes.fill(fill);
    InputCommand::ConvertToBytes(c, bytes, 0);
    return bytes;
}

InputCommand Decode(std::array<std::uint8_t, 4> bytes) {
    InputCommand c;
    InputCommand::ConvertFromBytes(bytes, c, 0);
    return c;
}

struct WireCase {
    const char* name;
    InputCommand command;
    std::array<std::uint8_t, 4> bytes;  // the fourth byte of an equip command stays the fill 0xAA
};

class InputCommandWire : public ::testing::TestWithParam<WireCase> {};

TEST_P(InputCommandWire, EncodesBitForBit) {
    EXPECT_EQ(Encode(GetParam().command), GetParam().bytes);
}

// In SkillPress, 0x11 is button 2 shifted left by three plus type 1; 0.5 becomes 50, or 0x32, and
// -0.25 becomes -25, or 0xE7. Out-of-range values keep their low byte: 150 stays 150, -150 becomes
// 106 and index 300 becomes 44. Not-a-number gives 0, and a huge value gives 0xFF, the low byte of
// the largest 32-bit integer.
INSTANTIATE_TEST_SUITE_P(
    Commands, InputCommandWire,
    ::testing::Values(
        WireCase{"SkillPress", InputCommand::Skill(Type::Press, {0.5f, -0.25f}, 1), {0x11, 0x32, 0xE7, 0x01}},
        WireCase{"EquipKeepsFourthByte", InputCommand::Equip(7, 2), {0x41, 0x07, 0x02, 0xAA}},
        WireCase{"Disarm", InputCommand::Disarm(7), {0x44, 0x07, 0x00, 0xAA}},
        WireCase{"Item", InputCommand::Item(3), {0x51, 0x00, 0x00, 0x03}},
        WireCase{"MoveDrag", InputCommand::Move(Type::Drag, {-1.0f, 1.0f}, 0), {0x03, 0x9C, 0x64, 0x00}},
        WireCase{"OutOfRangeWraps",
                 InputCommand::Attack(Type::Release, {1.5f, -1.5f}, 300),
                 {0x0C, 150, 106, 300 & 0xFF}},
        WireCase{"NotANumberIsZeroAndHugeSaturates",
                 InputCommand::Ultra(Type::Press, {std::numeric_limits<float>::quiet_NaN(), 1e30f}, 0),
                 {0x19, 0x00, 0xFF, 0x00}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputCommandDecode, ReadsBackWhatTheWireCarries) {
    const InputCommand skill = Decode(Encode(InputCommand::Skill(Type::Press, {0.5f, -0.25f}, 1)));
    EXPECT_EQ(skill.btn, Button::Skill);
    EXPECT_EQ(skill.cmd, Type::Press);
    EXPECT_EQ(skill.x, 0.5f);
    EXPECT_EQ(skill.y, -0.25f);
    EXPECT_EQ(skill.index, 1);
    EXPECT_EQ(skill.slotIndex, 0);
    // The frame number is not on the wire, so decoding leaves -1, whereas the builders set 0.
    EXPECT_EQ(skill.frame, -1);

    const InputCommand move = Decode(Encode(InputCommand::Move(Type::Drag, {-1.0f, 1.0f}, 0)));
    EXPECT_EQ(move.x, -1.0f);  // exactly, not approximately
    EXPECT_EQ(move.y, 1.0f);

    // 1.5 is sent as the byte of 150 and read back as -1.06.
    const InputCommand wrapped = Decode(Encode(InputCommand::Attack(Type::Drag, {1.5f, 0.0f}, 0)));
    // The byte 150 is read as signed, 150 - 256 = -106, and then divided by 100.
    EXPECT_EQ(wrapped.x, -106.0f / 100.0f);
}

TEST(InputCommandDecode, EquipCarriesIndexUnsignedAndSlotSigned) {
    // Byte 1 is the unsigned index, so 0xFF is 255; byte 2 is the signed slot, so 0xFE is -2. The
    // fourth byte, 0x7F, reaches no field checked here, and the stick stays zero.
    const InputCommand equip = Decode({0x41, 0xFF, 0xFE, 0x7F});
    EXPECT_EQ(equip.btn, Button::Equip);
    EXPECT_EQ(equip.cmd, Type::Press);
    EXPECT_EQ(equip.index, 255);
    EXPECT_EQ(equip.slotIndex, -2);
    EXPECT_EQ(equip.x, 0.0f);
    EXPECT_EQ(equip.y, 0.0f);
}

TEST(InputCommandDecode, UnnamedButtonsPassThrough) {
    // 31 is the largest button that fits in the five bits above the type. Decoding keeps such a
    // number although it has no named button.
    const InputCommand c = Decode({static_cast<std::uint8_t>((31 << 3) | 6), 0, 0, 9});
    EXPECT_EQ(static_cast<int>(c.btn), 31);
    EXPECT_EQ(c.cmd, Type::CancelRelease);
    EXPECT_EQ(c.index, 9);
}

TEST(InputCommandWireBounds, ShortBuffersAndBadOffsetsAreRefused) {
    // A command takes four bytes, so offset 1 is the last that fits in five; offset 2 would need a
    // sixth.
    std::array<std::uint8_t, 5> bytes{};
    InputCommand c;
    EXPECT_NO_THROW(InputCommand::ConvertToBytes(InputCommand::Item(1), bytes, 1));
    EXPECT_THROW(InputCommand::ConvertToBytes(InputCommand::Item(1), bytes, 2), engine::ArgumentException);
    EXPECT_THROW(InputCommand::ConvertToBytes(InputCommand::Item(1), bytes, -1), engine::ArgumentException);
    EXPECT_THROW(InputCommand::ConvertFromBytes(bytes, c, 2), engine::ArgumentException);
}

TEST(InputCommandBuilders, FillTheirFieldsAndZeroTheRest) {
    struct Case {
        InputCommand built;
        Button btn;
        Type cmd;
        float x, y;
        std::int32_t index, slot;
    };
    // The mark builders take a three-part position and keep the first and third parts: {3, 9, 4}
    // gives x 3 and y 4, and the 9 is dropped. Disarm has no button of its own; it is an Equip
    // with type Release and slot 0.
    const Case cases[] = {
        {InputCommand::Move(Type::Drag, {0.1f, 0.2f}, 4), Button::Move, Type::Drag, 0.1f, 0.2f, 4, 0},
        {InputCommand::Attack(Type::Press, {1, 0}, 0), Button::Attack, Type::Press, 1, 0, 0, 0},
        {InputCommand::Ultra(Type::Release, {0, 1}, 2), Button::Ultra, Type::Release, 0, 1, 2, 0},
        {InputCommand::MarkGroup({3, 9, 4}, 77), Button::MarkGroup, Type::Press, 3, 4, 77, 0},
        {InputCommand::MarkAttack({-3, 9, 5}, 1), Button::MarkAttack, Type::Press, -3, 5, 1, 0},
        {InputCommand::MarkDefend({6, 9, -7}, 2), Button::MarkDefend, Type::Press, 6, -7, 2, 0},
        {InputCommand::Equip(5, 3), Button::Equip, Type::Press, 0, 0, 5, 3},
        {InputCommand::Disarm(5), Button::Equip, Type::Release, 0, 0, 5, 0},
        {InputCommand::Item(2), Button::Item, Type::Press, 0, 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.btn));
        EXPECT_EQ(c.built.frame, 0);
        EXPECT_EQ(c.built.btn, c.btn);
        EXPECT_EQ(c.built.cmd, c.cmd);
        EXPECT_EQ(c.built.x, c.x);
        EXPECT_EQ(c.built.y, c.y);
        EXPECT_EQ(c.built.index, c.index);
        EXPECT_EQ(c.built.slotIndex, c.slot);
    }
}

}  // namespace

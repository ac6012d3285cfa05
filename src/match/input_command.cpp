/*
 * Builds input commands and converts them to and from a 4-byte form. The factory methods all go
 * through Make, and the two conversion methods mirror each other, with a separate byte layout for
 * Equip. Packing loses detail: coordinates become signed hundredths in one byte and the index
 * keeps only its low byte. The frame number is not carried at all, so whoever decodes a command
 * has to supply it.
 */
#include "match/input_command.h"

#include <cstdint>
#include <string>

#include "core/int_arith.h"
#include "engine/exception.h"

namespace {

using Button = InputCommand::ButtonType;
using Type = InputCommand::CommandType;

InputCommand Make(Button btn, Type cmd, float x, float y, std::int32_t index, std::int32_t slotIndex) {
    InputCommand c;
    c.btn = btn;
    c.cmd = cmd;
    c.x = x;
    c.y = y;
    c.index = index;
    c.slotIndex = slotIndex;
    return c;
}

// Negative values wrap to their two's complement byte: -50 becomes 206, which reads back as -50
// through a signed byte. Larger values lose their high bits, so 300 becomes 44.
std::uint8_t Low8(std::int64_t value) {
    return static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) & 0xFFu);
}

// value * 100 in single precision, truncated toward zero; a product outside 32 bits saturates and
// one that is not a number gives 0 (the project's one float-to-int rule).
std::int64_t Hundredths(float value) {
    return intarith::FloatToInt(value * 100.0f);
}

// The negative test comes first, since such an offset would turn into a huge number when cast to
// size_t. All 4 bytes must fit, even for Equip, which uses three.
void CheckRange(std::size_t size, int offset, const char* what) {
    if (offset < 0 || static_cast<std::size_t>(offset) + InputCommand::BYTEARRAY_LENGTH > size)
        throw engine::ArgumentException(std::string(what) + ": 4 bytes at offset " + std::to_string(offset) +
                                        " do not fit in " + std::to_string(size));
}

}  // namespace

InputCommand InputCommand::Move(CommandType type, engine::Vector2 pos, std::int32_t index) {
    return Make(Button::Move, type, pos.x, pos.y, index, 0);
}

InputCommand InputCommand::Attack(CommandType type, engine::Vector2 pos, std::int32_t index) {
    return Make(Button::Attack, type, pos.x, pos.y, index, 0);
}

InputCommand InputCommand::Skill(CommandType type, engine::Vector2 pos, std::int32_t index) {
    return Make(Button::Skill, type, pos.x, pos.y, index, 0);
}

InputCommand InputCommand::Ultra(CommandType type, engine::Vector2 pos, std::int32_t index) {
    return Make(Button::Ultra, type, pos.x, pos.y, index, 0);
}

// Marks lie on the ground plane: the world z goes into the command's y, and the height is dropped.
InputCommand InputCommand::MarkGroup(engine::Vector3 pos, std::int32_t index) {
    return Make(Button::MarkGroup, Type::Press, pos.x, pos.z, index, 0);
}

InputCommand InputCommand::MarkAttack(engine::Vector3 pos, std::int32_t index) {
    return Make(Button::MarkAttack, Type::Press, pos.x, pos.z, index, 0);
}

InputCommand InputCommand::MarkDefend(engine::Vector3 pos, std::int32_t index) {
    return Make(Button::MarkDefend, Type::Press, pos.x, pos.z, index, 0);
}

InputCommand InputCommand::Equip(std::int32_t index, std::int32_t slotIndex) {
    return Make(Button::Equip, Type::Press, 0.0f, 0.0f, index, slotIndex);
}

// Shares the Equip button and differs from Equip by its Release type, so it is also packed in the
// Equip layout.
InputCommand InputCommand::Disarm(std::int32_t index) {
    return Make(Button::Equip, Type::Release, 0.0f, 0.0f, index, 0);
}

InputCommand InputCommand::Item(std::int32_t index) {
    return Make(Button::Item, Type::Press, 0.0f, 0.0f, index, 0);
}

void InputCommand::ConvertToBytes(const InputCommand& cmd, std::span<std::uint8_t> byteArray, int offset) {
    CheckRange(byteArray.size(), offset, "ConvertToBytes");
    std::uint8_t* b = byteArray.data() + offset;
    const auto command = static_cast<std::int64_t>(cmd.cmd);
    const auto button = static_cast<std::int64_t>(cmd.btn);
    // The command type takes the low three bits and the button the upper five. Button 3 with type
    // 1 gives 25, and decoding takes 25 >> 3 = 3 and 25 & 7 = 1. Types must therefore stay within
    // 0 to 7 and buttons within 0 to 31.
    b[0] = Low8((command & 7) | (button << 3));
    // The fourth byte is left untouched in this layout, so it keeps whatever the buffer held.
    if (cmd.btn == Button::Equip) {
        b[1] = Low8(cmd.index);
        b[2] = Low8(cmd.slotIndex);
        return;
    }
    // A coordinate of -0.5 becomes -50 and is stored as 206. Only -1.28 to 1.27 fits in the byte;
    // 1.5 would become 150 and read back as -1.06.
    b[1] = Low8(Hundredths(cmd.x));
    b[2] = Low8(Hundredths(cmd.y));
    b[3] = Low8(cmd.index);
}

void InputCommand::ConvertFromBytes(std::span<const std::uint8_t> byteArray, InputCommand& cmd, int offset) {
    CheckRange(byteArray.size(), offset, "ConvertFromBytes");
    const std::uint8_t* b = byteArray.data() + offset;
    // The bytes hold no frame number, so any earlier value in cmd is replaced by -1.
    cmd.frame = -1;
    cmd.btn = static_cast<Button>(b[0] >> 3);
    cmd.cmd = static_cast<Type>(b[0] & 7);
    if (cmd.btn == Button::Equip) {
        cmd.x = 0.0f;
        cmd.y = 0.0f;
        cmd.index = b[1];
        // The slot is read as signed, so -1 survives the round trip, while an index of -1 comes
        // back as 255.
        cmd.slotIndex = static_cast<std::int8_t>(b[2]);
        return;
    }
    // The signed cast restores the sign before the division: 206 becomes -50 and then -0.5.
    cmd.x = static_cast<float>(static_cast<std::int8_t>(b[1])) / 100.0f;
    cmd.y = static_cast<float>(static_cast<std::int8_t>(b[2])) / 100.0f;
    cmd.index = b[3];
    cmd.slotIndex = 0;
}

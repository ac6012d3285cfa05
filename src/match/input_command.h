// One player input for one logic frame, its builders and its 4-byte wire form.
#pragma once

#include <cstdint>
#include <span>

#include "engine/vector2.h"
#include "engine/vector3.h"

struct InputCommand {
    enum class ButtonType : std::int32_t {
        Move = 0,
        Attack = 1,
        Skill = 2,
        Ultra = 3,
        MarkGroup = 4,
        MarkAttack = 5,
        MarkDefend = 6,
        Equip = 8,
        Item = 10,
    };
    enum class CommandType : std::int32_t {
        None = 0,
        Press = 1,
        DoublePress = 2,
        Drag = 3,
        Release = 4,
        CancelDrag = 5,
        CancelRelease = 6,
    };

    /// Size of the wire form.
    static constexpr int BYTEARRAY_LENGTH = 4;

    /// A label nothing reads: 0 in built commands, -1 in decoded ones.
    std::int32_t frame = 0;
    ButtonType btn = ButtonType::Move;
    CommandType cmd = CommandType::None;
    /// Direction or drag vector on the ground plane, or a ground position (marks).
    float x = 0.0f;
    float y = 0.0f;
    /// Skill index, unit id, equipment or item index, by button.
    std::int32_t index = 0;
    /// Equipment slot (equip commands only).
    std::int32_t slotIndex = 0;

    engine::Vector2 pos() const { return {x, y}; }
    void set_pos(engine::Vector2 value) {
        x = value.x;
        y = value.y;
    }

    static InputCommand Move(CommandType type, engine::Vector2 pos, std::int32_t index);
    static InputCommand Attack(CommandType type, engine::Vector2 pos, std::int32_t index);
    static InputCommand Skill(CommandType type, engine::Vector2 pos, std::int32_t index);
    static InputCommand Ultra(CommandType type, engine::Vector2 pos, std::int32_t index);
    /// Press with the world X and Z of pos.
    static InputCommand MarkGroup(engine::Vector3 pos, std::int32_t index);
    static InputCommand MarkAttack(engine::Vector3 pos, std::int32_t index);
    static InputCommand MarkDefend(engine::Vector3 pos, std::int32_t index);
    /// Equip Press: equipment `index` into `slotIndex`.
    static InputCommand Equip(std::int32_t index, std::int32_t slotIndex);
    /// Equip Release: remove equipment `index`.
    static InputCommand Disarm(std::int32_t index);
    /// Item Press: buy and use item `index`.
    static InputCommand Item(std::int32_t index);

    /// Writes byteArray[offset .. offset + 3]: the command and button in the first byte, then
    /// index and slot (equip) or x * 100, y * 100 and index, each in its low 8 bits. An equip
    /// command leaves the fourth byte as it was. Throws ArgumentException when the four bytes do not
    /// fit.
    static void ConvertToBytes(const InputCommand& cmd, std::span<std::uint8_t> byteArray, int offset);
    /// Reads a command from byteArray[offset .. offset + 3]; throws ArgumentException when the four
    /// bytes are not there.
    static void ConvertFromBytes(std::span<const std::uint8_t> byteArray, InputCommand& cmd, int offset);

    /// Field-wise equality (bit patterns aside, as the floats compare).
    friend bool operator==(const InputCommand&, const InputCommand&) = default;
};

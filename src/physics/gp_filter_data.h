// The layout of the 32-bit collision words: byte 0 scene kinds, then one byte per team (neutral,
// team 1, team 2) with one bit per unit type, so a unit's bit is 1 << (8 + 8 * team + unitType).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// Gives each kind of collidable its own bit, so that categories and masks can be built with
// bitwise OR and tested with AND. Two parallel tables pair the bits with their names, and SetBits
// switches bits in a word. The team-relative flags below share only the scene bits with this
// layout: 0x100 is NEUTRAL_ACTOR here but EnemyActor there, so such a word must be mapped by team
// before it can serve as a collision word.
class GPFilterData {
public:
    static constexpr int32_t BORDER = 0x1;
    static constexpr int32_t WALL = 0x2;
    static constexpr int32_t WALL_THIN = 0x4;
    static constexpr int32_t CLIFF = 0x8;
    static constexpr int32_t OCCLUDER = 0x10;
    static constexpr int32_t OCCLUDER_FOG = 0x20;
    static constexpr int32_t MASTER_SENSOR = 0x40;
    // Unit types run actor 0, bullet 1, solid bullet 2, building 3, which leaves the upper four
    // bits of each team byte unused.
    static constexpr int32_t NEUTRAL_ACTOR = 0x100;
    static constexpr int32_t NEUTRAL_BULLET = 0x200;
    static constexpr int32_t NEUTRAL_SOLID_BULLET = 0x400;
    static constexpr int32_t NEUTRAL_BUILDING = 0x800;
    static constexpr int32_t TEAM1_ACTOR = 0x10000;
    static constexpr int32_t TEAM1_BULLET = 0x20000;
    static constexpr int32_t TEAM1_SOLID_BULLET = 0x40000;
    static constexpr int32_t TEAM1_BUILDING = 0x80000;
    static constexpr int32_t TEAM2_ACTOR = 0x1000000;
    static constexpr int32_t TEAM2_BULLET = 0x2000000;
    static constexpr int32_t TEAM2_SOLID_BULLET = 0x4000000;
    // Team 2, unit type 3: 1 << (8 + 16 + 3) = 1 << 27. The sign bit stays clear, so every
    // constant is positive as an int32_t.
    static constexpr int32_t TEAM2_BUILDING = 0x8000000;

    /// Names and values of the constants above, in declaration order.
    static constexpr std::array<std::string_view, 19> BIT_NAMES = {"BORDER",           "WALL",
                                                                   "WALL_THIN",        "CLIFF",
                                                                   "OCCLUDER",         "OCCLUDER_FOG",
                                                                   "MASTER_SENSOR",    "NEUTRAL_ACTOR",
                                                                   "NEUTRAL_BULLET",   "NEUTRAL_SOLID_BULLET",
                                                                   "NEUTRAL_BUILDING", "TEAM1_ACTOR",
                                                                   "TEAM1_BULLET",     "TEAM1_SOLID_BULLET",
                                                                   "TEAM1_BUILDING",   "TEAM2_ACTOR",
                                                                   "TEAM2_BULLET",     "TEAM2_SOLID_BULLET",
                                                                   "TEAM2_BUILDING"};
    // Entry i belongs to BIT_NAMES[i], so a new bit goes into both tables at the same place and
    // both sizes grow. Too short a list still compiles and pads with zero or an empty name.
    static constexpr std::array<int32_t, 19> BIT_VALUES = {BORDER,           WALL,
                                                           WALL_THIN,        CLIFF,
                                                           OCCLUDER,         OCCLUDER_FOG,
                                                           MASTER_SENSOR,    NEUTRAL_ACTOR,
                                                           NEUTRAL_BULLET,   NEUTRAL_SOLID_BULLET,
                                                           NEUTRAL_BUILDING, TEAM1_ACTOR,
                                                           TEAM1_BULLET,     TEAM1_SOLID_BULLET,
                                                           TEAM1_BUILDING,   TEAM2_ACTOR,
                                                           TEAM2_BULLET,     TEAM2_SOLID_BULLET,
                                                           TEAM2_BUILDING};

    // Handles several bits at once and leaves the others alone: SetBits(0x3, 0x2, false) gives 0x3
    // & ~0x2 = 0x1.
    static constexpr int32_t SetBits(int32_t mask, int32_t bits, bool value) {
        return value ? (mask | bits) : (mask & ~bits);
    }
    // Both words must have the same signedness; mixing int32_t and uint32_t makes the call
    // ambiguous.
    static constexpr uint32_t SetBits(uint32_t mask, uint32_t bits, bool value) {
        return value ? (mask | bits) : (mask & ~bits);
    }
};

/// Team-relative collision flags: byte 0 scene kinds, byte 1 enemy unit types, byte 2 friendly ones.
enum class LogicCollisionMaskBits : int32_t {
    None = 0,
    // The four scene flags equal BORDER to CLIFF, so they carry over unchanged.
    Border = 0x1,
    Wall = 0x2,
    WallThin = 0x4,
    Cliff = 0x8,
    // Unit types keep their order within a byte, so a group moves by whole-byte shifts: 0x800 <<
    // 16 is 0x8000000, TEAM2_BUILDING.
    EnemyActor = 0x100,
    EnemyBullet = 0x200,
    EnemySolidBullet = 0x400,
    EnemyBuilding = 0x800,
    FriendlyActor = 0x10000,
    FriendlyBullet = 0x20000,
    FriendlySolidBullet = 0x40000,
    FriendlyBuilding = 0x80000,
};

// A scoped enum has no built-in |. The result may match no single enumerator, as EnemyActor |
// FriendlyActor = 0x10100, which the fixed underlying type allows.
constexpr LogicCollisionMaskBits operator|(LogicCollisionMaskBits a, LogicCollisionMaskBits b) {
    return static_cast<LogicCollisionMaskBits>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}

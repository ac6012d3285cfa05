// What the collision filter reads of a unit: its team, its type, its twelve collision values and
// the event it raises when any of them changes. LogicUnit implements this interface; tests and
// tools may implement it themselves. The team and unit-type enumerations live here, the lowest
// layer that needs them; the variables and units layers include this header.
#pragma once

#include <cstdint>

#include "core/event.h"
#include "engine/field_visitor.h"

/// The sides of a match, as stored in data and sent by the protocol.
enum class LogicUnitTeam : int32_t { Neutral = 0, Team1 = 1, Team2 = 2 };
FRAY_ENUM(LogicUnitTeam, {LogicUnitTeam::Neutral, "Neutral"}, {LogicUnitTeam::Team1, "Team1"},
          {LogicUnitTeam::Team2, "Team2"});

enum class LogicUnitType : int32_t { Actor = 0, Bullet = 1, SolidBullet = 2, Building = 3 };
FRAY_ENUM(LogicUnitType, {LogicUnitType::Actor, "Actor"}, {LogicUnitType::Bullet, "Bullet"},
          {LogicUnitType::SolidBullet, "SolidBullet"}, {LogicUnitType::Building, "Building"});

/// Collision values of a unit: 0 no collision with that kind, 1 contact events without collision
/// response, 2 or more contact events with collision response.
struct UnitCollisionValues {
    int32_t Physics_CollideBorder = 0;
    int32_t Physics_CollideWall = 0;
    int32_t Physics_CollideWallThin = 0;
    int32_t Physics_CollideCliff = 0;
    int32_t Physics_CollideEnemyActor = 0;
    int32_t Physics_CollideEnemyBullet = 0;
    int32_t Physics_CollideEnemySolidBullet = 0;
    int32_t Physics_CollideEnemyBuilding = 0;
    int32_t Physics_CollideFriendlyActor = 0;
    int32_t Physics_CollideFriendlyBullet = 0;
    int32_t Physics_CollideFriendlySolidBullet = 0;
    int32_t Physics_CollideFriendlyBuilding = 0;
};

class IFilterSource {
public:
    virtual ~IFilterSource() = default;
    virtual LogicUnitTeam team() const = 0;
    virtual LogicUnitType unitType() const = 0;
    virtual const UnitCollisionValues& collisionValues() const = 0;

    /// Raised synchronously when the team or any collision value changes; nothing without handlers.
    Event<> onFilterUpdate;
};

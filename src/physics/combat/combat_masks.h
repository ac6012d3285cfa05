// The collider masks of combat: the unit bytes a query takes (by team and unit type), and the masks
// of the sight rays that block hits (which scene kinds and which teams' buildings stand between an
// attacker and its target).
#pragma once

#include <cstdint>

#include "variables/logic_unit_team.h"

namespace combat_masks {

/// Every unit byte (neutral, team 1, team 2): 0xFFFFFF00.
constexpr std::int32_t kAllUnits = static_cast<std::int32_t>(0xFFFFFF00u);
/// The bit of one unit type in every team byte: 0x01010100 shifted by the type (modulo 32).
std::int32_t UnitTypeMask(std::int32_t unitType);
/// Every unit byte except the team's own.
std::int32_t HostileTeamMask(LogicUnitTeam team);

/// WALL, plus WALL_THIN when thin walls block, plus the BUILDING bit of every team byte (neutral,
/// team 1, team 2) except the owner's own.
std::int32_t ObstacleMask(LogicUnitTeam ownerTeam, bool thinWallsBlock);
/// The ray mask of the three blocking flags: the obstacle mask (thin walls as given), OCCLUDER and
/// OCCLUDER_FOG. BORDER and CLIFF never block.
std::int32_t RayMask(LogicUnitTeam ownerTeam, bool blockByObstacle, bool blockByOccluder,
                     bool blockByOccluderFog, bool thinWallsBlock);

}  // namespace combat_masks

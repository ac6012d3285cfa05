/*
 * Builds collider bit masks from three unit bytes at bits 8 to 31, with one bit per unit type in
 * each, and from the scene flags of GPFilterData; RayMask builds on ObstacleMask.
 */
#include "physics/combat/combat_masks.h"

#include "physics/gp_filter_data.h"

namespace combat_masks {

std::int32_t UnitTypeMask(std::int32_t unitType) {
    // Type 3 gives 0x08080800. The count is masked because shifting by 32 or more is undefined.
    return static_cast<std::int32_t>(0x01010100u << (static_cast<std::uint32_t>(unitType) & 31u));
}

std::int32_t HostileTeamMask(LogicUnitTeam team) {
    // For team value 1, own is 0x00FF0000 and the result 0xFF00FF00.
    const std::uint32_t own = 0xFF00u << ((8u * static_cast<std::uint32_t>(team)) & 31u);
    return static_cast<std::int32_t>(0xFFFFFF00u & ~own);
}

std::int32_t ObstacleMask(LogicUnitTeam ownerTeam, bool thinWallsBlock) {
    std::int32_t mask = GPFilterData::WALL | (thinWallsBlock ? GPFilterData::WALL_THIN : 0);
    if (ownerTeam != LogicUnitTeam::Neutral) mask |= GPFilterData::NEUTRAL_BUILDING;
    if (ownerTeam != LogicUnitTeam::Team1) mask |= GPFilterData::TEAM1_BUILDING;
    if (ownerTeam != LogicUnitTeam::Team2) mask |= GPFilterData::TEAM2_BUILDING;
    return mask;
}

std::int32_t RayMask(LogicUnitTeam ownerTeam, bool blockByObstacle, bool blockByOccluder,
                     bool blockByOccluderFog, bool thinWallsBlock) {
    // Without blockByObstacle, thinWallsBlock has no effect; with no blocking flag set the mask is
    // 0.
    std::int32_t mask = blockByObstacle ? ObstacleMask(ownerTeam, thinWallsBlock) : 0;
    if (blockByOccluder) mask |= GPFilterData::OCCLUDER;
    if (blockByOccluderFog) mask |= GPFilterData::OCCLUDER_FOG;
    return mask;
}

}  // namespace combat_masks

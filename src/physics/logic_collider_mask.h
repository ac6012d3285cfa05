// Keeps the filter of a unit's collider in step with the unit: the category from the unit's team
// and type, the mask and solve mask from its team-relative collision values.
#pragma once

#include <cstdint>

#include "core/logic_behaviour.h"
#include "engine/ref.h"
#include "physics/gp_filter_data.h"
#include "physics/unit_filter_source.h"

class GPCollider;

class LogicColliderMask : public LogicBehaviour {
public:
    IFilterSource* unit = nullptr;
    GPCollider* gpCollider = nullptr;
    /// The two masks stay as authored instead of following the unit.
    bool custom = false;
    LogicCollisionMaskBits m_collisionMask = LogicCollisionMaskBits::None;
    LogicCollisionMaskBits m_solveMask = LogicCollisionMaskBits::None;

    ~LogicColliderMask() override;

    LogicUnitTeam team() const {
        const IFilterSource* u = liveUnit();
        return u != nullptr ? u->team() : LogicUnitTeam::Neutral;
    }
    LogicUnitType unitType() const {
        const IFilterSource* u = liveUnit();
        return u != nullptr ? u->unitType() : LogicUnitType::Building;
    }
    LogicCollisionMaskBits collisionMask() const { return m_collisionMask; }
    void set_collisionMask(LogicCollisionMaskBits value);
    LogicCollisionMaskBits solveMask() const { return m_solveMask; }
    void set_solveMask(LogicCollisionMaskBits value);

    void UpdateFromUnit();
    void UpdateMaskBits();
    LogicCollisionMaskBits SetMaskBits(bool border, bool wall, bool wallThin, bool cliff, bool enemyActor,
                                       bool enemyBullet, bool enemySolidBullet, bool enemyBuilding,
                                       bool friendlyActor, bool friendlyBullet, bool friendlySolidBullet,
                                       bool friendlyBuilding) const;

    static int32_t GetCategoryBits(int32_t team, int32_t unitType, int32_t orgBits);
    static int32_t GetMaskBits(LogicCollisionMaskBits logicMask, int32_t team);
    static int32_t GetTeamMask(int32_t team);
    static int32_t GetUnitTypeMask(int32_t unitType);
    static int32_t GetHostileTeamMask(int32_t team);
    static int32_t GetAllLogicUnitMask() { return static_cast<int32_t>(0xFFFFFF00u); }

    void LogicStart() override;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    /// Finds the unit and subscribes to its filter updates.
    void Awake() override;

private:
    /// `unit` while it is alive; a unit destroyed before this component counts as none.
    IFilterSource* liveUnit() const;

    // Liveness of the unit's object and of the collider, which may go before this component.
    engine::Ref<engine::Component> m_unitObject;
    engine::Ref<GPCollider> m_collider;
    GPCollider* m_colliderSeen = nullptr;
    IFilterSource* m_unitSeen = nullptr;
    bool m_subscribed = false;
};

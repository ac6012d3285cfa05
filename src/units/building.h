// A static destructible unit: hit points, destruction and rebuilding through its state machine,
// the damage events, the navigation-mesh obstacle among its children and the sight-occluder mesh
// it offers to the sight masks.
#pragma once

#include <cstdint>
#include <string>

#include "engine/nav/nav_mesh_obstacle.h"
#include "engine/ref.h"
#include "engine/vector3.h"
#include "physics/combat/sight_occluder_mesh.h"
#include "units/logic_unit.h"
#include "units/machine_stop_hook.h"

/// Answers the sight masks through SightOccluderAnswer, so that the building's authored field can
/// keep the exported name `occluderMesh`.
class BuildingSightOccluder : public ISightOccluder {
public:
    SightOccluderMesh* occluderMesh() final { return SightOccluderAnswer(); }

protected:
    virtual SightOccluderMesh* SightOccluderAnswer() = 0;
};

class Building : public LogicUnit, public BuildingSightOccluder {
public:
    /// False: the building ignores damage.
    bool destroyable = false;
    std::int32_t m_hp = 0;
    std::int32_t m_maxHp = 0;
    std::string State_Normal = "Normal";
    std::string State_Destroyed = "Destroyed";
    std::string State_Rebuild = "Rebuild";
    engine::Vector3 targetPosition{0.0f, 0.0f, 0.0f};

    std::int32_t hp() const override { return m_hp; }
    void set_hp(std::int32_t value) override { m_hp = value; }
    std::int32_t maxHp() const override { return m_maxHp; }
    void set_maxHp(std::int32_t value) override { m_maxHp = value; }
    LogicUnitType unitType() const override { return LogicUnitType::Building; }

    /// The sight-occluder mesh among the building's children (authored).
    engine::Ref<SightOccluderMesh> occluderMesh;
    /// False without an obstacle, else the obstacle's enabled flag.
    bool NavMeshObstacleEnable() const;
    void set_NavMeshObstacleEnable(bool value);
    /// Write-only: true calls Rebuild.
    void set_SetRebuild(bool value) {
        if (value) Rebuild();
    }
    engine::NavMeshObstacle* navMeshObstacle() const { return m_navMeshObstacle.get(); }

    /// Damage actually taken; none at 0 hp or when not destroyable. The damage scale does not
    /// reduce it.
    std::int32_t ReceiveDamage(std::int32_t damage, LogicUnit* sender, float damageScale) override;
    /// Full hit points, the rebuild state, Building_Born.
    void Born();
    virtual void Destroy();
    virtual void Rebuild() { Born(); }

    void SendCreated();
    void SendBorn();
    void SendDestroyed();
    void SendDisappear();
    void SendReceiveDamage(std::int32_t damageDelt, std::int32_t damageReceive, float damageReceiveScale,
                           bool killed, Actor* sender);

    void VisitSimulatedState(engine::FieldVisitor& v) override;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
    void OnDestroy() override;
    void LogicStart() override;
    /// The state machine stopped: back to the pool, or destroyed when the building is not pooled.
    virtual void OnStateMachineStop();

    SightOccluderMesh* SightOccluderAnswer() override { return occluderMesh.get(); }

    engine::Ref<engine::NavMeshObstacle> m_navMeshObstacle;

private:
    MachineStopHook m_stopHook;
};

// The breakable wall is the building kind most callers tell apart; its header comes with this one.
#include "units/breakable_wall.h"  // IWYU pragma: export

// One unit's circle of sight for the fog of war: ten times per logic second, while the sight masks
// are drawn, it asks the physics world which occluders lie within the circle and keeps their
// outlines for the sight-mask renderer.
#pragma once

#include <memory>
#include <vector>

#include "core/logic_behaviour.h"
#include "engine/mesh.h"
#include "engine/ref.h"
#include "physics/combat/query_shape_data.h"
#include "physics/combat/sight_mask.h"
#include "variables/logic_unit_team.h"

class LogicUnit;

class GPSightMaskMesh : public LogicBehaviour, public HlvnEffects::ISightMask {
public:
    GPSightMaskMesh();
    ~GPSightMaskMesh() override;

    /// The owning unit's team, taken at logic start.
    LogicUnitTeam team = LogicUnitTeam::Neutral;
    bool debug = false;
    bool m_active = false;
    /// The circle queried; its radius and height are set from `radius` and `height`.
    QueryShapeData queryShape{GPQueryShapeType::Circle};
    /// Occluders never listed (components that are ISightOccluders).
    std::vector<engine::Ref<engine::Component>> ignoreList;
    bool seeThroughFog = false;
    float m_radius = 0.0f;
    float kernelRadius = 0.0f;
    float height = 20.0f;
    /// Authored switch; the sight rebuilds and shows only while it is set.
    bool logicActive = false;

    // HlvnEffects::ISightMask: active when logicActive and the team is neutral or the local team.
    bool active() const override;
    HlvnEffects::OccluderList& occluders() override { return m_occluders; }
    float radius() const override { return m_radius; }
    const engine::Transform& transform() const override { return engine::Component::transform(); }
    const engine::Mesh* mesh() const override { return m_mesh.get(); }
    LogicUnit* unit() const { return m_unit.get(); }
    /// The pose found above the sight when it woke (the one its rebuild queries from), while it
    /// lives and its node is still the sight's node or above it; none otherwise.
    const LogicTransform* pose() const;

    /// The rebuild of one rendered frame; callable directly by tests and tools. Update calls it
    /// only while a SightMaskViewer is held.
    void Rebuild();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void OnValidate() override;
    void LogicStart() override;
    void OnLogicDestroy() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void Unregister();

    HlvnEffects::OccluderList m_occluders;
    std::unique_ptr<engine::Mesh> m_mesh;
    engine::Ref<LogicUnit> m_unit;
    engine::Ref<LogicTransform> m_pose;
    bool m_registered = false;
};

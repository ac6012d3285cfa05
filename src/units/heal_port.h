// A heal point of the level: a building with no behaviour of its own that offers its graph the
// heal area, the rebuild time, the heal-over-time values and the two visuals.
#pragma once

#include <cstdint>

#include "engine/node.h"
#include "engine/ref.h"
#include "physics/gp_collider.h"
#include "units/building.h"

class HealPort : public Building {
public:
    /// The area whose occupants are healed.
    engine::Ref<::GPCollider> HealArea;
    /// Seconds from use until the port is ready again.
    float RebuildTime = 0.0f;
    /// The interval between two heal ticks, in the units its graph counts.
    std::int32_t HealDotInterval = 0;
    /// Hit points per heal tick.
    std::int32_t HealDotAmount = 0;
    /// Seconds the heal over time lasts.
    float HealDotDuration = 0.0f;
    engine::Ref<engine::Node> HealVisual;
    engine::Ref<engine::Node> RebuildGUIVisual;

    void VisitSimulatedState(engine::FieldVisitor& v) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

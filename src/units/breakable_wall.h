// A wall that breaks when its hit points run out: it stays solid for destroyDelay seconds, then
// stops colliding for Property_RebuildDuration seconds and rebuilds itself. The wall's unit stays
// alive throughout; the desync report leaves it out.
#pragma once

#include <cstdint>
#include <memory>

#include "core/logic_coroutine.h"
#include "engine/node.h"
#include "units/building.h"

class BreakableWall : public Building {
public:
    /// The intact and the broken model objects (authored).
    engine::Ref<engine::Node> normal;
    engine::Ref<engine::Node> broken;
    /// Seconds before a broken wall stops colliding.
    std::int32_t destroyDelay = 1;
    /// Seconds from then until it rebuilds.
    float Property_RebuildDuration = 1.0f;

    /// Damage actually taken; the destroyable flag is not consulted and no damage events are sent.
    std::int32_t ReceiveDamage(std::int32_t damage, LogicUnit* sender, float damageScale) override;
    /// Starts the break routine, shows the broken model (its debris away from the sender) and
    /// switches the navigation obstacle off.
    void BreakWall(engine::Vector3 senderPosition);
    void BreakWallVisual(engine::Vector3 senderPosition);
    void ResetBreakableWall();
    /// Authoring command: breaks the wall as if hit from the origin.
    void BreakWallMenu() { BreakWall({0.0f, 0.0f, 0.0f}); }
    void Rebuild() override;
    void OnCreate(LogicUnit* creator) override;

    /// The category bits recorded at logic start.
    std::int32_t recordedCategoryBits() const { return m_categoryBits; }
    bool isBroken() const { return m_breakRoutine != nullptr; }

    void VisitSimulatedState(engine::FieldVisitor& v) override;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void LogicStart() override;

private:
    LogicRoutine BreakRoutine();

    std::int32_t m_categoryBits = 0;
    std::shared_ptr<LogicCoroutine> m_breakRoutine;
};

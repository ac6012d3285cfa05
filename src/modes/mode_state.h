// How the battle rules' state joins the match state hash and dump. The match manager hashes the
// units of its registry; ModeStateUnit is one such unit, placed in the level beside the modes, whose
// simulated state is the state of the rule singletons and capture points: overtime, both game
// modes, scores, PP, respawn countdowns and every point in the order it joined the tick.
#pragma once

#include <variant>
#include <vector>

#include "units/logic_unit.h"

class ControlPoint;
class DPControlPoint;

namespace ModeState {
/// Capture points join when they start in the tick and leave when they leave it.
void Register(ControlPoint* point);
void Register(DPControlPoint* point);
void Unregister(ControlPoint* point);
void Unregister(DPControlPoint* point);
/// Lists the rules' simulated state, in a fixed order.
void Visit(engine::FieldVisitor& v);
}  // namespace ModeState

class ModeStateUnit : public LogicUnit {
public:
    /// Reported as a building: it has no body, hit points or state machine.
    LogicUnitType unitType() const override { return LogicUnitType::Building; }
    void VisitSimulatedState(engine::FieldVisitor& v) override;
};

#include "units/actor.h"

#include "engine/type_registry.h"

FRAY_REGISTER_TYPE(Actor, "Actor", "Units/Actor");

void Actor::ApplyCommand(const InputCommand& command) {
    m_lastCommand = command;
    OnApplyCommand(m_lastCommand);
}

void Actor::VisitSimulatedState(engine::FieldVisitor& v) {
    LogicUnit::VisitSimulatedState(v);
    v.Field("PlayerId", PlayerId);
}

void Actor::VisitFields(engine::FieldVisitor& v) {
    LogicUnit::VisitFields(v);
    v.Field("AIController", AIController);
    v.Field("m_maxHp", m_maxHp);
}

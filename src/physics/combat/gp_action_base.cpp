/*
 * Resolves the body and the step time for actions that act on physics. The body comes from the
 * data's reference first and from the machine's user data second, and the time comes from the
 * state or the machine.
 */
#include "physics/combat/gp_action_base.h"

#include "actionplayer/state.h"
#include "actionplayer/state_machine.h"
#include "actionplayer/tasks/physics_tasks.h"
#include "engine/exception.h"
#include "engine/field_visitor.h"
#include "engine/object.h"
#include "variables/builtin_variables.h"

GPActionBaseData::GPActionBaseData() : body(ActionPlayer::DefaultBodyRef()) {}

void GPActionBaseData::VisitFields(engine::FieldVisitor& v) {
    BaseActionData::VisitFields(v);
    v.Field("endless", endless);
    v.Field("body", body);
    v.Field("applyPlaySpeed", applyPlaySpeed);
}

GPBody* GPActionBase::GetGPBody() const {
    const GPActionBaseData* settings = baseData();
    IVariableTable* table = variableTable();
    if (settings != nullptr && VariableRefExtension::NotNullOrEmpty(&settings->body)) {
        // The default reference reads the table's own "gpbody" (a failure on a table without one).
        GPBody* found = settings->body.GetValue(table);
        // A reference that reads a destroyed body counts as reading none, so the search goes on to
        // the user data.
        if (found != nullptr && engine::IsAlive(found)) return found;
    }
    // The cast also gives null for null user data, so both cases end in the exception below.
    auto* holder = dynamic_cast<::ActionPlayer::IGPBodyHolder*>(userData());
    if (holder == nullptr)
        throw engine::NullReferenceException(fullPathName() + " has no body: its user data holds none");
    // Returned without a check; GPMoveByCurveAction::Step tests it for null and for being alive.
    return holder->gpbody();
}

float GPActionBase::GetDeltaTime() const {
    const GPActionBaseData* settings = baseData();
    if (settings != nullptr && settings->applyPlaySpeed && state != nullptr) return state->stateDeltaTime();
    const ActionPlayer::StateMachine* machine = stateMachine();
    // Without a machine the step is 0, so a caller must not divide by it unchecked.
    return machine != nullptr ? machine->deltaTime() : 0.0f;
}

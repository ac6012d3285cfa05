/*
 * Turns key, ammunition and lever values into transits of a state machine. Each task finds its
 * machine through FindTaskStateMachine, gives way to a transit already pending unless
 * overrideTransit is set, checks its optional condition, and only then picks a target state and
 * raises its result flag. The two key tasks test their trigger before all this, through a reader
 * kept in the task that remembers where the trigger type was last found.
 */
#include "units/combat_tasks_transit.h"

#include "actionplayer/player.h"
#include "actionplayer/state.h"
#include "actionplayer/state_machine.h"
#include "engine/exception.h"
#include "engine/field_visitor.h"

using ActionPlayer::Player;
using ActionPlayer::State;
using ActionPlayer::StateMachine;

namespace {

std::string Evaluate(const ValuePtr<std::string>& source, IVariableTable* table) {
    return source ? source->GetValue(table) : std::string();
}

bool ConditionHolds(const ActionPlayer::BoolSourcePtr& condition, IVariableTable* table) {
    return !condition || condition->GetValue(table);
}

// Only raises the flag; no task here writes false, so a result stays true until something else
// resets it.
void SaveTrue(const Struct<bool>::Ref& ref, IVariableTable* table) {
    ref.SetValue(table, true);
}

// Both out parameters are written once the key state is found, even if the trigger then fails, so
// callers use them only on true.
bool KeyTriggered(const Class<KeyStates*>::Ref& key, const ValuePtr<KeyTriggerType>& triggerType,
                  TriggerTypeReader& reader, float validTime, IVariableTable* table, KeyStates** out,
                  KeyTriggerType* type) {
    KeyStates* state = key.baseVariable() ? key.GetValue(table) : nullptr;
    if (state == nullptr) return false;
    *type = reader.Read(triggerType, table);
    *out = state;
    return state->GetKeyState(*type, validTime);
}

/// Transits by name; a state the machine does not have is an authoring error.
void TransitByName(StateMachine& machine, const std::string& name, const char* what) {
    // The throw comes before the transit, so the machine is unchanged and the caller's result flag
    // is not set. For "Reload" and a missing state Foo the text reads "Reload State Foo is
    // invalid".
    State* target = machine.GetState(name);
    if (target == nullptr)
        throw engine::InvalidOperationException(std::string(what) + " State " + name + " is invalid");
    machine.Transit(target);
}

}  // namespace

void TriggerTypeReader::Keep(const ValuePtr<KeyTriggerType>& source) {
    m_source = source;
    // Null for a constant, another kind of source or no source, which sends Read to the virtual
    // evaluation or to Pressed. The pointer is valid only while m_source holds the object, and the
    // kept place is dropped because it belonged to the former reference.
    m_ref = dynamic_cast<const Struct<KeyTriggerType>::Ref*>(source.get());
    m_place = {};
}

// Called only with m_ref set and no kept place for this table; keeping it now lets a later Read
// skip this path.
KeyTriggerType TriggerTypeReader::ReadAndKeepPlace(IVariableTable* table) {
    const KeyTriggerType type = m_ref->GetValue(table);
    m_place.Keep(m_ref->variable(), table);
    return type;
}

StateMachine* FindTaskStateMachine(const ValuePtr<Player*>& player, IVariableTable* table, Player** owner) {
    Player* found = player ? player->GetValue(table) : nullptr;
    StateMachine* machine = found != nullptr ? found->stateMachine() : nullptr;
    // Also used when the player exists but has no machine. The owner still receives that player,
    // so a non-null owner does not prove that the returned machine is its own.
    if (machine == nullptr && State::context != nullptr) machine = State::context->stateMachine;
    if (owner != nullptr) *owner = found;
    return machine;
}

void KeyTransitTask::Do(IVariableTable* table, float normalizedTime) {
    (void)normalizedTime;
    KeyStates* state = nullptr;
    KeyTriggerType type = KeyTriggerType::Pressed;
    if (!KeyTriggered(key, triggerType, m_triggerType, validTime, table, &state, &type)) return;
    Player* owner = nullptr;
    StateMachine* machine = FindTaskStateMachine(player, table, &owner);
    if (machine == nullptr) return;
    if (machine->nextState != nullptr && !overrideTransit) return;
    if (!ConditionHolds(condition, table)) return;
    // Set before the target is looked up, so the player is switched to playing even if the next
    // check ends the task.
    if (owner != nullptr) owner->play = true;
    const std::string name = Evaluate(toState, table);
    State* target = name.empty() ? machine->GetDefaultState() : machine->GetState(name);
    // An unknown name is passed over quietly here, unlike in TransitByName. The key is not
    // consumed on this return, so it can trigger again in a later update.
    if (target == nullptr || (target == machine->currentState && !transitToSelf)) return;
    machine->Transit(target);
    // The trigger is consumed so that one press (or release) transits once.
    if (type == KeyTriggerType::Down)
        state->TriggerDown();
    else
        state->TriggerUp();
    SaveTrue(saveResult, table);
}

void KeyTransitTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("key", key);
    v.Field("triggerType", triggerType);
    v.Field("validTime", validTime);
    v.Field("player", player);
    v.Field("toState", toState);
    v.Field("transitToSelf", transitToSelf);
    v.Field("overrideTransit", overrideTransit);
    v.Field("condition", condition);
    v.Field("saveResult", saveResult);
}

void ShootTransitTask::Do(IVariableTable* table, float normalizedTime) {
    (void)normalizedTime;
    KeyStates* state = nullptr;
    KeyTriggerType type = KeyTriggerType::Pressed;
    if (!KeyTriggered(key, triggerType, m_triggerType, validTime, table, &state, &type)) return;
    StateMachine* machine = FindTaskStateMachine(player, table, nullptr);
    if (machine == nullptr || machine->currentState == nullptr) return;
    if (machine->nextState != nullptr && !overrideTransit) return;
    if (!ConditionHolds(condition, table)) return;
    const std::string lever = Evaluate(leverState, table);
    const std::string shoot = Evaluate(shootState, table);
    const std::string& current = machine->currentState->stateName();
    // The key is not consumed by this task; being in either state already is what stops a held
    // trigger from restarting the shot or the lever action.
    if (current == lever || current == shoot) return;
    if (bulletCount.GetValue(table) <= 0) return;
    // A pending lever action goes before the shot. Neither branch changes the bullet count or
    // needLever; that is left to other code.
    if (needLever.GetValue(table)) {
        TransitByName(*machine, lever, "Lever");
        SaveTrue(saveResultLever, table);
    } else {
        TransitByName(*machine, shoot, "Shoot");
        SaveTrue(saveResultShoot, table);
    }
}

void ShootTransitTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("key", key);
    v.Field("triggerType", triggerType);
    v.Field("validTime", validTime);
    v.Field("player", player);
    v.Field("shootState", shootState);
    v.Field("leverState", leverState);
    v.Field("bulletCount", bulletCount);
    v.Field("needLever", needLever);
    v.Field("transitToSelf", transitToSelf);
    v.Field("overrideTransit", overrideTransit);
    v.Field("condition", condition);
    v.Field("saveResultShoot", saveResultShoot);
    v.Field("saveResultLever", saveResultLever);
}

void ReloadTask::Do(IVariableTable* table) {
    StateMachine* machine = FindTaskStateMachine(player, table, nullptr);
    if (machine == nullptr || machine->currentState == nullptr) return;
    if (machine->nextState != nullptr && !overrideTransit) return;
    if (!ConditionHolds(condition, table)) return;
    const std::string reload = Evaluate(reloadState, table);
    const std::string reloadAndLever = Evaluate(reloadAndLeverState, table);
    const std::string& current = machine->currentState->stateName();
    if (current == reload || current == reloadAndLever) return;
    // With a maximum of 6, a count of 5 goes on to reload while 6 or more returns.
    if (bulletCount.GetValue(table) >= bulletMaxCount.GetValue(table)) return;
    if (needLever.GetValue(table))
        TransitByName(*machine, reloadAndLever, "ReloadAndLever");
    else
        TransitByName(*machine, reload, "Reload");
    // One flag serves both reload states, where the shoot task keeps one for each outcome.
    SaveTrue(saveResult, table);
}

void ReloadTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("player", player);
    v.Field("reloadState", reloadState);
    v.Field("reloadAndLeverState", reloadAndLeverState);
    v.Field("bulletCount", bulletCount);
    v.Field("bulletMaxCount", bulletMaxCount);
    v.Field("needLever", needLever);
    v.Field("transitToSelf", transitToSelf);
    v.Field("overrideTransit", overrideTransit);
    v.Field("condition", condition);
    v.Field("saveResult", saveResult);
}

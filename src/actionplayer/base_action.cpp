/*
 * Reports an action's names and timing, and wraps its editor hooks. Names and lengths come from
 * the authored data, while elapsed frames and seconds are the owning state's clock minus the
 * data's start; missing data or a missing state counts as empty or zero. Each hook wrapper
 * publishes the action as the static context for the length of the call.
 */
#include "actionplayer/base_action.h"

#include "actionplayer/player.h"
#include "actionplayer/state.h"
#include "actionplayer/state_machine.h"
#include "engine/guard.h"
#include "engine/log.h"

namespace ActionPlayer {

namespace {

// Sets the action context for one hook call; it always ends as none.
struct ContextScope {
    explicit ContextScope(BaseAction* action) { BaseAction::context = action; }
    // Clears rather than restores: if one hook wrapper runs inside another, the outer hook sees no
    // context once the inner one returns.
    ~ContextScope() { BaseAction::context = nullptr; }
};

}  // namespace

std::string BaseAction::actionName() const {
    const auto* data = boundData();
    return data ? data->actionName() : std::string();
}

std::string BaseAction::actionTag() const {
    const auto* data = boundData();
    return data ? data->actionTag() : std::string();
}

std::string BaseAction::fullPathName() const {
    const auto* data = boundData();
    return data ? data->fullPathName() : std::string();
}

// Frames since the action's start: state frame 12 with start 10 gives 2, and state frame 7 gives
// -3.
int BaseAction::frame() const {
    const auto* data = boundData();
    return (state ? state->stateFrame() : 0) - (data ? data->startFrame() : 0);
}

float BaseAction::time() const {
    const auto* data = boundData();
    return (state ? state->stateTime() : 0.0f) - (data ? data->startTime() : 0.0f);
}

float BaseAction::duration() const {
    const auto* data = boundData();
    return data ? data->duration() : 0.0f;
}

float BaseAction::normalizedDuration() const {
    const auto* data = boundData();
    return data ? data->normalizedDuration() : 0.0f;
}

IVariableTable* BaseAction::userData() const {
    StateMachine* machine = stateMachine();
    return machine ? machine->userData() : nullptr;
}

bool BaseAction::ValidateConditions(const BoolSourcePtr& condition) const {
    // Starts as false so that a condition that raises inside the guard leaves that answer. The
    // pointer must not be null; the enter and update checks test that first.
    bool value = false;
    engine::GuardedCall("a condition", [&] { value = condition->GetValue(variableTable()); });
    return value;
}

void BaseAction::CallEditEnd() {
    ContextScope scope(this);
    OnEditEnd();
}

bool BaseAction::CallEdit() {
    ContextScope scope(this);
    return OnEdit();
}

void BaseAction::CallPreviewStart() {
    ContextScope scope(this);
    OnPreviewStart();
}

void BaseAction::CallPreview(float normalizedPreviewTime) {
    ContextScope scope(this);
    OnPreview(normalizedPreviewTime);
}

void BaseAction::CallPreviewEnd() {
    ContextScope scope(this);
    OnPreviewEnd();
}

void BaseAction::CallDrawGizmos() {
    ContextScope scope(this);
    OnDrawGizmos();
}

void BaseAction::CallDrawGizmosRunning() {
    ContextScope scope(this);
    OnDrawGizmosRunning();
}

void BaseAction::Push(std::unique_ptr<BaseAction> action) {
    if (!action) return;
    RecyclePoolBase* pool = action->m_home;
    if (!pool) {
        // typeid needs the object itself to report its runtime class, and must run before the move
        // below empties the pointer.
        const BaseAction& instance = *action;
        pool = RecyclePoolBase::Find(std::type_index(typeid(instance)));
    }
    if (pool) pool->Push(std::move(action));
}

}  // namespace ActionPlayer

/*
 * Runs one player's states: loading builds a State for each StateData, Init arms the machine,
 * Start enters the default state, and Update then drives passes that advance the current state and
 * carry out requested transits. Transit only records a target for the pass loop, while
 * ForceTransit switches at once. Hooks and handlers may call back into the machine, so calls that
 * can run them hold a CallScope, which postpones reloads and destruction until the outermost call
 * ends. For the same reason m_tornDown is tested again after such callbacks before more work is
 * done.
 */
#include "actionplayer/state_machine.h"

#include <cmath>

#include "actionplayer/base_action.h"
#include "actionplayer/player.h"
#include "actionplayer/state_machine_profile.h"
#include "engine/exception.h"
#include "engine/log.h"
#include "engine/random.h"

namespace ActionPlayer {

// Keeps a weak token next to the raw pointer, so MoveNext can tell that the machine has been freed
// without touching it.
StateMachine::ActionTagEnumerator::ActionTagEnumerator(StateMachine* machine, std::string tag)
    : stateMachine(machine), actionTag(std::move(tag)) {
    if (machine) m_alive = machine->aliveToken();
}

// The first call looks up the head of the tag's chain, and later calls follow next. True means a
// node was reached; Current() can still be null when that node's state or action has no instance.
// After the end it keeps returning false.
bool StateMachine::ActionTagEnumerator::MoveNext() {
    // An Init run by an earlier step may have torn the machine down.
    if (!stateMachine || m_alive.expired() || stateMachine->tornDown()) {
        m_node = nullptr;
        m_current = nullptr;
        return false;
    }
    if (!m_begun) {
        m_begun = true;
        m_node = stateMachine && stateMachine->data ? stateMachine->data->FindTag(actionTag) : nullptr;
    } else if (m_node) {
        m_node = m_node->next.get();
    }
    m_current =
        m_node ? stateMachine->GetActionInternal(m_node->stateIndex(), m_node->actionIndex()) : nullptr;
    // Fetching the action can run its Init, which may tear the machine down, so the token is
    // tested again before the machine is read.
    if (m_alive.expired() || stateMachine->tornDown()) {
        m_node = nullptr;
        m_current = nullptr;
        return false;
    }
    return m_node != nullptr;
}

void StateMachine::ActionTagEnumerator::Reset() {
    throw engine::InvalidOperationException("Specified method is not supported.");
}

StateMachine::StateMachine(Player* owner) : player(owner) {}

StateMachine::~StateMachine() = default;

std::string StateMachine::name() const {
    return data ? data->name : std::string();
}

IVariableTable* StateMachine::variableTable() const {
    return player ? player->variableTable() : nullptr;
}

bool StateMachine::assembled() const {
    return data && player;
}

bool StateMachine::debugInfo() const {
    return player && player->debugInfo;
}

LogicTransform* StateMachine::logicTransform() const {
    return player ? player->playerLogicTransform() : nullptr;
}

engine::Node* StateMachine::node() const {
    return player && player->attached() ? &player->node() : nullptr;
}

engine::Transform* StateMachine::transform() const {
    engine::Node* n = node();
    return n ? &n->transform() : nullptr;
}

StateMachine* StateMachine::context() {
    return BaseAction::context ? BaseAction::context->stateMachine() : nullptr;
}

void StateMachine::LoadData() {
    LoadData(data);
}

// A request during a running call is only stored, and a later one overwrites it, so the last
// source wins. After a teardown requests are ignored.
void StateMachine::LoadData(StateMachineData* source) {
    // The states being built already come from this data: a reload asked for by their own hooks
    // (the exit of the old state, a preload) is the one under way.
    if (m_loading && source == m_loadingData) return;
    if (m_tornDown) return;
    if (inCall()) {
        m_reloadPending = true;
        m_reloadData = source;
        m_deferred = true;
        return;
    }
    LoadNow(source);
}

// Replaces all states with new ones built from source. The machine is left uninitialized if it was
// running, so Init must be called again before Start.
void StateMachine::LoadNow(StateMachineData* source) {
    CallScope scope(*this);
    const bool wasLoading = m_loading;
    StateMachineData* const wasLoadingData = m_loadingData;
    m_loading = true;
    m_loadingData = source;
    // Puts the loading marks back on every way out, early returns included. It is declared after
    // the scope and so destroyed before it: the marks are restored by the time the scope's end can
    // start a postponed reload.
    struct Restore {
        StateMachine& m;
        bool loading;
        StateMachineData* data;
        ~Restore() {
            m.m_loading = loading;
            m.m_loadingData = data;
        }
    } restore{*this, wasLoading, wasLoadingData};

    // The old state has to exit while its State object and the old data are still in place;
    // states.clear() below frees them.
    if (m_initialized) ClearState();
    if (m_tornDown) return;
    data = source;
    // Both point into states without owning, so they are reset before the list is cleared.
    currentState = nullptr;
    nextState = nullptr;
    states.clear();
    if (!data) return;
    data->InitData();
    // Same length as stateDatas, so state i belongs to data i. A missing entry keeps its place as
    // a null state instead of shifting the ones after it.
    states.resize(data->stateDatas.size());
    for (std::size_t i = 0; i < data->stateDatas.size(); ++i) {
        StateData* stateData = data->stateDatas[i];
        if (!stateData) continue;
        states[i] = stateData->CreateInstance();
        states[i]->stateMachine = this;
        if (!editingTime) stateData->Preload(userData());
        if (m_tornDown) return;
    }
    // Waits until all states exist, since a state may name a later one: state 0 leading to state 3
    // cannot be resolved while only state 0 is built.
    ResolveTransitTargets();
}

void StateMachine::ResolveTransitTargets() {
    // Names are matched once per load: the end of a state then hands on a pointer.
    for (auto& state : states) {
        if (state) state->ResolveNextState();
    }
}

// Takes ownership and either frees the machine on return or, if one of its calls is still running,
// lets it own itself through m_self until that call ends.
void StateMachine::Dispose(std::unique_ptr<StateMachine> machine, bool clear) {
    if (!machine || machine->m_tornDown) return;
    StateMachine& m = *machine;
    {
        // Adds one to the call depth, so a depth above 1 below means that an outer call is
        // running. The inner block ends this scope before the machine can be freed; otherwise its
        // destructor would write to freed memory.
        CallScope scope(m);
        // Comes before the flag is set and the player is dropped, so the exit hooks still find
        // their player.
        if (clear) m.ClearState();
        m.m_tornDown = true;
        for (auto& state : m.states) {
            if (state) state->Halt();
        }
        m.m_reloadPending = false;
        m.player = nullptr;
        if (m.m_callDepth > 1) {
            m.m_self = std::move(machine);
            m.m_deferred = true;
        }
    }
    // `machine`, when still held here, frees it now: no call of it is running.
}

// Called by the outermost CallScope when the depth falls to 0. Teardown is handled before a
// reload, so a machine about to be freed builds no new states.
void StateMachine::RunDeferred() {
    for (;;) {
        // Cleared before the work starts, so that a request made during the reload can set it
        // again.
        m_deferred = false;
        if (m_self) {
            // Moved to a local first, so the machine is destroyed through that local and not
            // through its own member.
            std::unique_ptr<StateMachine> self = std::move(m_self);
            return;  // frees this machine; nothing of it is touched after
        }
        if (!m_reloadPending || m_tornDown) return;
        m_reloadPending = false;
        // A further reload or a teardown asked for during this one comes round the loop.
        ++m_callDepth;
        // The raised depth keeps the scope inside LoadNow from reaching 0 and calling RunDeferred
        // again from within; later requests are picked up by the loop instead.
        LoadNow(m_reloadData);
        --m_callDepth;
    }
}

// Calling it on an initialized machine exits the running state and clears the components first, so
// each Init begins from a cleared machine.
void StateMachine::Init() {
    CallScope scope(*this);
    if (m_initialized) ClearState();
    m_initialized = true;
}

void StateMachine::Start() {
    CallScope scope(*this);
    if (!m_initialized) {
        engine::Debug::LogError("State Machine Not Intialized");
        return;
    }
    // Goes through ForceTransit, so the default state is entered before Start returns and not at
    // the next Update.
    if (data && data->defaulState) ForceTransit(data->defaulState->stateName, 0);
    m_stateMachineTime = 0;
}

void StateMachine::ClearState() {
    CallScope scope(*this);
    if (debugInfo()) engine::Debug::Log(name() + ": Clear State");
    nextState = nullptr;
    if (currentState) currentState->Exit();
    currentState = nullptr;
    m_deltaTime = 0;
    m_initialized = false;
    // With this reset, the next ForceTransit raises onStateMachineStart again.
    m_started = false;
    std::unique_ptr<std::vector<IPlayerComponent*>> components;
    {
        std::lock_guard<std::mutex> lock(m_componentsLock);
        // The list is taken out under the lock and cleared outside it. The mutex is not recursive,
        // so a component that unregisters itself from Clear would otherwise deadlock. Components
        // registered from now on go into a new list.
        components = std::move(m_playerComponents);
    }
    if (components) {
        for (IPlayerComponent* component : *components) component->Clear();
    }
}

void StateMachine::UnloadData() {
    if (editingTime || !data) return;
    CallScope scope(*this);
    // The machine is no variable table: the actions are handed none.
    for (auto& stateData : data->stateDatas) {
        if (m_tornDown) return;
        if (stateData) stateData->Unload(nullptr);
    }
}

void StateMachine::Update(float delta) {
    CallScope scope(*this);
    StateMachineProfile::Begin("StateMachine.UpdateFrame");
    UpdateFrame(delta);
    StateMachineProfile::End();
    // Adds the raw delta, untouched by pause or playSpeed: with delta 0.02 and playSpeed 2 the
    // states get a step of 0.04, but this clock gains 0.02. The scope above keeps the machine
    // alive for this write even after a teardown in UpdateFrame.
    m_stateMachineTime += delta;
}

void StateMachine::UpdateFrame(float delta) {
    // Read once, so a Pause or Resume from a hook changes the step from the next Update on.
    const bool paused = m_paused;
    if (m_tornDown) return;
    if (!currentState) {
        if (!nextState) return;
        currentState = nextState;
        if (!m_started) {
            m_started = play = true;
            onStateMachineStart.Raise(currentState);
            if (m_tornDown) return;
        }
        // Cleared before Enter, so that a transit requested by the entered state is kept for the
        // loop below.
        nextState = nullptr;
        if (currentState) currentState->Enter(0);
        if (!currentState || m_tornDown) return;
    }
    // A paused machine still runs a pass with step 0, so pending transits and stops are carried
    // out.
    m_deltaTime = (paused ? 0.0f : delta) * playSpeed;
    // Time never runs on an undefined step: it would poison every later state time.
    if (!std::isfinite(m_deltaTime)) m_deltaTime = 0.0f;
    int counter = 0;
    // Each pass updates the current state and then settles stops and transits. A nonzero return
    // from Update becomes the next step: if a step of 0.05 returns 0.02, another pass runs with
    // 0.02 in the same frame.
    for (;;) {
        const float leftover = currentState->Update();
        // A torn-down machine is freed when this call returns: nothing more runs on it.
        if (m_tornDown) return;
        // Bounds the work of one frame. With one transit in each pass the counter grows by 2, so
        // it reaches 1000 after 500 passes and the check fires after the Update of the 501st.
        if (counter >= ITERATOR_MAX_COUNT) {
            DeadLoop();
            return;
        }
        ++counter;
        // Repeats because Enter may itself request a transit or a stop, which is then settled
        // before time advances further.
        while (!play || nextState) {
            if (counter >= ITERATOR_MAX_COUNT) {
                DeadLoop();
                return;
            }
            if (nextState) onTransit.Raise(currentState, nextState);
            if (m_tornDown) return;
            if (currentState) currentState->Exit();
            if (m_tornDown) return;
            // Stopped with nowhere to go: the state has exited, the machine is left without a
            // current state, and the null sent to onStateMachineStop says so.
            if (!nextState) {
                currentState = nullptr;
                StopWith(nullptr, counter);
                break;
            }
            // A transit to the running state restarts it through Exit and Enter, without raising
            // onStateComplete or using up its one-shot handlers.
            if (nextState == currentState) {
                nextState = nullptr;
            } else if (!onStateComplete.empty()) {
                State* last = currentState;
                onStateComplete.Raise(last, nextState);
                if (m_tornDown) return;
                onStateComplete.Clear();
                // Reads nextState after the handlers ran, so a handler may redirect the transit;
                // setting it to null ends in a stop.
                currentState = nextState;
                nextState = nullptr;
                if (!currentState) {
                    StopWith(nullptr, counter);
                    break;
                }
            } else {
                currentState = nextState;
                nextState = nullptr;
            }
            if (!play) {
                StopWith(currentState, counter);
                break;
            }
            ++counter;
            currentState->Enter(0);
            if (m_tornDown) return;
        }
        if (m_tornDown) return;
        if (leftover == 0.0f || !currentState) return;
        m_deltaTime = leftover;
    }
}

void StateMachine::StopWith(State* state, int& counter) {
    play = false;
    ++counter;
    onStateMachineStop.Raise(state);
}

// Only drops play. The exit of the state and the stop event follow in the loop of the next Update,
// unless a new transit sets play again first.
void StateMachine::DeadLoop() {
    engine::Debug::LogError("Potential Dead Loop @" +
                            (currentState ? currentState->ToString() : std::string()) + " - " + name());
    play = false;
}

// Records the target and wakes a stopped machine; the switch happens in UpdateFrame. Before that a
// later request replaces this one.
void StateMachine::RequestTransit(State* target) {
    play = true;
    m_started = true;
    nextState = target;
}

bool StateMachine::Transit(State* next) {
    if (!next) return false;
    RequestTransit(next);
    return true;
}

// Returns true only when a target was recorded. The stop name calls Stop and then goes through the
// same lookup, so it gives false unless the data has a state of that name.
bool StateMachine::Transit(std::string_view stateName) {
    CallScope scope(*this);
    if (stateName == STOP_STATE) Stop();
    if (stateName.empty() || !data || m_tornDown) return false;
    auto it = data->stateNameIndex.find(stateName);
    if (it == data->stateNameIndex.end()) return false;
    State* target = GetState(it->second);
    if (!target) return false;
    RequestTransit(target);
    return true;
}

void StateMachine::ForceTransit(std::string_view stateName, float startTime) {
    CallScope scope(*this);
    const bool stop = stateName == STOP_STATE;
    if (stop) Stop();
    if (m_tornDown) return;
    State* target = nullptr;
    if (!stateName.empty() && data) {
        auto it = data->stateNameIndex.find(stateName);
        if (it != data->stateNameIndex.end()) target = GetState(it->second);
    }
    if (!target) {
        // The stop name usually matches no state, so only other unknown names are logged.
        if (!stop) engine::Debug::LogError("state " + std::string(stateName) + " not exist - " + name());
        return;
    }
    ForceTransit(target, startTime);
}

// Switches at once: announce the transit, complete and exit the old state, then enter the new one
// at startTime. The scope makes a reload asked for by a handler wait, so next stays valid to the
// end.
void StateMachine::ForceTransit(State* next, float startTime) {
    if (!next) {
        engine::Debug::LogError("Force Transit to None State - " + name());
        return;
    }
    CallScope scope(*this);
    if (m_tornDown) return;
    nextState = next;
    if (!onTransit.empty()) onTransit.Raise(currentState, next);
    if (m_tornDown) return;
    if (nextState && nextState != currentState) {
        if (!onStateComplete.empty()) onStateComplete.Raise(currentState, nextState);
        if (m_tornDown) return;
        onStateComplete.Clear();
    }
    if (currentState) currentState->Exit();
    if (m_tornDown) return;
    currentState = next;
    if (!m_started) {
        m_started = play = true;
        onStateMachineStart.Raise(next);
        if (m_tornDown) return;
    }
    // Discards requests made by the handlers and the exit above; those made by Enter below are
    // kept for the next Update.
    nextState = nullptr;
    // A NaN or infinite start time becomes 0, so it cannot spread into the state's time.
    if (currentState) currentState->Enter(std::isfinite(startTime) ? startTime : 0.0f);
}

// Raises onStateComplete at once with no next state, but does not exit the current one: the pass
// loop does that when it sees play is false.
void StateMachine::Stop() {
    CallScope scope(*this);
    play = false;
    SendOnStateComplete(currentState, nullptr);
}

void StateMachine::Pause() {
    CallScope scope(*this);
    m_paused = true;
    onPause.Raise(true);
}

void StateMachine::Resume() {
    CallScope scope(*this);
    m_paused = false;
    onPause.Raise(false);
}

void StateMachine::SendOnStateComplete(State* last, State* next) {
    CallScope scope(*this);
    onStateComplete.Raise(last, next);
    onStateComplete.Clear();
}

State* StateMachine::GetState(std::string_view stateName) const {
    if (stateName.empty() || !data) return nullptr;
    auto it = data->stateNameIndex.find(stateName);
    return it == data->stateNameIndex.end() ? nullptr : GetState(it->second);
}

// Null for an index out of range and also for a place whose state data was missing at load.
State* StateMachine::GetState(int index) const {
    if (index < 0 || index >= static_cast<int>(states.size())) return nullptr;
    return states[static_cast<std::size_t>(index)].get();
}

State* StateMachine::GetDefaultState() const {
    if (!data || !data->defaulState) return nullptr;
    return GetState(data->defaulState->stateName);
}

BaseAction* StateMachine::GetActionInternal(int stateIndex, int actionIndex) {
    // The state holds a call scope while a new instance runs its Init.
    State* state = GetState(stateIndex);
    return state ? state->GetActionInternal(actionIndex) : nullptr;
}

// Looks only at the head of the tag's chain, the most recently registered action. If that one has
// no instance the result is null, even when others share the tag.
BaseAction* StateMachine::GetAction(std::string_view actionTag) {
    const auto* node = data ? data->FindTag(actionTag) : nullptr;
    return node ? GetActionInternal(node->stateIndex(), node->actionIndex()) : nullptr;
}

std::vector<BaseAction*> StateMachine::GetActions(std::string_view actionTag) {
    std::vector<BaseAction*> result;
    GetActions(actionTag, result);
    return result;
}

// Appends without clearing result, and may append nulls for actions without an instance. A
// teardown during the walk leaves the list partly filled.
void StateMachine::GetActions(std::string_view actionTag, std::vector<BaseAction*>& result) {
    CallScope scope(*this);
    for (const auto* node = data ? data->FindTag(actionTag) : nullptr; node; node = node->next.get()) {
        result.push_back(GetActionInternal(node->stateIndex(), node->actionIndex()));
        if (m_tornDown) return;
    }
}

BaseAction* StateMachine::GetAction(int stateIndex, int actionIndex) {
    State* state = GetState(stateIndex);
    return state ? state->GetAction(actionIndex) : nullptr;
}

BaseAction* StateMachine::GetAction(const BaseActionData* actionData) {
    if (!actionData || !actionData->stateData()) {
        engine::Debug::LogError("Action Data No Valid - " + name());
        return nullptr;
    }
    // The indices used below mean something only within their own machine data: state 2, action 0
    // of another machine would silently pick an unrelated action here.
    if (actionData->stateData()->stateMachineData != data) {
        engine::Debug::LogError("Action Data " + actionData->fullPathName() +
                                " Doesn't Belong To State Machine " + name());
        return nullptr;
    }
    return GetAction(actionData->stateData()->index, actionData->index);
}

void StateMachine::RegisterComponent(IPlayerComponent* component) {
    if (!component || component->added()) return;
    CallScope scope(*this);
    // Runs before the lock is taken, so a component may register or unregister others from Init
    // without deadlocking. If Init tears the machine down, the component is not listed.
    component->Init(player);
    if (m_tornDown) return;
    std::lock_guard<std::mutex> lock(m_componentsLock);
    if (!m_playerComponents) m_playerComponents = std::make_unique<std::vector<IPlayerComponent*>>();
    m_playerComponents->push_back(component);
}

void StateMachine::UnregisterComponent(IPlayerComponent* component) {
    std::lock_guard<std::mutex> lock(m_componentsLock);
    if (!m_playerComponents) return;
    std::erase(*m_playerComponents, component);
}

int StateMachine::nextRandomSeed() {
    // In an authoring preview the seed stays as set, so repeated runs get the same one.
    if (editingTime) return randomSeed;
    randomSeed = generateRandomSeed();
    return randomSeed;
}

int StateMachine::generateRandomSeed() {
    // Presentation seeds only: never the logic random generator.
    return static_cast<int>(engine::Random::NextUInt());
}

}  // namespace ActionPlayer

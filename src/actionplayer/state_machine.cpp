#include "actionplayer/state_machine.h"

#include <cmath>

#include "actionplayer/base_action.h"
#include "actionplayer/player.h"
#include "actionplayer/state_machine_profile.h"
#include "engine/exception.h"
#include "engine/log.h"
#include "engine/random.h"

namespace ActionPlayer {

StateMachine::ActionTagEnumerator::ActionTagEnumerator(StateMachine* machine, std::string tag)
    : stateMachine(machine), actionTag(std::move(tag)) {}

bool StateMachine::ActionTagEnumerator::MoveNext() {
    if (!m_begun) {
        m_begun = true;
        m_node = stateMachine && stateMachine->data ? stateMachine->data->FindTag(actionTag) : nullptr;
    } else if (m_node) {
        m_node = m_node->next.get();
    }
    m_current =
        m_node ? stateMachine->GetActionInternal(m_node->stateIndex(), m_node->actionIndex()) : nullptr;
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
    if (m_initialized) ClearState();
    currentState = nullptr;
    nextState = nullptr;
    states.clear();
    if (!data) return;
    data->InitData();
    states.resize(data->stateDatas.size());
    for (std::size_t i = 0; i < data->stateDatas.size(); ++i) {
        StateData* stateData = data->stateDatas[i];
        if (!stateData) continue;
        states[i] = stateData->CreateInstance();
        states[i]->stateMachine = this;
        if (!editingTime) stateData->Preload(userData());
    }
}

void StateMachine::Init() {
    if (m_initialized) ClearState();
    m_initialized = true;
}

void StateMachine::Start() {
    if (!m_initialized) {
        engine::Debug::LogError("State Machine Not Intialized");
        return;
    }
    if (data && data->defaulState) ForceTransit(data->defaulState->stateName, 0);
    m_stateMachineTime = 0;
}

void StateMachine::ClearState() {
    if (debugInfo()) engine::Debug::Log(name() + ": Clear State");
    nextState = nullptr;
    if (currentState) currentState->Exit();
    currentState = nullptr;
    m_deltaTime = 0;
    m_initialized = false;
    m_started = false;
    std::unique_ptr<std::vector<IPlayerComponent*>> components;
    {
        std::lock_guard<std::mutex> lock(m_componentsLock);
        components = std::move(m_playerComponents);
    }
    if (components) {
        for (IPlayerComponent* component : *components) component->Clear();
    }
}

void StateMachine::UnloadData() {
    if (editingTime || !data) return;
    // The machine is no variable table: the actions are handed none.
    for (auto& stateData : data->stateDatas) {
        if (stateData) stateData->Unload(nullptr);
    }
}

void StateMachine::Update(float delta) {
    StateMachineProfile::Begin("StateMachine.UpdateFrame");
    UpdateFrame(delta);
    StateMachineProfile::End();
    m_stateMachineTime += delta;
}

void StateMachine::UpdateFrame(float delta) {
    const bool paused = m_paused;
    if (!currentState) {
        if (!nextState) return;
        currentState = nextState;
        if (!m_started) {
            m_started = play = true;
            onStateMachineStart.Raise(currentState);
        }
        nextState = nullptr;
        if (currentState) currentState->Enter(0);
        if (!currentState) return;
    }
    m_deltaTime = (paused ? 0.0f : delta) * playSpeed;
    // Time never runs on an undefined step: it would poison every later state time.
    if (!std::isfinite(m_deltaTime)) m_deltaTime = 0.0f;
    int counter = 0;
    for (;;) {
        const float leftover = currentState->Update();
        if (counter >= ITERATOR_MAX_COUNT) {
            DeadLoop();
            return;
        }
        ++counter;
        while (!play || nextState) {
            if (counter >= ITERATOR_MAX_COUNT) {
                DeadLoop();
                return;
            }
            if (nextState) onTransit.Raise(currentState, nextState);
            if (currentState) currentState->Exit();
            if (!nextState) {
                currentState = nullptr;
                StopWith(nullptr, counter);
                break;
            }
            if (nextState == currentState) {
                nextState = nullptr;
            } else if (!onStateComplete.empty()) {
                State* last = currentState;
                onStateComplete.Raise(last, nextState);
                onStateComplete.Clear();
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
        }
        if (leftover == 0.0f || !currentState) return;
        m_deltaTime = leftover;
    }
}

void StateMachine::StopWith(State* state, int& counter) {
    play = false;
    ++counter;
    onStateMachineStop.Raise(state);
}

void StateMachine::DeadLoop() {
    engine::Debug::LogError("Potential Dead Loop @" +
                            (currentState ? currentState->ToString() : std::string()) + " - " + name());
    play = false;
}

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

bool StateMachine::Transit(std::string_view stateName) {
    if (stateName == STOP_STATE) Stop();
    if (stateName.empty() || !data) return false;
    auto it = data->stateNameIndex.find(stateName);
    if (it == data->stateNameIndex.end()) return false;
    State* target = GetState(it->second);
    if (!target) return false;
    RequestTransit(target);
    return true;
}

void StateMachine::ForceTransit(std::string_view stateName, float startTime) {
    const bool stop = stateName == STOP_STATE;
    if (stop) Stop();
    State* target = nullptr;
    if (!stateName.empty() && data) {
        auto it = data->stateNameIndex.find(stateName);
        if (it != data->stateNameIndex.end()) target = GetState(it->second);
    }
    if (!target) {
        if (!stop) engine::Debug::LogError("state " + std::string(stateName) + " not exist - " + name());
        return;
    }
    ForceTransit(target, startTime);
}

void StateMachine::ForceTransit(State* next, float startTime) {
    if (!next) {
        engine::Debug::LogError("Force Transit to None State - " + name());
        return;
    }
    nextState = next;
    if (!onTransit.empty()) onTransit.Raise(currentState, next);
    if (nextState && nextState != currentState) {
        if (!onStateComplete.empty()) onStateComplete.Raise(currentState, nextState);
        onStateComplete.Clear();
    }
    if (currentState) currentState->Exit();
    currentState = next;
    if (!m_started) {
        m_started = play = true;
        onStateMachineStart.Raise(next);
    }
    nextState = nullptr;
    if (currentState) currentState->Enter(std::isfinite(startTime) ? startTime : 0.0f);
}

void StateMachine::Stop() {
    play = false;
    SendOnStateComplete(currentState, nullptr);
}

void StateMachine::Pause() {
    m_paused = true;
    onPause.Raise(true);
}

void StateMachine::Resume() {
    m_paused = false;
    onPause.Raise(false);
}

void StateMachine::SendOnStateComplete(State* last, State* next) {
    onStateComplete.Raise(last, next);
    onStateComplete.Clear();
}

State* StateMachine::GetState(std::string_view stateName) const {
    if (stateName.empty() || !data) return nullptr;
    auto it = data->stateNameIndex.find(stateName);
    return it == data->stateNameIndex.end() ? nullptr : GetState(it->second);
}

State* StateMachine::GetState(int index) const {
    if (index < 0 || index >= static_cast<int>(states.size())) return nullptr;
    return states[static_cast<std::size_t>(index)].get();
}

State* StateMachine::GetDefaultState() const {
    if (!data || !data->defaulState) return nullptr;
    return GetState(data->defaulState->stateName);
}

BaseAction* StateMachine::GetActionInternal(int stateIndex, int actionIndex) {
    State* state = GetState(stateIndex);
    return state ? state->GetActionInternal(actionIndex) : nullptr;
}

BaseAction* StateMachine::GetAction(std::string_view actionTag) {
    const auto* node = data ? data->FindTag(actionTag) : nullptr;
    return node ? GetActionInternal(node->stateIndex(), node->actionIndex()) : nullptr;
}

std::vector<BaseAction*> StateMachine::GetActions(std::string_view actionTag) {
    std::vector<BaseAction*> result;
    GetActions(actionTag, result);
    return result;
}

void StateMachine::GetActions(std::string_view actionTag, std::vector<BaseAction*>& result) {
    for (const auto* node = data ? data->FindTag(actionTag) : nullptr; node; node = node->next.get()) {
        result.push_back(GetActionInternal(node->stateIndex(), node->actionIndex()));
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
    if (actionData->stateData()->stateMachineData != data) {
        engine::Debug::LogError("Action Data " + actionData->fullPathName() +
                                " Doesn't Belong To State Machine " + name());
        return nullptr;
    }
    return GetAction(actionData->stateData()->index, actionData->index);
}

void StateMachine::RegisterComponent(IPlayerComponent* component) {
    if (!component || component->added()) return;
    component->Init(player);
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
    if (editingTime) return randomSeed;
    randomSeed = generateRandomSeed();
    return randomSeed;
}

int StateMachine::generateRandomSeed() {
    // Presentation seeds only: never the logic random generator.
    return static_cast<int>(engine::Random::NextUInt());
}

}  // namespace ActionPlayer

#include "actionplayer/state.h"

#include <cmath>
#include <limits>

#include "actionplayer/base_action.h"
#include "actionplayer/state_machine.h"
#include "core/int_arith.h"
#include "engine/exception.h"
#include "engine/guard.h"
#include "engine/log.h"
#include "variables/value_sources.h"

namespace ActionPlayer {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct StateContext {
    explicit StateContext(State* state) { State::context = state; }
    ~StateContext() { State::context = nullptr; }
};

// The guard's reports are out of line: the hook calls, one for nearly every keyframe, then keep
// no registers for them.
[[gnu::noinline, gnu::cold]] void ReportActionError(const BaseAction* action, const std::exception& e) {
    engine::Debug::LogError("Error On Action " + action->fullPathName() + "\n" + engine::ExceptionText(e));
}

[[gnu::noinline, gnu::cold]] void ReportUnknownActionError() {
    engine::Debug::LogError("Unknown exception in an action");
}

// A constant of exactly the `Float.Const` class: its value needs no table and reading it cannot
// fail, so a speed read from it skips the table lookup and the guard (the value is read on every
// call, as the source's own read does).
using FloatConst = Struct<float>::Const;
[[gnu::always_inline]] inline const FloatConst* AsFloatConst(const FloatSource& source) {
    return typeid(source) == typeid(FloatConst) ? static_cast<const FloatConst*>(&source) : nullptr;
}

// The rule for any evaluated speed: an infinite speed plays its segment in no time (a range
// tweaked to a duration of 0); any other speed that is not a finite number would poison every
// later time: it stands still.
float FiniteOrInfiniteSpeed(float speed) {
    if (speed == kInfinity) return speed;
    return std::isfinite(speed) ? speed : 0.0f;
}

// Any other source: evaluated against the machine's table; a failure is logged and counts as 1.
[[gnu::noinline]] float EvaluateSpeedGuarded(const State& state, const FloatSource& source) {
    float speed = 1.0f;
    const bool evaluated = engine::GuardedCall(
        "a speed source", [&] { speed = source.GetValue(state.variableTable()); },
        [&](const std::exception& e) {
            engine::Debug::LogError("Error On Speed " + state.fullPathName() + "\n" +
                                    engine::ExceptionText(e));
        });
    return evaluated ? FiniteOrInfiniteSpeed(speed) : 1.0f;
}

template <class Call>
void Guarded(BaseAction* action, Call call) {
    if (!action) return;
    engine::GuardedCall([&] { call(action); },
                        [action](const std::exception& e) { ReportActionError(action, e); },
                        [] { ReportUnknownActionError(); });
}

}  // namespace

State::ActionTagEnumerator::ActionTagEnumerator(State* s, std::string tag)
    : state(s), actionTag(std::move(tag)) {
    if (s) m_alive = s->aliveToken();
}

bool State::ActionTagEnumerator::MoveNext() {
    using Node = StateMachineData::ActionIndex;
    // An Init run by an earlier step may have reloaded or torn down the machine.
    if (!state || m_alive.expired() || state->Halted()) {
        m_node = nullptr;
        m_current = nullptr;
        return false;
    }
    const Node* node = static_cast<const Node*>(m_node);
    if (!m_begun) {
        m_begun = true;
        const StateMachineData* machine = state && state->data ? state->data->stateMachineData : nullptr;
        node = machine ? machine->FindTag(actionTag) : nullptr;
    } else if (node) {
        node = node->next.get();
    }
    while (node && node->stateIndex() != state->index()) node = node->next.get();
    m_node = node;
    m_current = node ? state->GetActionInternal(node->actionIndex()) : nullptr;
    if (m_alive.expired() || state->Halted()) {
        m_node = nullptr;
        m_current = nullptr;
        return false;
    }
    return node != nullptr;
}

void State::ActionTagEnumerator::Reset() {
    throw engine::InvalidOperationException("Specified method is not supported.");
}

State::State(StateData* stateData) : data(stateData) {
    actions.resize(stateData ? stateData->actionDatas.size() : 0);
    m_spare.resize(actions.size());
}

State::~State() = default;

IVariableTable* State::variableTable() const {
    return stateMachine ? stateMachine->variableTable() : nullptr;
}

float State::stateNormalizedTime() const {
    const float d = stateDuration();
    return d == 0.0f ? 0.0f : m_stateTime / d;
}

bool State::interrupted() const {
    return stateMachine && (!stateMachine->play || stateMachine->nextState);
}

// Inline in its callers: the speed is read on every frame, nearly always from a constant.
[[gnu::always_inline]] inline float State::EvaluateSpeed(const FloatSourcePtr& source) const {
    if (!source) return 1.0f;
    if (const FloatConst* constant = AsFloatConst(*source))
        return FiniteOrInfiniteSpeed(constant->GetValue(nullptr));
    return EvaluateSpeedGuarded(*this, *source);
}

void State::BuildSpeedCurve() {
    const auto& tweaks = data->speedTweaks;
    m_instantTail = false;
    m_instantFrom = 0.0f;
    if (tweaks.size() <= 1) {
        m_hasCurve = false;
        m_constSpeed = tweaks.empty() ? 1.0f : TailSpeed(EvaluateSpeed(tweaks.front().playSpeedScale));
        m_instantTail = m_constSpeed == kInfinity;
        return;
    }
    m_hasCurve = true;
    m_speedCurve.resize(tweaks.size());
    const float interval = data->frameInterval();
    int previousFrame = 0;
    float previousSpeed = 1.0f;
    float machineTime = 0.0f;
    float stateTime = 0.0f;
    for (std::size_t i = 0; i < tweaks.size(); ++i) {
        const float length = interval * static_cast<float>(tweaks[i].startFrame - previousFrame);
        machineTime += length / previousSpeed;
        stateTime += length;
        float speed = EvaluateSpeed(tweaks[i].playSpeedScale);
        if (i + 1 == tweaks.size()) speed = TailSpeed(speed);
        m_speedCurve[i] = {machineTime, stateTime, speed};
        previousFrame = tweaks[i].startFrame;
        previousSpeed = speed;
    }
    const SpeedKeyFrame& last = m_speedCurve.back();
    m_instantTail = last.speed == kInfinity;
    m_instantFrom = last.rawTime;
}

float State::TailSpeed(float speed) const {
    // The last segment of an endless state has no end to reach: at infinite speed it stands still.
    return speed == kInfinity && endless() ? 0.0f : speed;
}

// Inline in the per-frame update: most states play at one speed.
[[gnu::always_inline]] inline float State::MapTimeInline(float u) const {
    if (!m_hasCurve) {
        if (m_instantTail) return kInfinity;
        return m_constSpeed * u;
    }
    return MapCurveTime(u);
}

float State::MapTime(float u) const {
    return MapTimeInline(u);
}

float State::MapCurveTime(float u) const {
    std::size_t k = 0;
    for (std::size_t i = 1; i < m_speedCurve.size() && m_speedCurve[i].rawTime <= u; ++i) k = i;
    const SpeedKeyFrame& key = m_speedCurve[k];
    // A segment of infinite speed passes in no machine time: the key after it starts at the same
    // machine time and is the one found, except for the last segment, whose end is the state's.
    if (key.speed == kInfinity) return u >= key.rawTime ? kInfinity : key.time;
    const float t = key.time + (u - key.rawTime) * key.speed;
    // Past a segment of speed 0 the next key lies at infinite machine time and is never reached.
    return std::isfinite(t) ? t : key.time;
}

float State::SpeedScale() const {
    const auto& tweaks = data->speedTweaks;
    if (tweaks.empty()) return 1.0f;
    std::size_t k = 0;
    for (std::size_t i = 1; i < tweaks.size() && tweaks[i].startFrame <= m_stateFrame; ++i) k = i;
    const float speed = EvaluateSpeed(tweaks[k].playSpeedScale);
    return speed == kInfinity && k + 1 == tweaks.size() ? TailSpeed(speed) : speed;
}

float State::GetStatePlaySpeed() const {
    return (stateMachine ? stateMachine->playSpeed : 1.0f) * SpeedScale();
}

void State::Enter(float startTime) {
    StateContext scope(this);
    m_lasePauseState = stateMachine && stateMachine->paused();
    const float interval = data->frameInterval();
    m_runtimeStateDuration = data->duration();
    m_runtimeFrameCount = data->frameCount;
    if (data->overrideDuration) {
        engine::GuardedCall(
            "a duration source",
            [&] {
                float duration = data->overrideDuration->GetValue(variableTable());
                // A negative or undefined length would hand the next state more time than passed.
                if (!(duration >= 0.0f)) duration = 0.0f;
                if (std::isinf(duration)) duration = 3.0e38f;
                m_runtimeStateDuration = duration;
                m_runtimeFrameCount = intarith::FloatToInt(duration / interval);
            },
            [&](const std::exception& e) {
                engine::Debug::LogError("Error On Duration " + fullPathName() + "\n" +
                                        engine::ExceptionText(e));
            });
    }
    BuildSpeedCurve();
    m_stateUnscaledTime = startTime;
    m_iterator = 0;
    m_stateFrame = -1;
    m_stateDeltaTime = startTime;
    const auto& informed = data->stateEnterExitInformList;
    for (std::size_t i = 0; i < informed.size(); ++i) {
        StateEnterAction(GetActionInternal(informed[i]));
        if (Halted()) return;
    }
    WalkFrames(intarith::FloatToInt(startTime / interval), startTime);
}

float State::Update() {
    StateContext scope(this);
    ++m_iterator;
    const float delta = stateMachine ? stateMachine->deltaTime() : 0.0f;
    m_stateUnscaledTime += delta;
    const float t = MapTimeInline(m_stateUnscaledTime);
    const bool ended = !endless() && t >= m_runtimeStateDuration && !StateMachine::editingTime;
    const float speed = SpeedScale();
    int targetFrame;
    float leftover = 0.0f;
    float stateTime;
    if (ended) {
        targetFrame = m_runtimeFrameCount;
        if (t == kInfinity) {
            // The rest of the state took no time: everything since its last segment began is over.
            leftover = m_stateUnscaledTime - m_instantFrom;
            if (!std::isfinite(leftover) || leftover < 0.0f) leftover = 0.0f;
        } else if (speed > 0.0f) {
            // Speed 0 (or a negative one) leaves nothing over; the pass loop then stops here.
            leftover = (t - m_runtimeStateDuration) / speed;
            if (!std::isfinite(leftover) || leftover < 0.0f) leftover = 0.0f;
        }
        stateTime = m_runtimeStateDuration;
    } else {
        // Only an authoring preview, where states never end by time, reaches an infinite time.
        stateTime = std::isfinite(t) ? t : m_runtimeStateDuration;
        targetFrame = intarith::FloatToInt(stateTime / data->frameInterval());
    }
    const bool paused = stateMachine && stateMachine->paused();
    if (!onPlaySpeedChange.empty()) {
        engine::GuardedCall(
            "a play-speed listener",
            [&] {
                if (paused != m_lasePauseState) {
                    onPlaySpeedChange.Raise(m_stateUnscaledTime, stateTime, paused ? 0.0f : speed);
                } else if (m_statePlaySpeed != speed) {
                    onPlaySpeedChange.Raise(m_stateUnscaledTime, stateTime, speed);
                }
            },
            [&](const std::exception& e) {
                engine::Debug::LogError(engine::ExceptionText(e) + " - " + fullPathName());
            });
        if (Halted()) return 0.0f;
    }
    m_lasePauseState = paused;
    m_statePlaySpeed = speed;
    m_stateDeltaTime = stateTime - m_stateTime;
    WalkFrames(targetFrame, stateTime);
    if (Halted()) return 0.0f;
    if (ended) ApplyNextStateRule();
    return leftover;
}

void State::WalkFrames(int n, float s) {
    const float interval = 1.0f / static_cast<float>(data->frameRate);
    for (int k = m_stateFrame + 1; k < n; ++k) {
        m_stateFrame = k;
        m_stateTime = static_cast<float>(k) * interval;
        WalkCollection(data->keyframeCollection, data->keyframeCollectionIndex, k);
        if (Halted()) return;
    }
    m_stateFrame = n;
    m_stateTime = s;
    WalkCollection(data->keyframeCollection, data->keyframeCollectionIndex, n);
}

// Inline in the walk below, its one caller: the call would cost as much as the checks.
[[gnu::always_inline]] inline void State::RunKeyframe(const ActionKeyframe& keyframe) {
    // Copied: a hook may free the data that holds the keyframe (it then halts the walk).
    const int index = keyframe.index;
    const ActionKeyframeType type = keyframe.type;
    BaseAction* action = GetActionInternal(index);
    if (!action || !action->enabled()) return;
    switch (type) {
        case ActionKeyframeType::Instant:
        case ActionKeyframeType::Enter:
            if (action->validateEnterConditions() && !action->running) {
                action->running = true;
                EnterAction(action);
            }
            break;
        case ActionKeyframeType::Update:
            if (action->running && action->validateUpdateConditions() && action->iteration != m_iterator) {
                UpdateAction(action);
                // Unless the hook released it (its state exited meanwhile).
                if (actions[static_cast<std::size_t>(index)].get() == action) action->iteration = m_iterator;
            }
            break;
        case ActionKeyframeType::Exit:
            if (action->running) {
                action->running = false;
                ExitAction(action);
            }
            break;
    }
}

void State::WalkCollection(const std::vector<std::vector<ActionKeyframe>>& collection,
                           const std::vector<int>& index, int frame) {
    // The authored count bounds the table: later frames repeat the last one; a state of 0 frames
    // (or tables that do not match it) walks nothing.
    const int last = std::min(data->frameCount, static_cast<int>(index.size())) - 1;
    if (last < 0) return;
    const int k = frame < 0 ? 0 : (frame > last ? last : frame);
    const int slot = index[static_cast<std::size_t>(k)];
    if (slot < 0 || slot >= static_cast<int>(collection.size())) return;
    const auto& keyframes = collection[static_cast<std::size_t>(slot)];
    // A halted walk reads no further keyframe: the data holding them may be gone.
    for (const ActionKeyframe *k = keyframes.data(), *end = k + keyframes.size(); k != end; ++k) {
        RunKeyframe(*k);
        if (Halted()) return;
    }
}

State* State::GetNextState() const {
    if (m_nextResolved) return m_resolvedNext;
    return LookUpNextState();
}

void State::ResolveNextState() {
    m_resolvedNext = LookUpNextState();
    m_nextResolved = stateMachine != nullptr;
}

State* State::LookUpNextState() const {
    if (!stateMachine) return nullptr;
    switch (data->nextType) {
        case NextType::LoopForever:
            return const_cast<State*>(this);
        case NextType::Endless:
        case NextType::Stop:
            return nullptr;
        case NextType::ToState: {
            const StateData* next = data->nextStateData.get();
            if (!next) return nullptr;
            State* target = stateMachine->GetState(next->stateName);
            return target ? target : stateMachine->GetDefaultState();
        }
        default:
            return stateMachine->GetDefaultState();
    }
}

void State::ApplyNextStateRule() {
    if (!stateMachine) return;
    State* next = GetNextState();
    if (!next) {
        stateMachine->play = false;
        stateMachine->SendOnStateComplete(stateMachine->currentState, nullptr);
        return;
    }
    if (stateMachine->nextState) return;
    stateMachine->Transit(next);
}

void State::Exit() {
    StateContext scope(this);
    WalkCollection(data->exitCollection, data->exitCollectionIndex, m_stateFrame);
    if (Halted()) return;
    const auto& informed = data->stateEnterExitInformList;
    for (std::size_t i = 0; i < informed.size(); ++i) {
        StateExitAction(GetActionInternal(informed[i]));
        if (Halted()) return;
    }
    for (std::size_t i = 0; i < actions.size(); ++i) {
        auto& slot = actions[i];
        if (!slot) continue;
        if (slot->keepInstance) {
            slot->running = false;
        } else if (slot->slotReusable()) {
            // Kept for the slot's next fill, which initialises it as it would a pooled one.
            m_spare[i] = std::move(slot);
        } else {
            BaseAction::Push(std::move(slot));
            slot.reset();
        }
    }
}

BaseAction* State::GetAction(int index) {
    if (index < 0 || index >= static_cast<int>(actions.size())) return nullptr;
    return GetActionInternal(index);
}

BaseAction* State::GetAction(std::string_view actionTag) {
    const StateMachineData* machine = data->stateMachineData;
    if (!machine) return nullptr;
    for (const auto* node = machine->FindTag(actionTag); node; node = node->next.get()) {
        if (node->stateIndex() == index()) return GetActionInternal(node->actionIndex());
    }
    return nullptr;
}

void State::GetActions(std::string_view actionTag, std::vector<BaseAction*>& result) {
    const StateMachineData* machine = data->stateMachineData;
    if (!machine) return;
    for (const auto* node = machine->FindTag(actionTag); node; node = node->next.get()) {
        if (node->stateIndex() == index()) result.push_back(GetActionInternal(node->actionIndex()));
    }
}

BaseAction* State::GetActionInternal(int index) {
    if (index < 0 || index >= static_cast<int>(actions.size())) return nullptr;
    BaseAction* action = actions[static_cast<std::size_t>(index)].get();
    return action ? action : CreateAction(index);
}

// Kept out of line: the lookup above is on every keyframe, the creation rarely.
[[gnu::noinline]] BaseAction* State::CreateAction(int index) {
    auto& slot = actions[static_cast<std::size_t>(index)];
    BaseActionData* actionData = data->GetActionData(index);
    if (!actionData) return nullptr;
    if (auto& spare = m_spare[static_cast<std::size_t>(index)]) {
        // The instance this slot had at its last exit: made for this data and bound to this state,
        // it never left them (a reload makes new states).
        slot = std::move(spare);
    } else {
        slot = actionData->CreateInstance();
        if (!slot) return nullptr;
        slot->state = this;
        slot->BindData();
    }
    slot->set_enabled(actionData->actionEnabled());
    if (!stateMachine) {
        InitAction(slot.get());
        return slot.get();
    }
    // Init is a hook: a reload or a teardown it asks for waits until this returns, and then frees
    // this state.
    const std::weak_ptr<const void> alive = m_alive;
    BaseAction* created = nullptr;
    {
        StateMachine::CallScope scope(*stateMachine);
        InitAction(slot.get());
        if (!Halted()) created = actions[static_cast<std::size_t>(index)].get();
    }
    return alive.expired() ? nullptr : created;
}

void State::InitAction(BaseAction* action) {
    Guarded(action, [](BaseAction* a) { a->CallInit(); });
}
void State::EnterAction(BaseAction* action) {
    Guarded(action, [](BaseAction* a) { a->CallEnter(); });
}
void State::ExitAction(BaseAction* action) {
    Guarded(action, [](BaseAction* a) { a->CallExit(); });
}
void State::UpdateAction(BaseAction* action) {
    Guarded(action, [](BaseAction* a) { a->CallUpdate(); });
}
void State::StateEnterAction(BaseAction* action) {
    Guarded(action, [](BaseAction* a) { a->CallStateEnter(); });
}
void State::StateExitAction(BaseAction* action) {
    Guarded(action, [](BaseAction* a) { a->CallStateExit(); });
}

}  // namespace ActionPlayer

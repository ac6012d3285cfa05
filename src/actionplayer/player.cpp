#include "actionplayer/player.h"

#include <cmath>

#include "core/component_extension.h"
#include "core/logic_time.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/time.h"
#include "engine/type_registry.h"

namespace ActionPlayer {

Player::Player() = default;

IVariableTable* Player::CastTable() const {
    m_tableOwner = userData;
    m_table = dynamic_cast<IVariableTable*>(userData.get());
    return m_table;
}

void Player::set_variableTable(IVariableTable* value) {
    auto* component = dynamic_cast<engine::Component*>(value);
    userData = component ? engine::Ref<engine::Component>(component) : engine::Ref<engine::Component>();
}

LogicTransform* Player::playerLogicTransform() const {
    if (engine::Component* owner = userData.get()) {
        auto* behaviour = dynamic_cast<LogicBehaviour*>(owner);
        return behaviour ? behaviour->logicTransform.get() : nullptr;
    }
    return logicTransform.get();
}

std::string Player::nodeText() const {
    if (!m_attached) return " (Node)";
    return node().name() + " (Node)";
}

void Player::VisitFields(engine::FieldVisitor& v) {
    LogicBehaviour::VisitFields(v);
    v.Field("data", data);
    v.Field("userData", userData);
    v.Field("findUserdataAbove", findUserdataAbove);
    v.Field("play", play);
    v.Field("updateMode", updateMode);
    v.Field("ignoreTimeScale", ignoreTimeScale);
    v.Field("enterState", enterState);
    v.Field("debugInfo", debugInfo);
}

void Player::Update() {
    if (Drives(PlayMode::Normal)) OnUpdate(engine::Time::deltaTime(), engine::Time::unscaledDeltaTime());
}

void Player::FixedUpdate() {
    if (Drives(PlayMode::FixedUpdate))
        OnFixedUpdate(engine::Time::fixedDeltaTime(), engine::Time::timeScale());
}

void Player::LogicUpdate() {
    if (Drives(PlayMode::LogicUpdate)) OnLogicUpdate(LogicTime::logicDeltaTime());
}

// The machine's data may already be gone here (it sits on nodes destroyed with this one): the
// machine is left alone and freed with its instances, once no call of it is running.
Player::~Player() {
    StateMachine::Dispose(std::move(m_stateMachine), false);
}

void Player::OnDestroy() {
    // Everything below is still alive during the destroy hooks: leave the running state so its
    // actions go back to their pools, then drop the machine before its data goes. When the
    // destruction comes from one of the machine's own hooks, the machine is freed once that
    // call of it returns.
    StateMachine::Dispose(std::move(m_stateMachine));
}

void Player::Assemble() {
    StateMachineData* source = dataInUse();
    if (!source) {
        engine::Debug::LogError("Assemble With No Data" + nodeText());
        return;
    }
    if (!m_stateMachine) m_stateMachine = std::make_unique<StateMachine>(this);
    // Inside one of the machine's own calls the reload (and the change of data) waits for it.
    m_stateMachine->LoadData(source);
}

// Each step below may run hooks that destroy this player: `self` tells, and the machine's own
// call scope keeps it alive until the step returns.
void Player::StartMachine() {
    StateMachine& machine = *m_stateMachine;
    if (!enterState.empty() && machine.GetState(enterState)) {
        machine.Transit(enterState);
    } else {
        machine.Start();
    }
}

void Player::CheckAndStart() {
    const engine::Ref<Player> self(this);
    if (!m_stateMachine) {
        Assemble();
        if (!self || !m_stateMachine) return;
    }
    StateMachine& machine = *m_stateMachine;
    StateMachine::CallScope scope(machine);
    if (!machine.initialized()) machine.Init();
    if (!self || machine.tornDown()) return;
    StartMachine();
}

void Player::ResetPlayer() {
    const engine::Ref<Player> self(this);
    if (!m_stateMachine) Assemble();
    if (!self || !m_stateMachine) return;
    StateMachine& machine = *m_stateMachine;
    StateMachine::CallScope scope(machine);
    machine.Init();
    if (!self || machine.tornDown()) return;
    StartMachine();
}

void Player::OnAwake(bool gameRunning) {
    if (gameRunning && dataInUse()) dataInUse()->InitData();
}

void Player::OnEnable() {
    m_attached = true;
    if (findUserdataAbove) {
        set_variableTable(ComponentExtension::GetInterfaceAbove<IVariableTable>(this));
    }
    if (runnable() && (updateMode == PlayMode::Normal || updateMode == PlayMode::FixedUpdate)) Assemble();
}

void Player::OnLogicStart() {
    if (runnable() && updateMode == PlayMode::LogicUpdate && !m_stateMachine) Assemble();
}

// The step hooks above ask Drives first, so that a player of another mode reads no clock.
void Player::Drive(PlayMode mode, float delta) {
    if (!Drives(mode)) return;
    const engine::Ref<Player> self(this);
    if (!m_stateMachine) Assemble();
    if (!self || !m_stateMachine) return;
    StateMachine& machine = *m_stateMachine;
    StateMachine::CallScope scope(machine);
    if (!machine.started()) {
        CheckAndStart();
        if (!self || machine.tornDown()) return;
    }
    machine.Update(delta);
}

void Player::OnUpdate(float frameDelta, float unscaledDelta) {
    Drive(PlayMode::Normal, ignoreTimeScale ? unscaledDelta : frameDelta);
}

void Player::OnFixedUpdate(float fixedDelta, float timeScale) {
    float delta = fixedDelta;
    if (ignoreTimeScale) {
        // At a time scale of 0 no fixed time passes; the quotient would be infinite.
        delta = timeScale > 0.0f ? fixedDelta / timeScale : 0.0f;
        if (!std::isfinite(delta)) delta = 0.0f;
    }
    Drive(PlayMode::FixedUpdate, delta);
}

void Player::OnLogicUpdate(float logicDeltaTime) {
    Drive(PlayMode::LogicUpdate, logicDeltaTime);
}

}  // namespace ActionPlayer

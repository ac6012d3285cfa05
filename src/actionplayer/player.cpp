#include "actionplayer/player.h"

#include <cmath>

#include "engine/log.h"

namespace ActionPlayer {

Player::Player() = default;

Player::~Player() {
    // Leave the running state so its actions go back to their pools.
    if (m_stateMachine) m_stateMachine->ClearState();
}

void Player::Assemble() {
    StateMachineData* source = dataInUse();
    if (!source) {
        engine::Debug::LogError("Assemble With No Data" + nodeName);
        return;
    }
    if (!m_stateMachine) m_stateMachine = std::make_unique<StateMachine>(this);
    m_stateMachine->data = source;
    m_stateMachine->LoadData();
}

void Player::StartMachine() {
    if (!enterState.empty() && m_stateMachine->GetState(enterState)) {
        m_stateMachine->Transit(enterState);
    } else {
        m_stateMachine->Start();
    }
}

void Player::CheckAndStart() {
    if (!m_stateMachine) {
        Assemble();
        if (!m_stateMachine) return;
        m_stateMachine->Init();
    } else if (!m_stateMachine->initialized()) {
        m_stateMachine->Init();
    }
    StartMachine();
}

void Player::ResetPlayer() {
    if (!m_stateMachine) Assemble();
    if (!m_stateMachine) return;
    m_stateMachine->Init();
    StartMachine();
}

void Player::OnAwake(bool gameRunning) {
    if (gameRunning && dataInUse()) dataInUse()->InitData();
}

void Player::OnEnable() {
    if (runnable() && (updateMode == PlayMode::Normal || updateMode == PlayMode::FixedUpdate)) Assemble();
}

void Player::OnLogicStart() {
    if (runnable() && updateMode == PlayMode::LogicUpdate && !m_stateMachine) Assemble();
}

void Player::Drive(PlayMode mode, float delta) {
    if (!runnable() || updateMode != mode || !play) return;
    if (!m_stateMachine) Assemble();
    if (!m_stateMachine) return;
    if (!m_stateMachine->started()) CheckAndStart();
    m_stateMachine->Update(delta);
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

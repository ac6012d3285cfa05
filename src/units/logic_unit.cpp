#include "units/logic_unit.h"

#include "actionplayer/state.h"
#include "actionplayer/state_machine.h"
#include "core/logic_transform.h"
#include "match/game_manager.h"

std::string LogicUnit::ActorName() const {
    const ActorInfoSO* info = actorInfo.get();
    return info != nullptr ? info->actorName : "(None Actor Info)";
}

NumericModTable* LogicUnit::modTable() {
    if (!m_modTable) m_modTable = std::make_unique<NumericModTable>(this);
    return m_modTable.get();
}

const ::ActionPlayer::State* LogicUnit::currentState() const {
    const ::ActionPlayer::Player* player = ActionPlayer.get();
    if (player == nullptr) return nullptr;
    const ::ActionPlayer::StateMachine* machine = player->stateMachine();
    return machine != nullptr ? machine->currentState : nullptr;
}

void LogicUnit::VisitSimulatedState(engine::FieldVisitor& v) {
    std::int32_t unitId = id;
    // Enumerations as their numbers: the walk runs at every report and must not look names up.
    auto unitTeam = static_cast<std::int32_t>(team());
    auto kind = static_cast<std::int32_t>(unitType());
    engine::Vector3 position{0.0f, 0.0f, 0.0f};
    float rotation = 0.0f;
    if (const LogicTransform* pose = logicTransform.get()) {
        position = pose->position();
        rotation = pose->plainRotation();
    }
    engine::Vector3 velocity{0.0f, 0.0f, 0.0f};
    if (const ::GPBody* body = GPBody.get()) velocity = body->linearVelocity();
    std::int32_t hitPoints = hp();
    std::int32_t maxHitPoints = maxHp();
    std::int32_t stateIndex = -1;
    float stateTime = 0.0f;
    if (const ::ActionPlayer::State* state = currentState()) {
        stateIndex = state->index();
        stateTime = state->stateTime();
    }
    v.Field("id", unitId);
    v.Field("team", unitTeam);
    v.Field("unitType", kind);
    v.Field("position", position);
    v.Field("rotation", rotation);
    v.Field("velocity", velocity);
    v.Field("hp", hitPoints);
    v.Field("maxHp", maxHitPoints);
    v.Field("stateIndex", stateIndex);
    v.Field("stateTime", stateTime);
}

void LogicUnit::LogicAwake() {
    if (::GPBody* body = GPBody.get()) body->userData = this;
}

void LogicUnit::LogicStart() {
    if (::ActionPlayer::Player* player = ActionPlayer.get()) player->ResetPlayer();
    GameManager::RegisterUnit(this);
}

void LogicUnit::OnLogicDestroy() {
    GameManager::UnregisterUnit(this);
}

void LogicUnit::VisitFields(engine::FieldVisitor& v) {
    LogicBehaviour::VisitFields(v);
    v.Field("actorInfo", actorInfo);
    v.Field("GPBody", GPBody);
    v.Field("ActionPlayer", ActionPlayer);
    v.Field("skinIndex", skinIndex);
    v.Field("m_team", m_team);
}

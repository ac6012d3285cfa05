#include "units/actor.h"

#include "actionplayer/state_machine.h"
#include "core/game_event_type_info.h"
#include "core/global_game_event.h"
#include "core/logic_time.h"
#include "core/logic_transform.h"
#include "engine/type_registry.h"
#include "physics/gp_body.h"

FRAY_REGISTER_TYPE(Actor, "Actor", "Units/Actor");
FRAY_GAME_EVENT_ID(Actor_Dead, "Yq3vTn8WcKd", "Actor");
FRAY_GAME_EVENT_ID(Actor_Born, "Bn4rTq7LmZa", "Actor");
FRAY_GAME_EVENT_ID(Actor_Disappear, "Ds8pWx2KcVe", "Actor");

GameEventDispatcher& Actor::dispatcher() {
    if (!m_dispatcher)
        m_dispatcher = std::make_unique<GameEventDispatcher>(static_cast<LogicUnit*>(this), node().name());
    return *m_dispatcher;
}

bool Actor::IsStun() const {
    return LogicTime::logicTime() <= m_stunTime;
}

float Actor::Current_FaceAngle() const {
    if (const ::GPBody* body = GPBody.get()) return body->rotation();
    if (const LogicTransform* pose = logicTransform.get()) return pose->plainRotation();
    return 0.0f;
}

void Actor::Born() {
    alive = true;
    ResetActor();
    SendButtonEvent<Actor_Born>();
}

void Actor::Disappear() {
    alive = false;
    SendButtonEvent<Actor_Disappear>();
}

void Actor::ResetActor() {
    m_hp = m_maxHp;
    m_stunTime = 0.0f;
    CanControl = true;
    SightRadius = Const_SightRadius;
    SoftPushApply = true;
    SoftPushReceive = false;
    OnResetActor();
}

void Actor::ApplyCommand(const InputCommand& command) {
    m_lastCommand = command;
    OnApplyCommand(m_lastCommand);
}

void Actor::KillActorCliff() {
    if (hp() == 0) return;
    set_hp(0);
    const engine::Ref<Actor> self(this);
    auto* message = GameEvent::Create<Actor_Dead>();
    message->actor = this;
    GlobalGameEvent::SendMessage(message);
    // A handler may have destroyed the actor.
    if (!self) return;
    if (::ActionPlayer::Player* player = ActionPlayer.get()) {
        if (::ActionPlayer::StateMachine* machine = player->stateMachine())
            machine->ForceTransit(State_Die_Cliff);
    }
}

void Actor::VisitSimulatedState(engine::FieldVisitor& v) {
    LogicUnit::VisitSimulatedState(v);
    v.Field("PlayerId", PlayerId);
}

void Actor::VisitFields(engine::FieldVisitor& v) {
    LogicUnit::VisitFields(v);
    v.Field("AIController", AIController);
    v.Field("m_maxHp", m_maxHp);
    v.Field("IsDodgingBody", IsDodgingBody);
    v.Field("IsJuggleBody", IsJuggleBody);
    v.Field("IsLyingBody", IsLyingBody);
    v.Field("IsDeadBody", IsDeadBody);
    v.Field("State_Die_Cliff", State_Die_Cliff);
    v.Field("maxMp", maxMp);
    v.Field("Const_SightRadius", Const_SightRadius);
    v.Field("SightRadius", SightRadius);
    v.Field("Const_Radius", Const_Radius);
    v.Field("IsBlind", IsBlind);
    v.Field("CanSeeThrough", CanSeeThrough);
}

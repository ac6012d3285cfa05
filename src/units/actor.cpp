#include "units/actor.h"

#include "actionplayer/state_machine.h"
#include "core/game_event_type_info.h"
#include "core/global_game_event.h"
#include "engine/type_registry.h"
#include "units/loadout_state.h"

FRAY_REGISTER_TYPE(Actor, "Actor", "Units/Actor");
FRAY_GAME_EVENT_ID(Actor_Dead, "Yq3vTn8WcKd", "Actor");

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
    VisitLoadoutState(*this, v);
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
}

/*
 * Gives heroes MP over time and gives it for combat. LogicUpdate regenerates on sparse frames; the
 * damage event, subscribed from LogicStart to OnLogicDestroy, leads to OnDamage, which pays the
 * team opposing a killed actor and then the one who dealt the hit.
 */
#include "modes/mp_manager.h"

#include "core/global_game_event.h"
#include "core/logic_time.h"
#include "engine/type_registry.h"
#include "match/game_manager.h"
#include "modes/mode_math.h"
#include "units/actor.h"

FRAY_REGISTER_TYPE(MPManager, "MPManager", "Modes/MPManager");

void MPManager::LogicStart() {
    GlobalGameEvent::AddEventHandler<Actor_ReceiveDamage>(
        GameEventHandlerWithArgs::Bind<&MPManager::OnReceiveDamageEvent>(this));
    m_subscribed = true;
}

void MPManager::OnLogicDestroy() {
    // Destruction may come without a start, and then there is no handler to remove.
    if (!m_subscribed) return;
    GlobalGameEvent::RemoveEventHandler<Actor_ReceiveDamage>(
        GameEventHandlerWithArgs::Bind<&MPManager::OnReceiveDamageEvent>(this));
    m_subscribed = false;
}

void MPManager::LogicUpdate() {
    const std::int32_t sparse = LogicTime::sparseUpdateFrameInterval();
    // The first test also keeps the modulo from dividing by zero.
    if (sparse <= 0 || LogicTime::logicFrame() % sparse != 0) return;
    const std::int32_t players = GameManager::playerCount();
    for (std::int32_t i = 0; i < players; ++i) {
        Actor* hero = GameManager::GetPlayerActor(i);
        // A hero that cannot gain MP (dead, or using its ultimate) regenerates nothing.
        if (hero == nullptr || !(hero->mpRecoverDuration > 0.0f) || !hero->canGainMP()) continue;
        // Multiplied by the interval to make up for the skipped frames. With 1000 max MP, a
        // recovery of 100 s, frames of 0.05 s and an interval of 10, each grant is 5 MP every 0.5
        // s, which fills the bar in 100 s.
        hero->BonusMp(hero->maxMp * LogicTime::logicDeltaTime() / hero->mpRecoverDuration *
                      static_cast<float>(sparse));
    }
}

// Either cast to Actor gives null for another kind of unit, and OnDamage accepts null for both.
void MPManager::OnReceiveDamageEvent(const GameEventArgs& args) {
    const auto* message = dynamic_cast<const Actor_ReceiveDamage*>(args.message);
    if (message == nullptr) return;
    // The damaged actor is the one whose dispatcher sent the event.
    OnDamage(dynamic_cast<Actor*>(LogicUnit::SenderOf(args.dispatcher)),
             dynamic_cast<Actor*>(message->sender), message->damageReceive, message->damageScale,
             message->kill);
}

void MPManager::OnDamage(Actor* victim, Actor* sender, std::int32_t damage, float damageScale, bool kill) {
    // Paid before the sender is looked at, so a kill without an actor behind it still rewards the
    // other team. A victim outside the two teams rewards nobody.
    if (kill && victim != nullptr &&
        (victim->team() == LogicUnitTeam::Team1 || victim->team() == LogicUnitTeam::Team2)) {
        const LogicUnitTeam other =
            victim->team() == LogicUnitTeam::Team1 ? LogicUnitTeam::Team2 : LogicUnitTeam::Team1;
        const std::int32_t players = GameManager::playerCount();
        for (std::int32_t i = 0; i < players; ++i) {
            const PlayerInfo* info = GameManager::GetPlayerInfo(i);
            if (info == nullptr || info->team != other) continue;
            if (Actor* hero = GameManager::GetPlayerActor(i)) hero->BonusMp(mpPerKill);
        }
    }
    if (sender == nullptr) return;
    // A damage scale of 0 or less would divide the MP by nothing: no damage MP for such a hit.
    if (!(damageScale > 0.0f)) return;
    // Without a victim the max hit points are passed as 0, which leaves out the share based on
    // them.
    const std::int32_t c = modemath::DamageMp(damage, victim != nullptr ? victim->maxHp() : 0, mpPerDamage,
                                              mpPer100PerecentOfHp);
    // A hit with a damage scale of 2 brings half the MP: 62 becomes 31 at a bonus scale of 1.
    sender->BonusMp(static_cast<float>(c) * sender->MpDamageBonusScale / damageScale);
}

void MPManager::VisitFields(engine::FieldVisitor& v) {
    SingletonLogicBehaviour<MPManager>::VisitFields(v);
    v.Field("mpPerKill", mpPerKill);
    v.Field("mpPer100PerecentOfHp", mpPer100PerecentOfHp);
    v.Field("mpPerDamage", mpPerDamage);
}

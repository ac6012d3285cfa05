// MP, the resource that fills a hero's ultimate: steady regeneration, a share for every enemy kill,
// and MP for damage dealt in proportion to the victim's maximum life.
#pragma once

#include "core/game_event_dispatcher.h"
#include "core/singleton_logic_behaviour.h"

class Actor;

class MPManager : public SingletonLogicBehaviour<MPManager> {
public:
    float mpPerKill = 20.0f;
    /// MP for damage equal to the victim's whole maximum life.
    float mpPer100PerecentOfHp = 100.0f;
    float mpPerDamage = 1.0f;

    /// The damage handler's work: kill MP for the other team, damage MP for the attacker.
    void OnDamage(Actor* victim, Actor* sender, std::int32_t damage, float damageScale, bool kill);

    void LogicStart() override;
    void LogicUpdate() override;
    void OnLogicDestroy() override;
    /// Destroyed by the engine without leaving the tick first: the same unsubscription.
    void OnDestroy() override { OnLogicDestroy(); }
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void OnReceiveDamageEvent(const GameEventArgs& args);
    bool m_subscribed = false;
};

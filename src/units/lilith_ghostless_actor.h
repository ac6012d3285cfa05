// The body Lilith leaves behind in her ghost charge: it passes a share of the damage it takes on to
// the Lilith that created it, plays no hit reaction, and dies at once from any juggling hit.
#pragma once

#include <cstdint>

#include "units/player_actor.h"

class LilithGhostless_Actor : public BasePlayerActor {
public:
    /// The creator takes damage × receiveDamageScale (through its own intake) and a reaction-free
    /// strike; the body itself takes the whole damage. Answers 0 when the body dies of it.
    std::int32_t ReceiveDamage(std::int32_t damage, LogicUnit* sender, float damageScale) override;
    /// A juggling injury kills the body; any other only adds its push to the push sum.
    void StrikeAction(InjuryType injuryType, engine::Vector3 pushForce, bool turnVictim, bool breakSuperBody,
                      Actor* senderRootActor) override;
    /// No longer alive; the state machine goes to State_Die.
    void OnGhostDead();
};

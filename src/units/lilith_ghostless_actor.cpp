/*
 * Splits a hit between the body and its creator and decides when the body dies. ReceiveDamage
 * serves the creator first and then runs the body's own intake, checking after each of these calls
 * that the body still exists. Running out of hp and a juggling strike both end in OnGhostDead.
 */
#include "units/lilith_ghostless_actor.h"

#include <cmath>

#include "core/int_arith.h"
#include "engine/type_registry.h"

FRAY_REGISTER_TYPE(LilithGhostless_Actor, "LilithGhostless_Actor", "Units/LilithGhostless_Actor");

std::int32_t LilithGhostless_Actor::ReceiveDamage(std::int32_t damage, LogicUnit* sender, float damageScale) {
    (void)damageScale;
    const engine::Ref<LilithGhostless_Actor> self(this);
    // Without an actor as creator the body simply takes the damage itself.
    if (auto* creator = dynamic_cast<Actor*>(Creator.get())) {
        const engine::Ref<Actor> lilith(creator);
        // Halves round to the even number: at a scale of 0.5, 5 damage passes on 2 and 7 passes on
        // 4.
        const std::int32_t passed =
            intarith::RoundHalfEvenToInt(static_cast<float>(damage) * receiveDamageScale);
        // Read before the creator's intake, which might remove the sender.
        Actor* senderRoot = engine::IsAlive(sender) ? sender->rootActor.get() : nullptr;
        creator->ReceiveDamage(passed, sender, 1.0f);
        if (!self) return 0;
        if (lilith)
            creator->StrikeAction(InjuryType::NonReaction, {0.0f, 0.0f, 0.0f}, false, false, senderRoot);
        if (!self) return 0;
    }
    // The receive scale is the share passed on, not a reduction of the body's own damage: the
    // actor's intake runs with a scale of 1.
    const float ownScale = receiveDamageScale;
    receiveDamageScale = 1.0f;
    const std::int32_t taken = Actor::ReceiveDamage(damage, sender, 1.0f);
    if (!self) return taken;
    // Restored for the next hit, whose passed share depends on it.
    receiveDamageScale = ownScale;
    if (hp() == 0) {
        OnGhostDead();
        return 0;
    }
    return taken;
}

void LilithGhostless_Actor::StrikeAction(InjuryType injuryType, engine::Vector3 pushForce, bool turnVictim,
                                         bool breakSuperBody, Actor* senderRootActor) {
    (void)turnVictim;
    (void)breakSuperBody;
    (void)senderRootActor;
    if (!alive) return;
    if (static_cast<std::int32_t>(injuryType) > 9999) {
        OnGhostDead();
        return;
    }
    // Adds signed squares, so direction survives: a push of -3 adds -9.
    m_pushForceSQ +=
        engine::Vector3{pushForce.x * std::fabs(pushForce.x), 0.0f, pushForce.z * std::fabs(pushForce.z)};
    m_freezeDir = GetAngle(m_pushForceSQ) + 180.0f;
}

void LilithGhostless_Actor::OnGhostDead() {
    alive = false;
    TryTransit(State_Die, true);
}

// The two shooter bots: Avril (kick, stun grenade, dodge, shooting while keeping her distance) and
// Violet (stealth, mine, fan the hammer, shooting until the target is in sight).
#pragma once

#include "bots/combat_ladder.h"

namespace bots {

// Her skill numbers are the slots sent with the Skill button: 0 is the dodge, 1 the stun grenade
// and 2 the kick. The initialisers are defaults that a field visitor is given by name.
class AvrilAIController : public HeroBotController {
public:
    engine::Vector2 shootRange{1.5f, 8.0f};
    engine::Vector2 shootKeepRange{3.0f, 6.0f};
    // Shortest and longest burst in seconds; each burst draws its own length between them.
    engine::Vector2 shootDuration{0.1f, 1.0f};
    float shootScatter = 10.0f;
    float shootChance = 0.8f;
    engine::Vector2 skill0Range{0.0f, 2.0f};
    float skill0Chance = 0.35f;
    engine::Vector2 skill1Range{0.0f, 4.0f};
    float skill1Chance = 0.25f;
    engine::Vector2 skill2Range{1.0f, 2.0f};
    float skill2Chance = 0.25f;
    engine::Vector2 ultraRange{4.0f, 8.0f};
    float ultraChance = 0.1f;

    LadderTuning Tuning() const override;
    void VisitFields(engine::FieldVisitor& v) override;

    engine::Coroutine CoUltra();
    engine::Coroutine CoKick();
    engine::Coroutine CoStunGrenade();
    engine::Coroutine CoDodgeEvade();
    engine::Coroutine CoShoot();

protected:
    // The entry from a rung to the coroutines above; each call starts a fresh one with its own
    // local state.
    engine::Coroutine RunAction(Rung rung) override;
};

// Here slot 0 is fan the hammer, 1 the mine and 2 stealth, so equally named fields tune different
// actions than Avril's.
class VioletAIController : public HeroBotController {
public:
    engine::Vector2 shootRange{0.0f, 0.0f};
    engine::Vector2 shootKeepRange{8.0f, 30.0f};
    // Plane distance below which a shootable target ends the burst before its time is up. It is
    // squared for the comparison.
    float alertDistance = 2.0f;
    // In seconds, but a lower bound rather than a limit while the target cannot be shot.
    engine::Vector2 shootDuration{0.5f, 1.5f};
    float shootScatter = 10.0f;
    float shootChance = 0.8f;
    engine::Vector2 skill0Range{0.0f, 30.0f};
    float skill0Chance = 0.8f;
    float skill0Scatter = 60.0f;
    engine::Vector2 skill1Range{0.0f, 3.0f};
    float skill1Chance = 0.25f;
    engine::Vector2 skill2Range{5.0f, 15.0f};
    float skill2Chance = 1.0f;
    engine::Vector2 ultraRange{4.0f, 8.0f};
    float ultraChance = 0.1f;

    LadderTuning Tuning() const override;
    void VisitFields(engine::FieldVisitor& v) override;

    engine::Coroutine CoUltra();
    engine::Coroutine CoStealth();
    engine::Coroutine CoMine();
    engine::Coroutine CoFanTheHammer();
    engine::Coroutine CoShoot();

protected:
    engine::Coroutine RunAction(Rung rung) override;
};

}  // namespace bots

// The three fighter bots: Doctor (jump and follow-up, shift, smoke, a chasing ultimate), Lilith
// (soul-out excursion, shift, blast) and Logan (crash, armor, charged heavy punch). Their bottom
// rung is the three-hit combo, whose waits differ per hero.
#pragma once

#include <array>

#include "bots/combat_ladder.h"

namespace bots {

// Gives the three fighters a common bottom rung and holds their tuning as public fields with
// defaults. Each hero supplies Tuning, RunAction and ComboWaits: the inherited combat loop calls
// the first two, and RunAction falls back to CoAttackX3, which reads the third. Range fields hold
// a minimum and a maximum distance, and chances are fractions from 0 to 1 tested anew at each
// draw.
class FighterBotController : public HeroBotController {
public:
    engine::Vector2 attackRange{0.0f, 4.0f};
    float attackChance = 0.5f;

    /// Seconds waited after the first, second and third hit of the combo.
    virtual std::array<float, 3> ComboWaits() const = 0;
    engine::Coroutine CoAttackX3();
};

// The ranges decide which rungs compete. At distance 5 with everything ready, the ultimate, shift
// and jump are eligible, while smoke (up to 3) and the combo (up to 4) are not.
class DoctorAIController : public FighterBotController {
public:
    engine::Vector2 skill0Range{0.0f, 6.0f};
    float skill0Chance = 0.2f;
    // Not a rung: CoJumpAndStable waits for this distance before its follow-up hit.
    engine::Vector2 skill0StableRange{0.0f, 2.0f};
    engine::Vector2 skill1Range{3.0f, 10.0f};
    float skill1Chance = 0.1f;
    engine::Vector2 skill2Range{0.0f, 3.0f};
    float skill2Chance = 0.05f;
    engine::Vector2 ultraRange{4.0f, 8.0f};
    float ultraChance = 0.01f;

    LadderTuning Tuning() const override;
    std::array<float, 3> ComboWaits() const override { return {0.2f, 1.0f, 0.35f}; }
    void VisitFields(engine::FieldVisitor& v) override;

    engine::Coroutine CoUltra();
    engine::Coroutine CoSmoke();
    engine::Coroutine CoShift();
    engine::Coroutine CoJumpAndStable();

protected:
    engine::Coroutine RunAction(Rung rung) override;
};

class LilithAIController : public FighterBotController {
public:
    // Shortens the inherited reach from 4.0 to 2.5. A base class member cannot appear in the
    // initialiser list, so it is assigned in the body.
    LilithAIController() { attackRange = {0.0f, 2.5f}; }

    engine::Vector2 skill0Range{0.0f, 10.0f};
    float skill0Chance = 0.2f;
    // The Stable and Attack values steer CoSoulout, not the ladder. At distance 1 with skill 1
    // ready, a frame of the walk gives a shift with chance 0.4 and a combo with 0.6 × 0.25 = 0.15.
    float skill0StableChance = 0.4f;
    engine::Vector2 skill0StableRange{0.0f, 3.0f};
    float skill0AttackChance = 0.25f;
    engine::Vector2 skill0AttackRange{0.0f, 2.0f};
    engine::Vector2 skill1Range{2.0f, 3.0f};
    float skill1Chance = 0.05f;
    engine::Vector2 skill2Range{0.0f, 2.0f};
    float skill2Chance = 0.1f;
    engine::Vector2 ultraRange{2.0f, 6.0f};
    float ultraChance = 0.1f;

    LadderTuning Tuning() const override;
    std::array<float, 3> ComboWaits() const override { return {0.2f, 0.2f, 0.4f}; }
    void VisitFields(engine::FieldVisitor& v) override;

    engine::Coroutine CoUltra();
    engine::Coroutine CoBlast();
    engine::Coroutine CoShift();
    engine::Coroutine CoSoulout();

protected:
    engine::Coroutine RunAction(Rung rung) override;
};

class LoganAIController : public FighterBotController {
public:
    engine::Vector2 skill0Range{0.0f, 6.0f};
    float skill0Chance = 0.2f;
    // Shortest and longest rush in seconds.
    engine::Vector2 skill0RushDuration{0.0f, 2.0f};
    engine::Vector2 skill1Range{3.0f, 10.0f};
    float skill1Chance = 0.45f;
    engine::Vector2 skill2Range{0.0f, 4.0f};
    float skill2Chance = 0.2f;
    // Passed to PunchChargeTime with a draw between 0 and 1 to get the seconds the punch is held.
    float skill2PunchPowerDuration = 2.0f;
    engine::Vector2 ultraRange{4.0f, 8.0f};
    float ultraChance = 0.2f;

    LadderTuning Tuning() const override;
    std::array<float, 3> ComboWaits() const override { return {0.5f, 0.75f, 1.0f}; }
    void VisitFields(engine::FieldVisitor& v) override;

    engine::Coroutine CoUltra();
    engine::Coroutine CoHeavyPunch();
    engine::Coroutine CoArmor();
    engine::Coroutine CoCrash();

protected:
    engine::Coroutine RunAction(Rung rung) override;
};

}  // namespace bots

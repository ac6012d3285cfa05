/*
 * Carries out the action chosen for a bot as button commands. Tuning hands over the ranges and
 * chances held in the fields, RunAction maps a rung to one coroutine, and that coroutine sends the
 * presses, drags and releases. The skill actions end at once or after one frame, while the two
 * CoShoot loops aim and move frame by frame and release Move and Attack when they finish.
 * Positions are read as optionals, so every use checks them first.
 */
#include "bots/shooter_bots.h"

#include "bots/bot_rules.h"
#include "engine/field_visitor.h"
#include "engine/time.h"

namespace bots {
namespace {

using Btn = InputCommand::ButtonType;
using Type = InputCommand::CommandType;
constexpr engine::Vector2 kZero{0.0f, 0.0f};

engine::Vector2 Negated(engine::Vector2 v) {
    return {-v.x, -v.y};
}

}  // namespace

// Avril

LadderTuning AvrilAIController::Tuning() const {
    // The values are positional: range then chance for ultra, skill 2, skill 1, skill 0 and
    // shooting. Two swapped pairs would still compile, so the order has to follow LadderTuning.
    return {ultraRange,  ultraChance,  skill2Range, skill2Chance, skill1Range, skill1Chance,
            skill0Range, skill0Chance, shootRange,  shootChance,  false};
}

// Not a coroutine itself: it creates the chosen one and hands it to the caller. A rung without its
// own case falls through to shooting.
engine::Coroutine AvrilAIController::RunAction(Rung rung) {
    switch (rung) {
        case Rung::Ultra:
            return CoUltra();
        case Rung::Skill2:
            return CoKick();
        case Rung::Skill1:
            return CoStunGrenade();
        case Rung::Skill0:
            return CoDodgeEvade();
        default:
            return CoShoot();
    }
}

engine::Coroutine AvrilAIController::CoUltra() {
    PressRelease(Btn::Ultra, 0, false);
    // Nothing is awaited, so the action is over in one step; the co_return is what makes this
    // function a coroutine.
    co_return;
}

engine::Coroutine AvrilAIController::CoKick() {
    PressRelease(Btn::Skill, 2, true);
    co_return;
}

engine::Coroutine AvrilAIController::CoStunGrenade() {
    PressRelease(Btn::Skill, 1, true);
    co_return;
}

engine::Coroutine AvrilAIController::CoDodgeEvade() {
    const auto self = SelfPosition();
    const auto target = TargetPosition();
    // With either position missing the base direction is zero. Otherwise it is the direction to
    // the target reversed, so (0.6, 0.8) becomes (-0.6, -0.8).
    const engine::Vector2 away = self && target ? Negated(PlaneDirection(*self, *target)) : kZero;
    // Computed once so that press and release carry the same direction; a second call would draw
    // again and could differ.
    const engine::Vector2 dir = Scatter(away, dice().Range(-1.0f, 1.0f), 180.0f);
    SendCommand(Btn::Skill, Type::Press, dir, 0);
    SendCommand(Btn::Skill, Type::Release, dir, 0);
    co_return;
}

engine::Coroutine AvrilAIController::CoShoot() {
    const float shootTime = dice().Range(shootDuration.x, shootDuration.y);
    float elapsed = 0.0f;
    // Both positions are read again on each pass, so the aim follows a moving target and a unit
    // that has gone is noticed.
    while (elapsed < shootTime) {
        const auto self = SelfPosition();
        const auto target = TargetPosition();
        // A frame without a shootable target sends no commands and takes no draw, but its time
        // still counts towards the burst.
        if (self && target && world().Shootable(targetUnit)) {
            const float distanceSQ = PlaneDistanceSQ(*self, *target);
            const engine::Vector2 dir =
                Scatter(PlaneDirection(*self, *target), dice().Range(-1.0f, 1.0f), shootScatter);
            SendCommand(Btn::Attack, Type::Drag, dir, 0);
            // KeepDistance is given the squared distance, which saves a square root. Back and
            // Close reuse the scattered aim, so the steps waver along with the shots.
            switch (KeepDistance(distanceSQ, shootKeepRange)) {
                case KeepMove::Back:
                    SendCommand(Btn::Move, Type::Drag, Negated(dir), 0);
                    break;
                case KeepMove::Close:
                    SendCommand(Btn::Move, Type::Drag, dir, 0);
                    break;
                case KeepMove::Hold:
                    break;
            }
        }
        co_await engine::NextFrame{};
        // Added after the wait, so it is the new frame's time. With a burst of 0.1 s and frames of
        // 0.04 s the loop body runs three times and ends at 0.12 s.
        elapsed += engine::Time::deltaTime();
    }
    // Reached on each normal end of the loop, also when no drag was sent, so neither button stays
    // held after the burst.
    SendCommand(Btn::Move, Type::Release, kZero, 0);
    SendCommand(Btn::Attack, Type::Release, kZero, 0);
}

void AvrilAIController::VisitFields(engine::FieldVisitor& v) {
    // The base class's fields come first, then this class's own. A new tunable must be added here
    // too, or visitors will not see it.
    HeroBotController::VisitFields(v);
    v.Field("shootRange", shootRange);
    v.Field("shootKeepRange", shootKeepRange);
    v.Field("shootDuration", shootDuration);
    v.Field("shootScatter", shootScatter);
    v.Field("shootChance", shootChance);
    v.Field("skill0Range", skill0Range);
    v.Field("skill0Chance", skill0Chance);
    v.Field("skill1Range", skill1Range);
    v.Field("skill1Chance", skill1Chance);
    v.Field("skill2Range", skill2Range);
    v.Field("skill2Chance", skill2Chance);
    v.Field("ultraRange", ultraRange);
    v.Field("ultraChance", ultraChance);
}

// Violet

LadderTuning VioletAIController::Tuning() const {
    // Same positional order as Avril's; only the last flag differs.
    return {ultraRange,  ultraChance,  skill2Range, skill2Chance, skill1Range, skill1Chance,
            skill0Range, skill0Chance, shootRange,  shootChance,  true};
}

engine::Coroutine VioletAIController::RunAction(Rung rung) {
    switch (rung) {
        case Rung::Ultra:
            return CoUltra();
        case Rung::Skill2:
            return CoStealth();
        case Rung::Skill1:
            return CoMine();
        case Rung::Skill0:
            return CoFanTheHammer();
        default:
            return CoShoot();
    }
}

engine::Coroutine VioletAIController::CoUltra() {
    PressRelease(Btn::Ultra, 0, false);
    co_return;
}

engine::Coroutine VioletAIController::CoStealth() {
    PressRelease(Btn::Skill, 2, true);
    co_return;
}

engine::Coroutine VioletAIController::CoMine() {
    // The target's position aims the press alone. Without a target the skill is still pressed,
    // with a zero direction.
    if (const auto target = TargetPosition()) {
        SendCommandToTarget(Btn::Skill, Type::Press, *target, 1);
    } else {
        SendCommand(Btn::Skill, Type::Press, kZero, 1);
    }
    // Puts the press and the release into different frames.
    co_await engine::NextFrame{};
    SendCommand(Btn::Skill, Type::Release, kZero, 1);
}

engine::Coroutine VioletAIController::CoFanTheHammer() {
    // Drawn once and kept across the wait, so the release repeats the direction of the press even
    // if the target has moved.
    const engine::Vector2 dir = ScatteredTargetDirection(skill0Scatter);
    SendCommand(Btn::Skill, Type::Press, dir, 0);
    co_await engine::NextFrame{};
    SendCommand(Btn::Skill, Type::Release, dir, 0);
}

engine::Coroutine VioletAIController::CoShoot() {
    float remaining = dice().Range(shootDuration.x, shootDuration.y);
    // Lives outside the loop because the Move release after it sends the last aim.
    engine::Vector2 dir = kZero;
    bool ended = false;
    while (!ended) {
        const auto self = SelfPosition();
        const auto target = TargetPosition();
        if (self && target) {
            const float distanceSQ = PlaneDistanceSQ(*self, *target);
            dir = Scatter(PlaneDirection(*self, *target), dice().Range(-1.0f, 1.0f), shootScatter);
            // Sent before the end test and without asking whether the target is shootable, unlike
            // Avril's burst.
            SendCommand(Btn::Attack, Type::Drag, dir, 0);
            switch (KeepDistance(distanceSQ, shootKeepRange)) {
                case KeepMove::Back:
                    SendCommand(Btn::Move, Type::Drag, Negated(dir), 0);
                    break;
                case KeepMove::Close:
                    SendCommand(Btn::Move, Type::Drag, dir, 0);
                    break;
                case KeepMove::Hold:
                    break;
            }
            remaining -= engine::Time::deltaTime();
            // Running out of time is not enough: the target must be shootable as well. A shootable
            // target closer than alertDistance ends the burst early: at 1.5 units with the default
            // 2, 2.25 is below 4.
            if (world().Shootable(targetUnit) &&
                (remaining < 0.0f || distanceSQ < alertDistance * alertDistance))
                ended = true;
        }
        // Also runs after the end is decided, so the releases come one frame after the last drag.
        co_await engine::NextFrame{};
    }
    SendCommand(Btn::Move, Type::Release, dir, 0);
    SendCommand(Btn::Attack, Type::Release, kZero, 0);
}

void VioletAIController::VisitFields(engine::FieldVisitor& v) {
    HeroBotController::VisitFields(v);
    v.Field("shootRange", shootRange);
    v.Field("shootKeepRange", shootKeepRange);
    v.Field("alertDistance", alertDistance);
    v.Field("shootDuration", shootDuration);
    v.Field("shootScatter", shootScatter);
    v.Field("shootChance", shootChance);
    v.Field("skill0Range", skill0Range);
    v.Field("skill0Chance", skill0Chance);
    v.Field("skill0Scatter", skill0Scatter);
    v.Field("skill1Range", skill1Range);
    v.Field("skill1Chance", skill1Chance);
    v.Field("skill2Range", skill2Range);
    v.Field("skill2Chance", skill2Chance);
    v.Field("ultraRange", ultraRange);
    v.Field("ultraChance", ultraChance);
}

}  // namespace bots

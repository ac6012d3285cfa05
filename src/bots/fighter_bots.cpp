/*
 * Turns the ladder's rungs into input commands for Doctor, Lilith and Logan. Tuning copies a
 * hero's fields into the form ChooseRung reads, RunAction picks the routine for the chosen rung,
 * and the routine sends its presses, drags and releases, over several frames where needed.
 * CoCombat waits for the routine, so the longer ones send their own move orders meanwhile. They
 * read the target again after each wait, because it can be gone by then.
 */
#include "bots/fighter_bots.h"

#include "bots/bot_rules.h"
#include "engine/field_visitor.h"
#include "engine/time.h"

namespace bots {
namespace {

using Btn = InputCommand::ButtonType;
using Type = InputCommand::CommandType;
constexpr engine::Vector2 kZero{0.0f, 0.0f};
/// Distance taken without a target, far beyond every range.
constexpr float kNoTargetDistanceSQ = 1000000.0f;

}  // namespace

// Hides the three-argument base version and supplies the hero's own waits: Doctor's 0.2, 1.0 and
// 0.35 make a combo of about 1.55 seconds. The waits are passed by value, so the routine does not
// depend on the local array after this method returns.
engine::Coroutine FighterBotController::CoAttackX3() {
    const auto waits = ComboWaits();
    return HeroBotController::CoAttackX3(waits[0], waits[1], waits[2]);
}

// Doctor

LadderTuning DoctorAIController::Tuning() const {
    // The values are matched to LadderTuning's members by position. Ranges and chances alternate,
    // so two swapped ranges would still compile and give a rung the wrong reach. The closing false
    // lets skill 2 be chosen while it is in use.
    return {ultraRange,  ultraChance,  skill2Range, skill2Chance, skill1Range, skill1Chance,
            skill0Range, skill0Chance, attackRange, attackChance, false};
}

engine::Coroutine DoctorAIController::RunAction(Rung rung) {
    switch (rung) {
        case Rung::Ultra:
            return CoUltra();
        case Rung::Skill2:
            return CoSmoke();
        case Rung::Skill1:
            return CoShift();
        case Rung::Skill0:
            return CoJumpAndStable();
        // Covers Rung::Basic; CoCombat does not call RunAction for Rung::None.
        default:
            return CoAttackX3();
    }
}

engine::Coroutine DoctorAIController::CoUltra() {
    PressRelease(Btn::Ultra, 0, true);
    float elapsed = 0.0f;
    while (elapsed < 2.0f) {
        const auto target = TargetPosition();
        if (!target) co_return;
        // The move order is renewed on about one frame in five, roughly 12 times a second at 60
        // frames per second, so the chase follows the target loosely.
        if (CatchChance(0.2f)) CommandMoveTowards(*target);
        co_await engine::NextFrame{};
        elapsed += engine::Time::deltaTime();
    }
}

engine::Coroutine DoctorAIController::CoSmoke() {
    PressRelease(Btn::Skill, 2, false);
    // Makes the method a coroutine although it waits for nothing, so it fits the return type
    // RunAction needs.
    co_return;
}

engine::Coroutine DoctorAIController::CoShift() {
    PressRelease(Btn::Skill, 1, true);
    co_return;
}

engine::Coroutine DoctorAIController::CoJumpAndStable() {
    PressRelease(Btn::Skill, 0, true);
    // Holds the follow-up back until the target is within skill0StableRange. The distance is taken
    // before the yield and tested after it, so at least one frame separates the jump's press from
    // the hit. A missing position counts as 1000000, which is outside the default range of 0 to 2,
    // and the wait goes on.
    for (;;) {
        const auto self = SelfPosition();
        const auto target = TargetPosition();
        const float distanceSQ = self && target ? PlaneDistanceSQ(*self, *target) : kNoTargetDistanceSQ;
        co_await engine::NextFrame{};
        if (InRange(distanceSQ, skill0StableRange)) break;
    }
    // Read again because a frame has passed since the loop's last reading.
    auto target = TargetPosition();
    if (!target) co_return;
    CommandAttackAndMoveTowards(*target);
    float elapsed = 0.0f;
    // Keeps the hero moving at the target for 0.2 seconds after the hit, with a new order each
    // frame.
    while (elapsed < 0.2f) {
        target = TargetPosition();
        if (!target) co_return;
        CommandMoveTowards(*target);
        co_await engine::NextFrame{};
        elapsed += engine::Time::deltaTime();
    }
}

void DoctorAIController::VisitFields(engine::FieldVisitor& v) {
    // Calls HeroBotController directly because FighterBotController has no VisitFields of its own;
    // the inherited attackRange and attackChance are therefore listed by each hero.
    HeroBotController::VisitFields(v);
    v.Field("attackRange", attackRange);
    v.Field("attackChance", attackChance);
    v.Field("skill0Range", skill0Range);
    v.Field("skill0Chance", skill0Chance);
    v.Field("skill0StableRange", skill0StableRange);
    v.Field("skill1Range", skill1Range);
    v.Field("skill1Chance", skill1Chance);
    v.Field("skill2Range", skill2Range);
    v.Field("skill2Chance", skill2Chance);
    v.Field("ultraRange", ultraRange);
    v.Field("ultraChance", ultraChance);
}

// Lilith

LadderTuning LilithAIController::Tuning() const {
    return {ultraRange,  ultraChance,  skill2Range, skill2Chance, skill1Range, skill1Chance,
            skill0Range, skill0Chance, attackRange, attackChance, false};
}

engine::Coroutine LilithAIController::RunAction(Rung rung) {
    switch (rung) {
        case Rung::Ultra:
            return CoUltra();
        case Rung::Skill2:
            return CoBlast();
        case Rung::Skill1:
            return CoShift();
        case Rung::Skill0:
            return CoSoulout();
        default:
            return CoAttackX3();
    }
}

engine::Coroutine LilithAIController::CoUltra() {
    PressRelease(Btn::Ultra, 0, false);
    co_return;
}

engine::Coroutine LilithAIController::CoBlast() {
    PressRelease(Btn::Skill, 2, false);
    co_return;
}

engine::Coroutine LilithAIController::CoShift() {
    PressRelease(Btn::Skill, 1, true);
    co_return;
}

// The first press enters the state and the loop runs while more than 0.1 of skill0Energy is left.
// Each pass plans a path to the target and walks its corners, with a chance of a shift or a combo
// on each frame of the walk. When the energy runs down the routine ends without another press; a
// second press is sent only when a position is missing.
engine::Coroutine LilithAIController::CoSoulout() {
    PressRelease(Btn::Skill, 0, false);
    while (world().Hero().skill0Energy > 0.1f) {
        const auto self = SelfPosition();
        const auto target = TargetPosition();
        if (!self || !target) {
            // Leave the soul-out again.
            PressRelease(Btn::Skill, 0, false);
            co_return;
        }
        // Measured once per pass. The tests inside the walk use this value, while their own
        // TargetPosition call only checks that a target still exists.
        const float distanceSQ = PlaneDistanceSQ(*self, *target);
        BeginApproach(*target);
        const double moveStart = engine::Time::timeAsDouble();
        // A local vector keeps this walk's corners unchanged across the waits below.
        const std::vector<engine::Vector3> corners = PathCorners();
        for (std::size_t i = 0; i < corners.size(); ++i) {
            // Tested only between corners, so a leg already begun is not cut short by the
            // interval.
            if (engine::Time::timeAsDouble() - moveStart >= decisionUpdateInterval) break;
            while (!OnPosition(corners[i])) {
                const auto now = TargetPosition();
                // The draw comes before the readiness test, the reverse of ChooseRung's order, so
                // within range it is taken even while skill 1 is not ready.
                if (now && InRange(distanceSQ, skill0StableRange) && CatchChance(skill0StableChance) &&
                    world().Hero().skill1Ready) {
                    PressRelease(Btn::Skill, 1, true);
                    break;
                }
                if (now && InRange(distanceSQ, skill0AttackRange) && CatchChance(skill0AttackChance)) {
                    const engine::CoroutineHandle combo = StartCoroutine(CoAttackX3());
                    if (combo.running()) co_await combo;
                    // Leaves only the walk to this corner; the for loop goes on to the next one if
                    // the interval allows.
                    break;
                }
                CommandMoveTowards(corners[i]);
                co_await engine::NextFrame{};
            }
        }
        // Needed when the path is empty or the hero already stands on every corner: without it the
        // outer loop would repeat within one frame.
        co_await engine::NextFrame{};
    }
}

void LilithAIController::VisitFields(engine::FieldVisitor& v) {
    HeroBotController::VisitFields(v);
    v.Field("attackRange", attackRange);
    v.Field("attackChance", attackChance);
    v.Field("skill0Range", skill0Range);
    v.Field("skill0Chance", skill0Chance);
    v.Field("skill0StableChance", skill0StableChance);
    v.Field("skill0StableRange", skill0StableRange);
    v.Field("skill0AttackChance", skill0AttackChance);
    v.Field("skill0AttackRange", skill0AttackRange);
    v.Field("skill1Range", skill1Range);
    v.Field("skill1Chance", skill1Chance);
    v.Field("skill2Range", skill2Range);
    v.Field("skill2Chance", skill2Chance);
    v.Field("ultraRange", ultraRange);
    v.Field("ultraChance", ultraChance);
}

// Logan

LadderTuning LoganAIController::Tuning() const {
    return {ultraRange,  ultraChance,  skill2Range, skill2Chance, skill1Range, skill1Chance,
            skill0Range, skill0Chance, attackRange, attackChance, false};
}

engine::Coroutine LoganAIController::RunAction(Rung rung) {
    switch (rung) {
        case Rung::Ultra:
            return CoUltra();
        case Rung::Skill2:
            return CoHeavyPunch();
        case Rung::Skill1:
            return CoArmor();
        case Rung::Skill0:
            return CoCrash();
        default:
            return CoAttackX3();
    }
}

// Sends press, drag and release for one point in the same frame. Without a target that point is
// the hero's own position, or a default vector if that is missing too.
engine::Coroutine LoganAIController::CoUltra() {
    const auto target = TargetPosition();
    const engine::Vector3 at = target ? *target : SelfPosition().value_or(engine::Vector3{});
    SendCommandToTarget(Btn::Ultra, Type::Press, at, 0);
    SendCommandToTarget(Btn::Ultra, Type::Drag, at, 0);
    SendCommandToTarget(Btn::Ultra, Type::Release, at, 0);
    co_return;
}

engine::Coroutine LoganAIController::CoHeavyPunch() {
    SendCommand(Btn::Skill, Type::Press, kZero, 2);
    const float chargeTime = PunchChargeTime(dice().Range(0.0f, 1.0f), skill2PunchPowerDuration);
    float elapsed = 0.0f;
    // The charge runs its full time even if the target goes; only the drag that re-aims it is left
    // out on such frames.
    while (elapsed < chargeTime) {
        if (const auto target = TargetPosition()) SendCommandToTarget(Btn::Skill, Type::Drag, *target, 2);
        co_await engine::NextFrame{};
        elapsed += engine::Time::deltaTime();
    }
    // Both branches release, so the button does not stay down once the charge is over.
    if (const auto target = TargetPosition()) {
        SendCommandToTarget(Btn::Skill, Type::Release, *target, 2);
    } else {
        SendCommand(Btn::Skill, Type::Release, kZero, 2);
    }
}

engine::Coroutine LoganAIController::CoArmor() {
    PressRelease(Btn::Skill, 1, false);
    co_return;
}

engine::Coroutine LoganAIController::CoCrash() {
    // Drawn once per crash. With the default range of 0 to 2 seconds, a draw of 0 skips the rush
    // loop, and the release follows the press in the same frame.
    const float rushTime = dice().Range(skill0RushDuration.x, skill0RushDuration.y);
    // Two move orders on successive frames go out before the press, so the hero has already been
    // sent toward the target when the crash begins.
    for (int i = 0; i < 2; ++i) {
        if (const auto target = TargetPosition()) CommandMoveTowards(*target);
        co_await engine::NextFrame{};
    }
    if (const auto target = TargetPosition()) {
        SendCommandToTarget(Btn::Skill, Type::Press, *target, 0);
    } else {
        SendCommand(Btn::Skill, Type::Press, kZero, 0);
    }
    float elapsed = 0.0f;
    while (elapsed < rushTime) {
        const auto target = TargetPosition();
        // Breaks instead of returning, so that the release below is still reached.
        if (!target) break;
        CommandMoveTowards(*target);
        co_await engine::NextFrame{};
        elapsed += engine::Time::deltaTime();
    }
    // The pressed skill is always released, also when the target went during the rush: a button
    // left pressed would hold the hero in its charge.
    if (const auto target = TargetPosition()) {
        SendCommandToTarget(Btn::Skill, Type::Release, *target, 0);
    } else {
        SendCommand(Btn::Skill, Type::Release, kZero, 0);
    }
}

void LoganAIController::VisitFields(engine::FieldVisitor& v) {
    HeroBotController::VisitFields(v);
    v.Field("attackRange", attackRange);
    v.Field("attackChance", attackChance);
    v.Field("skill0Range", skill0Range);
    v.Field("skill0Chance", skill0Chance);
    v.Field("skill0RushDuration", skill0RushDuration);
    v.Field("skill1Range", skill1Range);
    v.Field("skill1Chance", skill1Chance);
    v.Field("skill2Range", skill2Range);
    v.Field("skill2Chance", skill2Chance);
    v.Field("skill2PunchPowerDuration", skill2PunchPowerDuration);
    v.Field("ultraRange", ultraRange);
    v.Field("ultraChance", ultraChance);
}

}  // namespace bots

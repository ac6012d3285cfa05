/*
 * Runs a combat unit's health, hit reactions, freezes and life cycle on the logic clock.
 * ReceiveDamage changes hp and reports it through messages, while StrikeAction separately picks a
 * hit state and gathers push in m_pushForceSQ, which LogicUpdate turns into body velocity once no
 * freeze holds the actor. LogicStart leads through Born to ResetActor and the born state, and a
 * stopped state machine leads to Disappear. Message handlers and state changes may destroy the
 * actor, so methods that go on afterwards keep a Ref to themselves and test it before touching
 * members.
 */
#include "units/actor.h"

#include <algorithm>
#include <cmath>

#include "actionplayer/state_machine.h"
#include "core/int_arith.h"
#include "core/logic_time.h"
#include "core/logic_transform.h"
#include "engine/type_registry.h"
#include "math/game_math.h"
#include "math/vector_ext_game.h"
#include "physics/gp_filter_data.h"
#include "physics/gp_world.h"
#include "units/loadout_hooks.h"
#include "units/loadout_state.h"

FRAY_REGISTER_TYPE(Actor, "Actor", "Units/Actor");

namespace {

constexpr float kRadToDeg = 57.29578f;

float Clamp(float value, float lo, float hi) {
    // The engine's clamp: the lower bound first, so lo wins when lo > hi.
    if (value < lo) return lo;
    if (value > hi) return hi;
    return value;
}

float Clamp01(float value) {
    return Clamp(value, 0.0f, 1.0f);
}

/// Ground heading of an (x, z) direction in degrees.
float HeadingOf(float x, float z) {
    // x is passed first, so 0 degrees is +z and the direction (1, 0) gives about 90.
    return GameMath::Atan2(x, z) * kRadToDeg;
}

}  // namespace

Actor::Actor() {
    ResetStateNames();
}

// These names are handed to the state machine when a state is requested, so each has to match a
// state there. VisitFields exposes the same fields, which lets authored data replace the defaults.
void Actor::ResetStateNames() {
    State_Idle = "Idle";
    State_Move = "Move";
    State_Attack = "Attack";
    State_Skill0 = "Skill0";
    State_Skill1 = "Skill1";
    State_Skill2 = "Skill2";
    State_Ultra = "Ultra";
    State_Born = "Born";
    State_Hit_Stand = "Hit_Stand";
    State_Hit_StandBack = "Hit_StandBack";
    State_Hit_Juggle = "Hit_Juggle";
    State_Hit_JuggleDown = "Hit_JuggleDown";
    State_Hit_JuggleAway = "Hit_JuggleAway";
    State_Hit_JuggleSpin = "Hit_JuggleSpin";
    State_Hit_JuggleOnWall = "Hit_JuggleOnWall";
    State_Hit_Stun = "Hit_Stun";
    State_Fall = "Fall";
    State_FallAway = "FallAway";
    State_FallOnWall = "FallOnWall";
    State_Rise = "Rise";
    State_RiseB = "RiseB";
    State_Roll = "Roll";
    State_Die = "Die";
    State_Die_Cliff = "Die_Cliff";
}

// ---- values ----

void Actor::set_maxHp(std::int32_t value) {
    // Keeps the share of health when the maximum changes: 50 of 100 with a new maximum of 200
    // becomes 200 * 50 / 100 = 100. The product is 64-bit so that large values don't overflow. A
    // living actor never drops to 0 here: 1 of 100 with a new maximum of 50 divides to 0 and is
    // raised to 1. A dead actor stays at 0, and a new maximum of 0 is ignored.
    if (value == 0) return;
    if (m_hp != 0) {
        const std::int64_t share = static_cast<std::int64_t>(value) * m_hp;
        const std::int64_t scaled = m_maxHp != 0 ? share / m_maxHp : value;
        m_hp = static_cast<std::int32_t>(std::clamp<std::int64_t>(scaled, 1, std::max(value, 1)));
    }
    m_maxHp = value;
}

// FoolDamageScale counts only at full health: damageScale 2 and FoolDamageScale 1.5 give 3 at full
// hp and 2 after any loss.
float Actor::finalDamageScale() const {
    return hp() == maxHp() ? damageScale * FoolDamageScale : damageScale;
}

// Infrared exposure outweighs stealth. Without it, a unit whose team index is not 1 shows only
// while it is out of stealth and visibleToEnemy is set.
bool Actor::uiVisible() const {
    return LogicUnitTeamExtension::IdenticialIndex(team()) == 1 || IsInfraredExposed ||
           (!IsStealth && visibleToEnemy);
}

bool Actor::IsAirborne() const {
    return IsAirborneAt(Physics_Position());
}

// Either source is enough: the body's own test at the given position, or the IsAirborneBody flag,
// which also works without a body.
bool Actor::IsAirborneAt(engine::Vector3 position) const {
    const ::GPBody* body = GPBody.get();
    return (body != nullptr && body->airborneAt(position)) || IsAirborneBody;
}

// m_stunTime is the end of the stun in logic time, and that moment still counts as stunned.
bool Actor::IsStun() const {
    return LogicTime::logicTime() <= m_stunTime;
}

float Actor::Friction() const {
    const ::GPBody* body = GPBody.get();
    return body != nullptr ? body->groundFriction : 0.0f;
}

void Actor::set_Friction(float value) {
    if (::GPBody* body = GPBody.get()) body->groundFriction = value;
}

float Actor::Damping() const {
    const ::GPBody* body = GPBody.get();
    return body != nullptr ? body->linearDamping() : 0.0f;
}

void Actor::set_Damping(float value) {
    if (::GPBody* body = GPBody.get()) body->SetLinearDamping(value);
}

// Turns the world velocity back by the body's heading, so the result is relative to where the
// actor faces: x is sideways and y is forward. The early return also keeps a MoveSpeedScale of 0
// out of the division.
engine::Vector2 Actor::Current_LocalVelocity() const {
    const ::GPBody* body = GPBody.get();
    if (MoveSpeedScale <= 0.0f || body == nullptr) return {0.0f, 0.0f};
    const engine::Vector2 plane = body->plainLinearVelocity();
    const engine::Vector3 local =
        VectorExt::PlainRotateGame({plane.x, 0.0f, plane.y}, -body->rotation()) / MoveSpeedScale;
    return {local.x, local.z};
}

engine::Vector2 Actor::Current_LocalNormalizedVelocity() const {
    return Current_LocalVelocity() / Const_DefaultMoveSpeed / MoveSpeedScale;
}

float Actor::Current_Speed() const {
    const ::GPBody* body = GPBody.get();
    if (MoveSpeedScale <= 0.0f || body == nullptr) return 0.0f;
    return body->plainLinearVelocity().magnitude() / MoveSpeedScale;
}

// Yields 1 at the default pace whatever the scale: a speed of 6 with MoveSpeedScale 1.5 and a
// default of 4 gives 6 / 4 / 1.5 = 1.
float Actor::Current_NormalizedSpeed() const {
    const ::GPBody* body = GPBody.get();
    if (MoveSpeedScale <= 0.0f || body == nullptr) return 0.0f;
    return body->plainLinearVelocity().magnitude() / Const_DefaultMoveSpeed / MoveSpeedScale;
}

float Actor::Current_VerticalSpeed() const {
    const ::GPBody* body = GPBody.get();
    return body != nullptr ? body->verticalVelocity() : 0.0f;
}

float Actor::Current_FaceAngle() const {
    return Physics_Rotation();
}

// Reads the logic transform, not the physics body. Without a transform the heading is 0, which is
// +z.
engine::Vector3 Actor::Current_FaceDirection() const {
    const ::LogicTransform* pose = logicTransform.get();
    const float heading = pose != nullptr ? pose->plainRotation() : 0.0f;
    return VectorExt::PlainRotateGame({0.0f, 0.0f, 1.0f}, heading);
}

// The stored frame is the last frozen one: a value of 103 still freezes frame 103 and lets go at
// 104. ResetActor writes -1 to end any freeze.
bool Actor::freezingFrame() const {
    return m_freezeFrame >= LogicTime::logicFrame();
}

bool Actor::LethalProtecting() const {
    return LogicTime::logicTime() - LethalProtectionStartTime <= LethalProtectionDuration;
}

float Actor::PPBonusScale() const {
    // The PP manager of the game modes keeps the scale per player; without it the neutral 1.
    return LoadoutHooks::GetPPScale(PlayerId);
}

void Actor::set_PPBonusScale(float value) {
    LoadoutHooks::SetPPScale(PlayerId, value);
}

// ---- damage, heals, MP ----

std::int32_t Actor::ReceiveDamage(std::int32_t damage, LogicUnit* sender, float senderDamageScale) {
    // Works in a fixed order: scale the damage, apply lethal protection, change hp, tell the
    // attacker's root actor, tell this actor, then announce a death. Returns the hp really lost,
    // so a hit of 80 on 30 hp returns 30 while damageDelt still carries 80. An actor already at 0
    // hp takes nothing and sends nothing.
    if (hp() == 0) return 0;
    damage = std::max(intarith::RoundHalfEvenToInt(static_cast<float>(damage) * receiveDamageScale), 0);
    const engine::Ref<Actor> self(this);
    // While the protection window is open, every hit is reduced. Outside it, only a hit that would
    // take all remaining hp opens the window, and only with a full charge of 1. With 100 hp and a
    // ratio of 0.75, a hit of 300 becomes 75 and leaves 25. The reduced hit can still kill: 800
    // becomes 200.
    if (LethalProtectionRatio != 0.0f) {
        if (LethalProtecting()) {
            damage =
                intarith::RoundHalfEvenToInt((1.0f - LethalProtectionRatio) * static_cast<float>(damage));
        } else if (damage >= hp() && LethalProtectionCDValue >= 1.0f) {
            damage =
                intarith::RoundHalfEvenToInt((1.0f - LethalProtectionRatio) * static_cast<float>(damage));
            LethalProtectionStartTime = LogicTime::logicTime();
            LethalProtectionCDValue = 0.0f;
            dispatcher().SendMessage<Actor_LethalProtectionTriggered>();
            if (!self) return 0;
        }
    }
    const bool senderAlive = engine::IsAlive(sender);
    Actor* senderRoot = senderAlive ? sender->rootActor.get() : nullptr;
    // Set before any message goes out, so handlers can already read who struck. LogicUpdate clears
    // it once IsHit is off. The damage time beside it restarts the wait for health recovery, even
    // when the damage came to 0.
    LastDamageSender = senderRoot;
    m_lastDamageTime = LogicTime::logicTime();

    const std::int32_t before = hp();
    set_hp(std::max(0, before - damage));
    const std::int32_t taken = before - hp();
    const bool kill = before != 0 && hp() == 0;
    const float takenShare = static_cast<float>(taken) / static_cast<float>(maxHp());

    if (senderRoot != nullptr) {
        auto* applied = GameEvent::Create<Actor_ApplyDamage>();
        applied->damageDelt = damage;
        applied->damageScale = senderDamageScale;
        applied->damageReceive = taken;
        applied->damageReceiveScale = takenShare;
        applied->kill = kill;
        applied->damageSender = sender;
        applied->receiver = this;
        senderRoot->dispatcher().SendMessage(applied);
        if (!self) return taken;
    }
    auto* received = GameEvent::Create<Actor_ReceiveDamage>();
    received->damageDelt = damage;
    received->damageScale = senderDamageScale;
    received->damageReceive = taken;
    received->damageReceiveScale = takenShare;
    received->kill = kill;
    received->sender = senderRoot;
    dispatcher().SendMessage(received);
    if (!self) return taken;
    // The attacker's and the victim's damage messages come before Actor_Dead, so handlers see the
    // killing hit first.
    if (kill) {
        SendDead();
        if (!self) return taken;
    }
    // Looks at the current hp and not at kill, so a handler that restored health during the
    // messages leaves the actor in control.
    if (hp() == 0) CanControl = false;
    return taken;
}

// Health at 0 can't be raised this way. HealInternal has no such test and would lift a dead
// actor's hp.
void Actor::Heal(std::int32_t heal, Actor* sender) {
    if (hp() != 0) HealInternal(heal, sender);
}

void Actor::HealInternal(std::int32_t heal, Actor* sender) {
    const std::int32_t healDelt = std::max(heal, 0);
    const std::int32_t before = hp();
    // The sum is made in 64 bits, so a huge heal meets the maximum without overflowing.
    // healReceive reports only the part that fitted: 50 healed at 80 of 100 reports 20.
    set_hp(static_cast<std::int32_t>(
        std::min<std::int64_t>(maxHp(), static_cast<std::int64_t>(before) + healDelt)));
    auto* message = GameEvent::Create<Actor_ReceiveHeal>();
    message->healDelt = healDelt;
    message->healReceive = hp() - before;
    message->sender = sender;
    dispatcher().SendMessage(message);
}

void Actor::BonusMp(float value) {
    if (!canGainMP()) return;
    // The current mp is the lower bound, so a negative bonus changes nothing.
    mp = Clamp(mp + mpBonusScale * value, mp, maxMp);
}

// ---- hit reactions ----

const std::string* Actor::GetHitState(InjuryType injuryType, bool forceStun) const {
    // Returns null when the hit causes no state change, as for a living, super-balanced actor
    // unless the stun is forced. A body in the air or being juggled stays in a juggle state even
    // at 0 hp, and State_Die is chosen only for a dead actor on the ground. The pointer refers to
    // this actor's own field, so it must not outlive the actor.
    const bool living = hp() != 0;
    if (living && IsSuperBalanced && !forceStun) return nullptr;
    const bool juggled = IsJuggleBody || IsAirborne();
    switch (injuryType) {
        case InjuryType::Stand:
            return juggled ? &State_Hit_Juggle : living ? &State_Hit_Stand : &State_Die;
        case InjuryType::StandBack:
            return juggled ? &State_Hit_Juggle : living ? &State_Hit_StandBack : &State_Die;
        case InjuryType::Juggle:
            return &State_Hit_Juggle;
        case InjuryType::JuggleDown:
            return juggled ? &State_Hit_Juggle : &State_Hit_JuggleDown;
        case InjuryType::JuggleAway:
            return &State_Hit_JuggleAway;
        case InjuryType::JuggleSpin:
            return &State_Hit_JuggleSpin;
        default:
            if (IsJuggleBody || living) return nullptr;
            return IsAirborne() ? &State_Hit_Juggle : &State_Die;
    }
}

// Tests alive, not hp: ReceiveDamage leaves alive set, so a body at 0 hp still reacts and can be
// pushed until Disappear. The state change comes first because the push rules below depend on
// flags that the new state may set.
void Actor::StrikeAction(InjuryType injuryType, engine::Vector3 push, bool turnVictim, bool breakSuperBody,
                         Actor* senderRootActor) {
    if (!alive) return;
    OnStrike = true;
    const std::string* hitState = GetHitState(injuryType, breakSuperBody);
    if (hitState != nullptr) {
        // The state's entry usually sets IsHit, IsJuggleBody and the like, read below. A copy: the
        // entry may rewrite the state-name field itself.
        const std::string stateName = *hitState;
        const engine::Ref<Actor> self(this);
        TryTransit(stateName, true);
        if (!self) return;
    }
    if (injuryType == InjuryType::JuggleAway) {
        LastJuggleAwaySender = senderRootActor;
    } else {
        // A body already in a juggle is kept up with at least the default upward push, while its
        // horizontal push is scaled. JuggleAway keeps its authored push because it takes the other
        // branch.
        if (static_cast<std::int32_t>(injuryType) <= 9999 && IsJuggleBody) {
            push.y = std::max(push.y, JUGGLE_PUSH_DEFAULT_Y);
            push.x *= JUGGLE_PUSH_SCALE;
            push.z *= JUGGLE_PUSH_SCALE;
        }
        if (injuryType == InjuryType::NonReaction && IsJuggleBody) push = {0.0f, 0.0f, 0.0f};
    }
    // Only a body in a hit or dead state can be moved, so an actor that shrugged off the hit gets
    // no push. Outside a juggle the vertical part is dropped, which keeps the body on the ground.
    if (IsHit || IsDeadBody) {
        if (!IsJuggleBody) push.y = 0.0f;
    } else {
        push = {0.0f, 0.0f, 0.0f};
    }
    // Pushes are added as signed squares and ApplyPush takes the root, so several hits in one
    // frame combine without simply adding up. Pushes of 3 and 4 along z give 9 + 16 = 25, a speed
    // of 5 and not 7, while 5 and -5 cancel out.
    m_pushForceSQ +=
        engine::Vector3{push.x * std::fabs(push.x), push.y * std::fabs(push.y), push.z * std::fabs(push.z)};
    // Half a turn from the push, so the victim faces where the blow came from: a push towards +z
    // has heading 0 and gives 180.
    m_freezeDir = HeadingOf(m_pushForceSQ.x, m_pushForceSQ.z) + 180.0f;
    // hitState is only compared with null here, since the state change may have rewritten the
    // string it points to.
    if (hitState != nullptr && turnVictim && injuryType != InjuryType::NonReaction) {
        if (::GPBody* body = GPBody.get()) body->SetRotation(m_freezeDir, true);
    }
}

void Actor::Stun(float time) {
    m_stunTime = LogicTime::logicTime() + time;
}

void Actor::AddStun(float time) {
    m_stunTime += time;
}

void Actor::FreezeFrame(std::int32_t count, bool beHit) {
    // At 60 ticks per second the count is doubled, so 3 frames become 6 and last 0.1 seconds, the
    // same as 3 frames at 30 ticks.
    if (LogicTime::logicTickRate == 60) count *= 2;
    const std::int32_t frame = LogicTime::logicFrame();
    ::GPBody* body = GPBody.get();
    // The velocity is saved only when a new freeze begins, because LogicUpdate has already stopped
    // a body that is frozen. An overlapping freeze can extend the end but never shorten it: at
    // frame 100 with an end of 108, a count of 3 leaves 108.
    if (frame > m_freezeFrame) {
        m_preFreezeVelocity = body != nullptr ? body->linearVelocity() : engine::Vector3{0.0f, 0.0f, 0.0f};
        m_freezeFrame = frame + count;
    } else {
        m_freezeFrame = std::max(m_freezeFrame, frame + count);
    }
    m_freezeHit = beHit;
    // A freeze from being hit keeps the direction that StrikeAction worked out, while any other
    // freeze records the actor's own heading.
    if (!beHit) m_freezeDir = body != nullptr ? body->rotation() : Physics_Rotation();
    ::ActionPlayer::Player* player = ActionPlayer.get();
    if (::ActionPlayer::StateMachine* machine = player != nullptr ? player->stateMachine() : nullptr)
        machine->Pause();
}

void Actor::ApplyPush() {
    // The sum must not be zero, as its length is divided by; LogicUpdate checks this before
    // calling. Dividing by the length gives the direction and the root of the length gives the
    // speed, so a sum of (0, 0, 25) becomes a velocity of (0, 0, 5).
    const float length = m_pushForceSQ.magnitude();
    const engine::Vector3 velocity = m_pushForceSQ / length * std::sqrt(length);
    if (::GPBody* body = GPBody.get()) body->SetLinearVelocity(velocity);
    if (velocity.y > 0.0f) {
        const GPWorld* world = GPWorld::live();
        const float gravity = world != nullptr ? world->gravity : 0.0f;
        // A throw that lands at its starting height lasts 2 * v / g seconds, and this is the
        // inverse, so an animation one second long fits the flight. With gravity -20 and an upward
        // speed of 5 the flight takes 0.5 seconds and the speed is 2, unless the cap is lower.
        JuggleAnimeSpeed = std::min(std::fabs(gravity / velocity.y * 0.5f), MAX_JUGGLE_ANIMATION_SPEED);
    } else {
        JuggleAnimeSpeed = MAX_JUGGLE_ANIMATION_SPEED;
    }
    JuggleAngle = GameMath::Atan2(std::max(0.0f, m_pushForceSQ.y),
                                  m_pushForceSQ.x * m_pushForceSQ.x + m_pushForceSQ.z * m_pushForceSQ.z) *
                  kRadToDeg;
    // The push is spent here, so LogicUpdate doesn't apply it again on the next frame.
    m_preFreezeVelocity = {0.0f, 0.0f, 0.0f};
    m_pushForceSQ = {0.0f, 0.0f, 0.0f};
}

void Actor::OnPreSolve(const GPContact& contact, ::GPCollider* selfCollider, ::GPCollider* other) {
    if (other == nullptr || (other->categoryBits() & (GPFilterData::WALL | GPFilterData::WALL_THIN)) == 0)
        return;
    const ::GPBody* body = GPBody.get();
    if (body == nullptr) return;
    engine::Vector2 normal = contact.GetWorldManifold().GetNormal();
    // The manifold's normal points from collider A to B; turn it to point from the wall towards
    // this actor, so the test does not depend on which fixture the world lists first.
    if (contact.colliderA == selfCollider) normal = {-normal.x, -normal.y};
    const engine::Vector2 velocity = body->plainLinearVelocity().normalized();
    // Counts as an impact only when the actor moves into the wall steeply enough: the cosine
    // between its direction and the way into the wall has to reach IMPACT_WALL_COSINE, so sliding
    // along a wall is ignored.
    if (engine::Vector2::Dot(velocity, {-normal.x, -normal.y}) < IMPACT_WALL_COSINE) return;
    // Mirrors the direction at the wall, v - 2(v.n)n. Moving along (0.6, -0.8) against a normal of
    // (0, 1) gives (0.6, 0.8), which is a bounce heading of about 37 degrees.
    const float along = 2.0f * engine::Vector2::Dot(velocity, normal);
    const engine::Vector2 reflected{velocity.x - along * normal.x, velocity.y - along * normal.y};
    m_impactWall = true;
    m_impactWallBounceAngel = HeadingOf(reflected.x, reflected.y);
}

// ---- commands ----

void Actor::ApplyCommand(const InputCommand& command) {
    // The hook receives the stored copy, so it sees the same command that m_lastCommand keeps
    // afterwards.
    m_lastCommand = command;
    OnApplyCommand(m_lastCommand);
}

// ---- life cycle ----

void Actor::SendDead() {
    auto* message = GameEvent::Create<Actor_Dead>();
    message->actor = this;
    dispatcher().SendMessage(message);
}

// The body is woken before ResetActor, which sets its friction and damping. Actor_Born goes out
// last, when the reset is complete and if the actor survived it.
void Actor::Born() {
    m_birthTime = LogicTime::logicTime();
    alive = true;
    if (::GPBody* body = GPBody.get(); body != nullptr && !body->logicEnable())
        LogicBehaviour::LogicWakeup(body);
    const engine::Ref<Actor> self(this);
    ResetActor();
    if (self) dispatcher().SendMessage<Actor_Born>();
}

// Has no test for hp already being 0, so each call sends Actor_Dead, unlike KillActorCliff. It
// requests no state change itself.
void Actor::Die() {
    set_hp(0);
    SendDead();
}

// Ends the actor's part in the fight without destroying it. Collision is cut down before the
// message, so handlers find the final settings.
void Actor::Disappear() {
    alive = false;
    DisableLogicCollision();
    dispatcher().SendMessage<Actor_Disappear>();
}

void Actor::KillActorCliff() {
    if (hp() == 0) return;
    set_hp(0);
    const engine::Ref<Actor> self(this);
    SendDead();
    // A handler may have destroyed the actor.
    if (self) TryTransit(State_Die_Cliff, true);
}

// Puts the per-life values back to their defaults, lets OnResetActor adjust them, and then
// rebuilds collision and enters the born state. The order matters for subclasses: whatever
// OnResetActor writes to radius, height, sight or the flags stands, while collision values and the
// body's damping are written again after it.
void Actor::ResetActor() {
    m_freezeFrame = -1;
    set_hp(maxHp());
    if (!rootActor) rootActor = this;
    ::GPBody* body = GPBody.get();
    if (body != nullptr) body->groundFriction = Const_DefaultFriction;
    set_Damping(Const_DefaultDamping);
    JuggleAnimeSpeed = 1.0f;
    IsDodgingBody = IsLyingBody = IsSuperBalanced = IsDeadBody = IsHit = false;
    m_stunTime = 0.0f;
    CanControl = true;
    Physics_Radius = Const_Radius;
    Physics_Height = Const_Height;
    SightRadius = Const_SightRadius;
    SoftPushApply = true;
    SoftPushReceive = false;
    IsInfraredExposed = IsStealth = m_impactWall = OnStrike = false;
    LastDamageSender = nullptr;
    const engine::Ref<Actor> self(this);
    OnResetActor();
    if (!self) return;
    ResetLogicCollision();
    // The body pointer was taken before OnResetActor ran, so it is checked for having been
    // destroyed meanwhile.
    if (body != nullptr && engine::IsAlive(body)) body->SetLinearDamping(0.0f);
    if (::ActionPlayer::Player* player = ActionPlayer.get()) {
        // Manual mode leaves the stepping to LogicUpdate, which passes a zero time step while the
        // actor is frozen. ResetPlayer comes before the forced transition, so the born state
        // starts on a reset player.
        player->updateMode = ::ActionPlayer::PlayMode::Manual;
        player->ResetPlayer();
        if (!self) return;
        if (::ActionPlayer::StateMachine* machine = player->stateMachine())
            machine->ForceTransit(State_Born, 0.0f);
    }
}

void Actor::ResetLogicCollision() {
    m_collision.Physics_CollideBorder = 2;
    m_collision.Physics_CollideCliff = 2;
    m_collision.Physics_CollideWall = 2;
    m_collision.Physics_CollideWallThin = 2;
    m_collision.Physics_CollideEnemyActor = 0;
    m_collision.Physics_CollideEnemyBullet = 1;
    m_collision.Physics_CollideEnemySolidBullet = 1;
    m_collision.Physics_CollideEnemyBuilding = 2;
    m_collision.Physics_CollideFriendlyActor = 0;
    m_collision.Physics_CollideFriendlyBullet = 1;
    m_collision.Physics_CollideFriendlySolidBullet = 1;
    m_collision.Physics_CollideFriendlyBuilding = 2;
    // Comes after all the values are written, so the filter is built from the complete set.
    UpdateFilterData();
}

void Actor::DisableLogicCollision() {
    // A fresh set of values drops the unit, bullet and building entries back to their defaults.
    // The four terrain entries are then set as in ResetLogicCollision, so the actor still meets
    // borders, cliffs and walls.
    m_collision = UnitCollisionValues{};
    m_collision.Physics_CollideBorder = 2;
    m_collision.Physics_CollideCliff = 2;
    m_collision.Physics_CollideWall = 2;
    m_collision.Physics_CollideWallThin = 2;
    UpdateFilterData();
}

void Actor::OnMachineStop() {
    Disappear();
}

void Actor::Awake() {
    LogicUnit::Awake();
    PlayerId = -1;
    SubscribeGroundHandlers();
    ::ActionPlayer::Player* player = ActionPlayer.get();
    if (player == nullptr) return;
    // The machine may not be built yet, and its stop event can only be subscribed to once it
    // exists.
    if (player->stateMachine() == nullptr) player->Assemble();
    if (::ActionPlayer::StateMachine* machine = player->stateMachine()) {
        // Both the machine and the id are kept because UnsubscribeMachine needs them: the handler
        // captures this and must not outlive the actor.
        m_stopMachine = machine;
        m_stopId = machine->onStateMachineStop.Add([this](::ActionPlayer::State*) { OnMachineStop(); });
    }
}

void Actor::UnsubscribeMachine() {
    ::ActionPlayer::Player* player = ActionPlayer.get();
    // The machine belongs to the player: only a machine the player still holds can be reached.
    if (m_stopMachine != nullptr && player != nullptr && player->stateMachine() == m_stopMachine)
        m_stopMachine->onStateMachineStop.Remove(m_stopId);
    m_stopMachine = nullptr;
}

void Actor::OnDestroy() {
    UnsubscribeMachine();
    UnsubscribePreSolve();
    LogicUnit::OnDestroy();
}

void Actor::SubscribePreSolve() {
    ::GPCollider* collider = GPCollider.get();
    // Calling this again with the same collider does nothing. If the collider was replaced, the
    // old subscription is removed first, so OnPreSolve is never bound to two of them.
    if (collider == nullptr || m_preSolveCollider.get() == collider) return;
    UnsubscribePreSolve();
    collider->onPreSolve.Add(
        Delegate<void(const GPContact&, ::GPCollider*, ::GPCollider*)>::Bind<&Actor::OnPreSolve>(this));
    m_preSolveCollider = collider;
}

void Actor::UnsubscribePreSolve() {
    if (::GPCollider* collider = m_preSolveCollider.get())
        collider->onPreSolve.Remove(
            Delegate<void(const GPContact&, ::GPCollider*, ::GPCollider*)>::Bind<&Actor::OnPreSolve>(this));
    // After the reset a second call finds no collider, so OnLogicDestroy and OnDestroy can both
    // call this.
    m_preSolveCollider.reset();
}

// Actor_Created is sent before Born, so its handlers can still set values that ResetActor then
// uses, such as the maximum health. Wall contacts are subscribed to last, once the actor has
// survived its birth.
void Actor::LogicStart() {
    const engine::Ref<Actor> self(this);
    LogicUnit::LogicStart();
    if (!self) return;
    dispatcher().SendMessage<Actor_Created>();
    if (!self) return;
    Born();
    if (self) SubscribePreSolve();
}

void Actor::LogicUpdate() {
    if (!IsHit && LastDamageSender) LastDamageSender = nullptr;
    ::GPBody* body = GPBody.get();
    if (body != nullptr) {
        // The pose is taken before the state machine runs, so a freeze that starts during this
        // update holds the actor where the frame began.
        m_lockFreezePosition = body->position();
        m_lockFreezeRotation = body->rotation();
    }
    const engine::Ref<Actor> self(this);
    ::ActionPlayer::Player* player = ActionPlayer.get();
    if (player != nullptr && player->play) {
        if (::ActionPlayer::StateMachine* machine = player->stateMachine()) {
            const bool frozen = freezingFrame();
            // Undoes the Pause from FreezeFrame on the first frame past the freeze. A frozen
            // machine is still updated, but with no time passing.
            if (!frozen && machine->paused()) machine->Resume();
            machine->Update(frozen ? 0.0f : LogicTime::logicDeltaTime());
            if (!self) return;
        }
    }
    body = GPBody.get();
    // Asked again after the update, because a state may just have started a freeze. While frozen,
    // any gathered push stays in m_pushForceSQ and is released on the first free frame.
    if (freezingFrame()) {
        if (body != nullptr) {
            body->SetLinearVelocity({0.0f, 0.0f, 0.0f});
            body->SetPosition(m_lockFreezePosition, true);
            body->SetRotation(m_lockFreezeRotation, true);
        }
    } else if (!(m_pushForceSQ == engine::Vector3{0.0f, 0.0f, 0.0f})) {
        ApplyPush();
    }
    // Cleared only after the state machine has run, so states can react to a wall contact reported
    // since the last update.
    m_impactWall = false;
}

void Actor::LogicLateUpdate() {
    const engine::Ref<Actor> self(this);
    OnLogicLateUpdate();
    if (!self) return;
    // The charge refills from 0 to 1 over the cooldown: with a duration of 20 seconds and a step
    // of 0.05 each tick adds 0.0025. A duration of 0 or less never refills it here.
    if (LethalProtectionCDDuration > 0.0f && LethalProtectionCDValue < 1.0f)
        LethalProtectionCDValue =
            Clamp01(LethalProtectionCDValue + LogicTime::logicDeltaTime() / LethalProtectionCDDuration);
}

void Actor::OnLogicLateUpdate() {
    // A rate below 10 counts as 10, so the frame test and the share never divide by 0.
    const std::int32_t rate = std::max(LogicTime::logicTickRate, 10);
    // Recovery needs a living, wounded actor that has gone hpRecoverDelay without being damaged.
    // The frame test spaces the heals out: at 60 ticks per second they fall on frames divisible by
    // 6.
    if (hp() > 0 && (hpRecover > 0 || hpRecoverPercent > 0.0f) &&
        LogicTime::logicTime() - m_lastDamageTime >= hpRecoverDelay && hp() < maxHp() &&
        LogicTime::logicFrame() % (rate / 10) == 0) {
        const float perSecond =
            static_cast<float>(hpRecover) + hpRecoverPercent * static_cast<float>(maxHp()) / 100.0f;
        const engine::Ref<Actor> self(this);
        Heal(intarith::FloatToInt(perSecond * 10.0f / static_cast<float>(rate)), this);
        if (!self) return;
    }
    // StrikeAction sets this flag, so it can be read until the late update of the frame.
    OnStrike = false;
    const engine::Vector3 position = Physics_Position();
    // Remembers the last place where the living actor stood on the ground. Positions at a height
    // of -5 or below are left out, so a fall into the depths doesn't replace a usable spot.
    if (!IsAirborneAt(position) && hp() > 0 && position.y > -5.0f) LastOnGroundPosition = position;
}

void Actor::OnLogicDestroy() {
    // Written directly, so no death message is sent when the actor is removed from the logic.
    m_hp = 0;
    UnsubscribePreSolve();
    LogicUnit::OnLogicDestroy();
}

// ---- state and data ----

void Actor::VisitSimulatedState(engine::FieldVisitor& v) {
    LogicUnit::VisitSimulatedState(v);
    v.Field("PlayerId", PlayerId);
    v.Field("mp", mp);
    v.Field("alive", alive);
    v.Field("CanControl", CanControl);
    v.Field("IsAirborneBody", IsAirborneBody);
    v.Field("IsDodgingBody", IsDodgingBody);
    v.Field("IsJuggleBody", IsJuggleBody);
    v.Field("IsLyingBody", IsLyingBody);
    v.Field("IsSuperBalanced", IsSuperBalanced);
    v.Field("IsDeadBody", IsDeadBody);
    v.Field("IsHit", IsHit);
    v.Field("IsBlind", IsBlind);
    v.Field("IsStealth", IsStealth);
    v.Field("IsInfraredExposed", IsInfraredExposed);
    v.Field("m_freezeFrame", m_freezeFrame);
    v.Field("m_freezeHit", m_freezeHit);
    v.Field("m_pushForceSQ", m_pushForceSQ);
    v.Field("m_freezeDir", m_freezeDir);
    v.Field("m_stunTime", m_stunTime);
    v.Field("m_lastDamageTime", m_lastDamageTime);
    v.Field("LethalProtectionCDValue", LethalProtectionCDValue);
    v.Field("LethalProtectionStartTime", LethalProtectionStartTime);
    v.Field("JuggleAnimeSpeed", JuggleAnimeSpeed);
    v.Field("JuggleAngle", JuggleAngle);
    v.Field("LastOnGroundPosition", LastOnGroundPosition);
    // References by the unit id they name, never by address.
    std::int32_t lastDamageSender = LastDamageSender ? LastDamageSender->id : 0;
    std::int32_t lastJuggleAwaySender = LastJuggleAwaySender ? LastJuggleAwaySender->id : 0;
    // The ids are local copies with 0 for no sender, so a visitor that writes to them doesn't
    // change the references.
    v.Field("LastDamageSender", lastDamageSender);
    v.Field("LastJuggleAwaySender", lastJuggleAwaySender);
    VisitLoadoutState(*this, v);
}

void Actor::VisitFields(engine::FieldVisitor& v) {
    LogicUnit::VisitFields(v);
    v.Field("ActorModel", ActorModel);
    v.Field("AIController", AIController);
    v.Field("PlayerName", PlayerName);
    // Visited directly and not through set_maxHp, so current hp isn't rescaled here. ResetActor
    // later fills hp from this value.
    v.Field("m_maxHp", m_maxHp);
    v.Field("hpRecoverDelay", hpRecoverDelay);
    v.Field("hpRecover", hpRecover);
    v.Field("hpRecoverPercent", hpRecoverPercent);
    v.Field("mp", mp);
    v.Field("maxMp", maxMp);
    v.Field("mpRecoverDuration", mpRecoverDuration);
    v.Field("mpBonusScale", mpBonusScale);
    v.Field("balance", balance);
    v.Field("baseBalance", baseBalance);
    v.Field("pointTaker", pointTaker);
    v.Field("State_Idle", State_Idle);
    v.Field("State_Move", State_Move);
    v.Field("State_Attack", State_Attack);
    v.Field("State_Skill0", State_Skill0);
    v.Field("State_Skill1", State_Skill1);
    v.Field("State_Skill2", State_Skill2);
    v.Field("State_Ultra", State_Ultra);
    v.Field("State_Born", State_Born);
    v.Field("State_Hit_Stand", State_Hit_Stand);
    v.Field("State_Hit_StandBack", State_Hit_StandBack);
    v.Field("State_Hit_Juggle", State_Hit_Juggle);
    v.Field("State_Hit_JuggleDown", State_Hit_JuggleDown);
    v.Field("State_Hit_JuggleAway", State_Hit_JuggleAway);
    v.Field("State_Hit_JuggleSpin", State_Hit_JuggleSpin);
    v.Field("State_Hit_JuggleOnWall", State_Hit_JuggleOnWall);
    v.Field("State_Hit_Stun", State_Hit_Stun);
    v.Field("State_Fall", State_Fall);
    v.Field("State_FallAway", State_FallAway);
    v.Field("State_FallOnWall", State_FallOnWall);
    v.Field("State_Rise", State_Rise);
    v.Field("State_RiseB", State_RiseB);
    v.Field("State_Roll", State_Roll);
    v.Field("State_Die", State_Die);
    v.Field("State_Die_Cliff", State_Die_Cliff);
    v.Field("State_InstantRespawn", State_InstantRespawn);
    v.Field("SightRadius", SightRadius);
    v.Field("MoveSpeedScale", MoveSpeedScale);
    v.Field("IsAirborneBody", IsAirborneBody);
    v.Field("IsDodgingBody", IsDodgingBody);
    v.Field("IsJuggleBody", IsJuggleBody);
    v.Field("IsLyingBody", IsLyingBody);
    v.Field("IsSuperBalanced", IsSuperBalanced);
    v.Field("IsDeadBody", IsDeadBody);
    v.Field("RollDistanceScale", RollDistanceScale);
    v.Field("RollSpeedScale", RollSpeedScale);
    v.Field("FoolDamageScale", FoolDamageScale);
    v.Field("damageScale", damageScale);
    v.Field("HitDamageScale", HitDamageScale);
    v.Field("MpDamageBonusScale", MpDamageBonusScale);
    v.Field("DamageRecoverScale", DamageRecoverScale);
    v.Field("Const_DefaultMoveSpeed", Const_DefaultMoveSpeed);
    v.Field("Const_DefaultMoveAcceleration", Const_DefaultMoveAcceleration);
    v.Field("Const_DefaultTurnSpeed", Const_DefaultTurnSpeed);
    v.Field("Const_Radius", Const_Radius);
    v.Field("Const_Height", Const_Height);
    v.Field("Const_SightRadius", Const_SightRadius);
    v.Field("Const_DefaultFriction", Const_DefaultFriction);
    v.Field("Const_DefaultDamping", Const_DefaultDamping);
    v.Field("CanSeeThrough", CanSeeThrough);
    v.Field("LethalProtectionRatio", LethalProtectionRatio);
    v.Field("LethalProtectionCDValue", LethalProtectionCDValue);
    v.Field("LethalProtectionCDDuration", LethalProtectionCDDuration);
    v.Field("LethalProtectionDuration", LethalProtectionDuration);
}

/*
 * Replays a Lilith from a queue of records. Each logic update first plays the records that exceed
 * the delay, or advances the puppet's own state machine when there are none, and then appends her
 * current frame. Playing a record sets freeze, state and pose in that order and keeps the record
 * as the base for the next comparison. The late update sends the puppet to its disappear state
 * once her ultimate is over or there is no Lilith to follow.
 */
#include "units/lilith_puppet_actor.h"

#include "actionplayer/state.h"
#include "actionplayer/state_machine.h"
#include "core/logic_time.h"
#include "engine/mathf.h"
#include "engine/type_registry.h"
#include "math/vector_ext_game.h"
#include "physics/gp_body.h"
#include "physics/gp_collider.h"

FRAY_REGISTER_TYPE(LilithPuppet_Actor, "LilithPuppet_Actor", "Units/LilithPuppet_Actor");

namespace {

::ActionPlayer::StateMachine* MachineOf(const LogicUnit& unit) {
    ::ActionPlayer::Player* player = unit.ActionPlayer.get();
    return player != nullptr ? player->stateMachine() : nullptr;
}

}  // namespace

// ---- shared values ----

#define FRAY_PUPPET_SHARED(Type, Name)                                    \
    Type LilithPuppet_Actor::Name() const {                               \
        const Lilith_Actor* lilith = follow();                            \
        return lilith != nullptr ? lilith->Name() : Lilith_Actor::Name(); \
    }                                                                     \
    void LilithPuppet_Actor::set_##Name(Type value) {                     \
        if (Lilith_Actor* lilith = follow())                              \
            lilith->set_##Name(std::move(value));                         \
        else                                                              \
            Lilith_Actor::set_##Name(std::move(value));                   \
    }

// This list decides what is shared: each line defines a getter and a setter that go to the
// followed Lilith, or to the puppet's own base fields without one. A value not listed here, such
// as the charge rate, stays the puppet's own.
FRAY_PUPPET_SHARED(float, Skill0_Const_DamageScaleMax)
FRAY_PUPPET_SHARED(float, Skill0_Const_Duration)
FRAY_PUPPET_SHARED(float, Skill0_Const_MoveSpeed)
FRAY_PUPPET_SHARED(float, Skill0_Const_DamageRatio)
FRAY_PUPPET_SHARED(float, Skill0_Const_CooldownTime)
FRAY_PUPPET_SHARED(std::string, State_Skill0_Back)
FRAY_PUPPET_SHARED(std::string, State_Skill0_Break)
FRAY_PUPPET_SHARED(bool, Skill0_StartDamageScaleCooldown)
FRAY_PUPPET_SHARED(bool, Skill0_IsGhostState)
FRAY_PUPPET_SHARED(float, Skill0_StartTime)
FRAY_PUPPET_SHARED(std::int32_t, Skill1_Const_Damage)
FRAY_PUPPET_SHARED(std::int32_t, Skill1_Const_FreezeFrame)
FRAY_PUPPET_SHARED(engine::Vector3, Skill1_Const_Push)
FRAY_PUPPET_SHARED(float, Skill1_Const_DistanceScale)

#undef FRAY_PUPPET_SHARED

float LilithPuppet_Actor::Skill0_DamageScale() const {
    const Lilith_Actor* lilith = follow();
    // Asking her for the finished scale makes it use her charge rate. Computing it here would
    // combine her maximum with the puppet's own rate.
    return lilith != nullptr ? lilith->Skill0_DamageScale() : Lilith_Actor::Skill0_DamageScale();
}

// ---- life cycle ----

void LilithPuppet_Actor::OnCreate(LogicUnit* creator) {
    Lilith_Actor::OnCreate(creator);
    // The cast gives null for any other creator; nothing is recorded then, and the shared values
    // fall back to the puppet's own.
    followActor = dynamic_cast<Lilith_Actor*>(creator);
    m_records.clear();
    m_records.shrink_to_fit();
    m_inspection.clear();
    // A negative delay counts as 0. A delay of 10 reserves room for 20 records, so the copy made
    // in every update seldom has to allocate.
    m_inspection.reserve(static_cast<std::size_t>(std::max(0, frameDelay)) * 2);
    // The empty state name differs from any real one, so the first named record always forces a
    // transition.
    m_lastRecord = StateRecord{};
    m_forwardOffset = 0.0f;
    playAsPuppet = true;
}

void LilithPuppet_Actor::LogicAwake() {
    Lilith_Actor::LogicAwake();
    // With no category bit set, a mask test against this collider gives 0.
    if (::GPCollider* collider = GPCollider.get()) collider->SetCategoryBits(0);
}

void LilithPuppet_Actor::ResetLogicCollision() {
    m_collision = UnitCollisionValues{};
    UpdateFilterData();
}

void LilithPuppet_Actor::FreezeFrame(std::int32_t count, bool beHit) {
    (void)count;
    (void)beHit;
}

// Replaces the actor's update: the state machine advances only here, from the records.
void LilithPuppet_Actor::LogicUpdate() {
    const engine::Ref<LilithPuppet_Actor> self(this);
    const std::size_t delay = static_cast<std::size_t>(std::max(0, frameDelay));
    // With a delay of 3, updates 1 to 4 start with 0 to 3 records and run the puppet's own state;
    // update 5 starts with 4 and plays the one from update 1.
    if (m_records.size() > delay && playAsPuppet) {
        // Normally runs once. If playAsPuppet was off for a while, the queue has kept growing, and
        // the whole surplus is played in one update.
        while (m_records.size() > delay) {
            PlayState();
            if (!self) return;
        }
    } else {
        PlayOwnState();
        if (!self) return;
    }
    // Recorded after playing, so even with a delay of 0 a record waits until the next update.
    RecordState();
    m_inspection.assign(m_records.begin(), m_records.end());
}

// Replaces the actor's and the player actor's late update: no key states to age.
void LilithPuppet_Actor::LogicLateUpdate() {
    const Lilith_Actor* lilith = follow();
    if (lilith != nullptr && lilith->Ultra_Using) return;
    const ::ActionPlayer::State* state = currentState();
    // The name check keeps the puppet from entering the state again on every frame while it is
    // disappearing.
    if (state == nullptr || state->stateName() != State_Disappear) TryTransit(State_Disappear, false);
}

void LilithPuppet_Actor::RecordState() {
    const Lilith_Actor* lilith = follow();
    if (lilith == nullptr) return;
    StateRecord record;
    if (const ::GPBody* body = lilith->GPBody.get()) {
        record.position = body->position();
        record.velocity = body->linearVelocity();
        record.rotation = body->rotation();
    }
    if (const ::ActionPlayer::State* state = lilith->currentState()) {
        record.stateName = state->stateName();
        record.stateTime = state->stateTime();
    }
    record.freezeFrame = lilith->freezingFrame();
    record.beHit = lilith->freezeHit();
    m_records.push_back(std::move(record));
}

void LilithPuppet_Actor::PlayState() {
    if (m_records.empty()) return;
    // Taken out of the queue before any transition runs, so the record stays valid whatever the
    // transition does to the puppet.
    const StateRecord record = std::move(m_records.front());
    m_records.pop_front();
    const engine::Ref<LilithPuppet_Actor> self(this);
    ::ActionPlayer::StateMachine* machine = MachineOf(*this);
    if (record.freezeFrame) {
        // Reaches one frame ahead; the next record either extends the freeze or clears it.
        m_freezeFrame = LogicTime::logicFrame() + 1;
        m_freezeHit = record.beHit;
    } else {
        // -1, the actor's "no freeze": 0 would still count as freezing on logic frame 0.
        m_freezeFrame = -1;
        m_freezeHit = false;
        if (machine != nullptr && machine->paused()) machine->Resume();
    }
    if (machine != nullptr) {
        // A changed name, or a state time that went backwards, means she entered a state anew: the
        // same state at 0.50 and then at 0.02 is restarted.
        if (record.stateName.empty()) {
            // Her machine had no state (it stopped when she died): there is no state to go to, so
            // the puppet plays on in its own.
            machine->Update(LogicTime::logicDeltaTime());
        } else if (record.stateName != m_lastRecord.stateName || record.stateTime < m_lastRecord.stateTime) {
            // Entered at once and advanced in the same call, so the puppet's state time matches.
            machine->ForceTransit(record.stateName);
            if (!self) return;
            // Fetched again because the transition may have changed the action player or its
            // machine.
            machine = MachineOf(*this);
            if (machine != nullptr) machine->Update(record.stateTime);
        } else {
            // Advances by the difference in her state time: from 0.10 to 0.15 is a step of 0.05,
            // and an unchanged time is a step of 0.
            machine->Update(record.stateTime - m_lastRecord.stateTime);
        }
        if (!self) return;
    }
    // Eases in a little with each record played: towards an offset of 2 at a scale of 0.15, it
    // goes from 0 to 0.3 and then to 0.555.
    m_forwardOffset = engine::Mathf::Lerp(m_forwardOffset, Ultra_ForwardOffset, OffsetLerpScale);
    if (::GPBody* body = GPBody.get()) {
        body->SetRotation(record.rotation, false);
        const engine::Vector3 forward = VectorExt::PlainRotateGame({0.0f, 0.0f, 1.0f}, record.rotation);
        body->SetPosition(record.position + forward * m_forwardOffset, false);
        body->SetLinearVelocity(record.velocity);
    }
    // Must come last, since the state comparisons above need the previous record.
    m_lastRecord = record;
}

void LilithPuppet_Actor::PlayOwnState() {
    if (::ActionPlayer::StateMachine* machine = MachineOf(*this))
        machine->Update(LogicTime::logicDeltaTime());
}

// ---- data ----

void LilithPuppet_Actor::VisitSimulatedState(engine::FieldVisitor& v) {
    Lilith_Actor::VisitSimulatedState(v);
    v.Field("followActor", followActor);
    v.Field("frameDelay", frameDelay);
    v.Field("playAsPuppet", playAsPuppet);
    v.Field("OffsetLerpScale", OffsetLerpScale);
    v.Field("State_Disappear", State_Disappear);
    // Only the length of the queue is visited, through a local copy, so a visitor cannot resize
    // the queue.
    auto queued = static_cast<std::int32_t>(m_records.size());
    v.Field("records.Count", queued);
    v.Field("lastRecord.stateName", m_lastRecord.stateName);
    v.Field("lastRecord.stateTime", m_lastRecord.stateTime);
    v.Field("forwardOffset", m_forwardOffset);
}

void LilithPuppet_Actor::VisitFields(engine::FieldVisitor& v) {
    Lilith_Actor::VisitFields(v);
    v.Field("frameDelay", frameDelay);
    v.Field("playAsPuppet", playAsPuppet);
    v.Field("OffsetLerpScale", OffsetLerpScale);
    v.Field("State_Disappear", State_Disappear);
}

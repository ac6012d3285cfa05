/*
 * Drives a bot through two coroutines: a decision loop that picks the enemy and switches aiState,
 * and one task routine per state that turns positions into input commands. They meet in targetUnit
 * and hasTargetPosition: the loop writes the first, and the move task clears the second on
 * arrival. The loop acts only while active and homeOpening are both set. Starting a task stops the
 * previous one, so the path buffer m_corners has one user at a time.
 */
#include "bots/bot_controller.h"

#include <algorithm>

#include "bots/ai_equip_list.h"
#include "bots/battle_bot_world.h"
#include "bots/bot_rules.h"
#include "engine/field_visitor.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/time.h"

namespace bots {
namespace {

std::vector<BotController*>& Registry() {
    static std::vector<BotController*> controllers;
    return controllers;
}

}  // namespace

BotController::BotController() : m_dice(std::make_unique<EngineDice>()) {
    m_corners.reserve(kBotPathCorners);
    Registry().push_back(this);
}

BotController::~BotController() {
    auto& list = Registry();
    // Fills the gap with the last entry, so the order changes: removing A from A, B, C leaves C,
    // B.
    auto it = std::find(list.begin(), list.end(), this);
    if (it != list.end()) {
        *it = list.back();
        list.pop_back();
    }
}

const std::vector<BotController*>& BotController::aiControllers() {
    return Registry();
}

void BotController::SetWorld(std::unique_ptr<BotWorld> world) {
    m_world = std::move(world);
}

void BotController::SetDice(std::unique_ptr<BotDice> dice) {
    // A null argument keeps the current dice, because the draws dereference m_dice without a test.
    if (dice) m_dice = std::move(dice);
}

void BotController::Awake() {
    // A world installed earlier through SetWorld is kept.
    if (!m_world) m_world = std::make_unique<BattleBotWorld>(*this);
    active = false;
    homeOpening = false;
}

void BotController::OnEnable() {
    LoadEquipList();
    OnActiveAI();
}

void BotController::OnDestroy() {
    // The battle world unsubscribes its handlers with itself.
    m_world.reset();
}

void BotController::LoadEquipList() {
    if (!m_world) return;
    const auto heroId = m_world->HeroId(m_world->PlayerId());
    // Without a player record the current purchase list stays as it is, while a missing resource
    // below empties it.
    if (!heroId) return;
    const AIEquipList* lists = engine::Resources::Load<AIEquipList>(AIEquipList::RESOURCE_PATH);
    if (lists == nullptr) {
        engine::Debug::LogWarning(
            "Bot equipment lists \"AIData/AIEquipList\" are missing: the bot buys nothing");
        m_equipment.Reset({});
        return;
    }
    m_equipment.Reset(lists->EquipListForActor(*heroId));
}

void BotController::OnActiveAI() {
    // Stops the earlier loop first, so repeated activation leaves one decision loop. Setting
    // m_reborn sends the next step with a living actor through the reset to Idle.
    if (m_decision) StopCoroutine(m_decision);
    m_decision = StartCoroutine(CoDecisionUpdate());
    m_reborn = true;
}

void BotController::OnDisactiveAI() {
    if (m_decision) StopCoroutine(m_decision);
    m_decision = {};
    // The task stops before the release is sent, or it could steer again afterwards.
    StopTask();
    CommandMoveEnd();
    hasTargetPosition = false;
}

void BotController::OnActorBorn() {
    m_reborn = true;
}

void BotController::OnHomeOpen() {
    homeOpening = true;
}

void BotController::UpdateEquipment() {
    m_equipment.Update(*m_world);
}

engine::Coroutine BotController::CoDecisionUpdate() {
    // Read once per activation: a later change reaches this loop only when it is restarted,
    // whereas ApproachStep reads the field on each call.
    const float interval = decisionUpdateInterval;
    for (;;) {
        // One pass is one decision step: break goes on to the wait below, and continue repeats the
        // step with a fresh view.
        for (;;) {
            if (!(active && homeOpening) || !m_world) break;
            UpdateEquipment();
            const auto self = m_world->Self();
            if (!self) break;
            // Path queries start from the agent, so it is moved to the actor's logic position
            // before a task plans from it.
            m_world->PlaceAgent(self->position);
            if (self->hp == 0) {
                // Needed apart from SwitchState, which does nothing when the state is already
                // Dead.
                StopTask();
                SwitchState(AIState::Dead);
                targetUnit = 0;
                break;
            }
            // The reset spans two frames and then reads the actor again, since self is outdated by
            // then. The flag falls only after the second wait, so another birth signalled in
            // between is covered by the same reset.
            if (m_reborn) {
                co_await engine::NextFrame{};
                targetUnit = 0;
                SwitchState(AIState::Idle);
                co_await engine::NextFrame{};
                m_reborn = false;
                continue;
            }
            // Only the agent moved since the view was read: the default choice takes it.
            const auto target = [this, &self] {
                // Clears the pointer on every way out of the lambda, so a later GetEngageTarget
                // call cannot read a view that no longer exists.
                struct Clear {
                    const BotUnitView*& slot;
                    ~Clear() { slot = nullptr; }
                } clear{m_stepSelf = &*self};
                return GetEngageTarget();
            }();
            targetUnit = target ? target->id : 0;
            // A target outranks a destination. A walking bot that meets an enemy goes to Combat
            // with hasTargetPosition still set, and returns to Move with a new path once no target
            // is left.
            switch (aiState) {
                case AIState::Combat:
                    if (!target) SwitchState(hasTargetPosition ? AIState::Move : AIState::Idle);
                    break;
                case AIState::Move:
                    if (target) {
                        SwitchState(AIState::Combat);
                    } else if (!hasTargetPosition) {
                        SwitchState(AIState::Idle);
                    }
                    break;
                case AIState::Idle:
                // Dead can also be left without a birth signal, once hp is not 0 and a target or
                // destination exists.
                case AIState::Dead:
                    if (target) {
                        SwitchState(AIState::Combat);
                    } else if (hasTargetPosition) {
                        SwitchState(AIState::Move);
                    }
                    break;
            }
            break;
        }
        co_await engine::WaitForSeconds{interval};
    }
}

std::optional<BotUnitView> BotController::GetEngageTarget() {
    // Inside a decision step the view already read is reused; a call from elsewhere reads the
    // actor afresh.
    if (m_stepSelf != nullptr) return PickEngageTargetFor(*m_stepSelf);
    const auto self = m_world->Self();
    if (!self) return std::nullopt;
    return PickEngageTargetFor(*self);
}

std::optional<BotUnitView> BotController::PickEngageTargetFor(const BotUnitView& self) {
    // Only the candidates: the choice passes over the others.
    m_world->CollectEngageCandidates(self.team, m_actors);
    return PickEngageTarget(self, m_actors, engageDistance);
}

void BotController::SwitchState(AIState toState) {
    // Keeps the running task alive when a decision step confirms the current state.
    if (toState == aiState) return;
    switch (toState) {
        case AIState::Combat:
            StartTask(CoCombat());
            break;
        case AIState::Move:
            StartTask(CoMove());
            break;
        case AIState::Idle:
        case AIState::Dead:
            StartTask(CoIdle());
            break;
    }
    aiState = toState;
}

void BotController::StartTask(engine::Coroutine routine) {
    StopTask();
    m_currentTask = StartCoroutine(std::move(routine));
}

void BotController::StopTask() {
    if (m_currentTask) StopCoroutine(m_currentTask);
    m_currentTask = {};
}

bool BotController::CatchChance(float chance) {
    // The comparison is strict: a chance of 0 never succeeds, and a chance of 1 fails only on a
    // draw of exactly 1.
    return m_dice->Value() < chance;
}

std::optional<engine::Vector3> BotController::SelfPosition() const {
    if (!m_world) return std::nullopt;
    return m_world->SelfPosition();
}

std::optional<engine::Vector3> BotController::TargetPosition() const {
    if (targetUnit == 0 || !m_world) return std::nullopt;
    return m_world->UnitPosition(targetUnit);
}

std::optional<LogicUnitTeam> BotController::ActorTeam() const {
    if (!m_world) return std::nullopt;
    return m_world->SelfTeam();
}

bool BotController::OnPosition(engine::Vector3 position) const {
    const auto self = SelfPosition();
    return self && bots::OnPosition(*self, position);
}

engine::Vector3 BotController::Destination() const {
    // Read on each call, so a moving node is followed.
    if (const engine::Node* node = targetTransform.get()) return node->transform().position();
    return targetPosition;
}

bool BotController::CheckTargetPositionChanged(engine::Vector3 lastDestination) const {
    return TargetPositionChanged(Destination(), lastDestination);
}

void BotController::SendCommand(InputCommand::ButtonType btn, InputCommand::CommandType type,
                                engine::Vector2 dir, std::int32_t index) {
    if (!m_world) return;
    InputCommand command;
    command.btn = btn;
    command.cmd = type;
    command.set_pos(dir);
    command.index = index;
    m_world->AddCommand(m_world->PlayerId(), command);
}

void BotController::SendCommandToTarget(InputCommand::ButtonType btn, InputCommand::CommandType type,
                                        engine::Vector3 pos, std::int32_t index) {
    const auto self = SelfPosition();
    // Without an own position the command still goes out, with a zero direction.
    SendCommand(btn, type, self ? PlaneDirection(*self, pos) : engine::Vector2{0.0f, 0.0f}, index);
}

void BotController::CommandMoveTowards(engine::Vector3 pos) {
    SendCommandToTarget(InputCommand::ButtonType::Move, InputCommand::CommandType::Drag, pos, 0);
}

void BotController::CommandMoveEnd() {
    SendCommand(InputCommand::ButtonType::Move, InputCommand::CommandType::Release, {0.0f, 0.0f}, 0);
}

void BotController::CommandAttackAndMoveTowards(engine::Vector3 pos) {
    const auto self = SelfPosition();
    const engine::Vector2 dir = self ? PlaneDirection(*self, pos) : engine::Vector2{0.0f, 0.0f};
    // All three commands share one direction. The press is followed at once by its release, so the
    // attack button is not left held.
    SendCommand(InputCommand::ButtonType::Move, InputCommand::CommandType::Drag, dir, 0);
    SendCommand(InputCommand::ButtonType::Attack, InputCommand::CommandType::Press, dir, 0);
    SendCommand(InputCommand::ButtonType::Attack, InputCommand::CommandType::Release, dir, 0);
}

void BotController::PurchaseEquipment(std::int32_t index, std::int32_t slotIndex) {
    if (!m_world) return;
    m_world->AddCommand(m_world->PlayerId(), InputCommand::Equip(index, slotIndex));
}

engine::Coroutine BotController::CoIdle() {
    co_return;
}

engine::Coroutine BotController::CoMove() {
    for (;;) {
        co_await engine::NextFrame{};
        engine::Vector3 destination = Destination();
        // Retries once a frame until a path exists, reading the destination again each time.
        while (!m_world->CalculatePath(destination, m_corners)) {
            co_await engine::NextFrame{};
            destination = Destination();
        }
        bool replan = false;
        // The first corner is the start; the destination itself is the last stop.
        const std::size_t stops = m_corners.size();
        // With three corners the stops are corner 1, corner 2 and then the destination.
        for (std::size_t i = 1; i <= stops && !replan; ++i) {
            const engine::Vector3 stop = i < stops ? m_corners[i] : destination;
            for (;;) {
                if (OnPosition(stop)) break;
                // Compares with the destination the path was planned for, not last frame's, so
                // slow drift adds up until it forces a new path.
                if (CheckTargetPositionChanged(destination)) {
                    replan = true;
                    break;
                }
                CommandMoveTowards(stop);
                co_await engine::NextFrame{};
            }
        }
        if (replan) continue;
        CommandMoveEnd();
        // The next decision step sees the cleared flag and, without a target, switches to Idle,
        // which ends this routine. A destination set before that step resumes the loop here.
        hasTargetPosition = false;
        // Arrived: one release, then rest until a new destination is given.
        while (!hasTargetPosition) co_await engine::NextFrame{};
    }
}

void BotController::BeginApproach(engine::Vector3 destination) {
    m_walkStart = engine::Time::timeAsDouble();
    m_walkCorner = 0;
    // An empty corner list makes the first ApproachStep return false, so a failed query ends the
    // walk at once.
    if (!m_world->CalculatePath(destination, m_corners)) m_corners.clear();
}

bool BotController::ApproachStep() {
    // Limits a walk to one decision interval, after which the caller measures the distance again.
    // At 60 frames a second the default 0.1 s gives about six steps.
    if (engine::Time::timeAsDouble() - m_walkStart >= decisionUpdateInterval) return false;
    while (m_walkCorner < m_corners.size() && OnPosition(m_corners[m_walkCorner])) ++m_walkCorner;
    if (m_walkCorner >= m_corners.size()) return false;
    CommandMoveTowards(m_corners[m_walkCorner]);
    return true;
}

engine::Coroutine BotController::CoCombat() {
    for (;;) {
        const auto self = SelfPosition();
        const auto target = TargetPosition();
        if (!target || !self) {
            CommandMoveEnd();
            co_return;
        }
        // The limit is squared, so it means 2 metres: an offset of (1.5, 1.5) gives 4.5 and walks,
        // (1, 1) gives 2 and attacks.
        if (PlaneDistanceSQ(*self, *target) > 4.0f) {
            BeginApproach(*target);
            while (ApproachStep()) co_await engine::NextFrame{};
        } else {
            // Four even draws delay the attack by zero to four frames, two on average, so the
            // blows come irregularly.
            for (int i = 0; i < 4; ++i) {
                if (m_dice->Value() < 0.5f) co_await engine::NextFrame{};
            }
            // Frames may have passed during the delay, so the target's position is read again and
            // the attack dropped if it is gone.
            if (const auto now = TargetPosition()) CommandAttackAndMoveTowards(*now);
        }
        // Also keeps the loop from spinning within one frame when no path was found.
        co_await engine::NextFrame{};
    }
}

}  // namespace bots

namespace bots {

void BotController::VisitFields(engine::FieldVisitor& v) {
    // The base fields are visited first; run-time state such as aiState is not passed to the
    // visitor.
    ActorAIController::VisitFields(v);
    v.Field("engageDistance", engageDistance);
    v.Field("decisionUpdateInterval", decisionUpdateInterval);
}

}  // namespace bots

// The bot controller core: switching on and off, the decision step ten times a second with its
// state machine, the enemy to engage, equipment buying, the command builders, path following and
// the default combat routine. It runs in frame routines on engine time and reads the battle only
// through its BotWorld; it acts only by adding input commands for its player.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "bots/bot_world.h"
#include "bots/equip_buyer.h"
#include "engine/coroutine.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "engine/vector2.h"
#include "engine/vector3.h"
#include "units/actor_ai_controller.h"

namespace bots {

enum class AIState : std::int32_t { Idle = 0, Combat = 1, Move = 2, Dead = 3 };

class BotController : public ActorAIController {
public:
    BotController();
    ~BotController() override;

    AIState aiState = AIState::Idle;
    /// Registry id of the enemy being fought; 0 for none. Rewritten by every decision step.
    std::uint16_t targetUnit = 0;
    /// A destination is set; cleared on arrival and on deactivation.
    bool hasTargetPosition = false;
    /// Destination object; when set its position is the destination.
    engine::Ref<engine::Node> targetTransform;
    /// Destination used when targetTransform is not set.
    engine::Vector3 targetPosition{};
    /// Radius within which enemies are engaged, metres (authored per hero).
    float engageDistance = 8.0f;
    /// Period of the decision step, seconds of engine time.
    float decisionUpdateInterval = 0.1f;
    /// The home gates have opened.
    bool homeOpening = false;

    /// Every controller in existence (swap-with-last removal).
    static const std::vector<BotController*>& aiControllers();

    /// Replaces the battle world (tests, tools). Call before the component is enabled.
    void SetWorld(std::unique_ptr<BotWorld> world);
    void SetDice(std::unique_ptr<BotDice> dice);
    BotWorld& world() { return *m_world; }
    BotDice& dice() { return *m_dice; }
    const EquipBuyer& equipment() const { return m_equipment; }
    /// Starts the purchase list afresh (the enable hook loads it from "AIData/AIEquipList").
    void SetEquipList(std::vector<std::int32_t> list) { m_equipment.Reset(std::move(list)); }

    void OnActiveAI() override;
    void OnDisactiveAI() override;
    /// The actor was born (again).
    void OnActorBorn();
    /// The home gates opened.
    void OnHomeOpen();

    /// The enemy to fight now, or nullopt; the decision step's overridable choice.
    virtual std::optional<BotUnitView> GetEngageTarget();
    void SwitchState(AIState toState);
    void StartTask(engine::Coroutine routine);
    void StopTask();
    /// A uniform draw in [0, 1] is below `chance`.
    bool CatchChance(float chance);
    bool OnPosition(engine::Vector3 position) const;
    bool CheckTargetPositionChanged(engine::Vector3 lastDestination) const;
    /// The current destination: targetTransform's position if set, else targetPosition.
    engine::Vector3 Destination() const;
    /// The team of the controller's actor; nullopt when the actor (or the world) is gone.
    std::optional<LogicUnitTeam> ActorTeam() const;

    // Command builders: each adds one command for the actor's player.
    void SendCommand(InputCommand::ButtonType btn, InputCommand::CommandType type, engine::Vector2 dir,
                     std::int32_t index);
    void SendCommandToTarget(InputCommand::ButtonType btn, InputCommand::CommandType type,
                             engine::Vector3 pos, std::int32_t index);
    void CommandMoveTowards(engine::Vector3 pos);
    void CommandMoveEnd();
    void CommandAttackAndMoveTowards(engine::Vector3 pos);
    void PurchaseEquipment(std::int32_t index, std::int32_t slotIndex);

    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    virtual engine::Coroutine CoIdle();
    virtual engine::Coroutine CoCombat();
    virtual engine::Coroutine CoMove();
    engine::Coroutine CoDecisionUpdate();

    /// The actor's logic position; nullopt when the actor is gone.
    std::optional<engine::Vector3> SelfPosition() const;
    /// The target's logic position; nullopt without a target.
    std::optional<engine::Vector3> TargetPosition() const;

    /// Path following for one decision interval: BeginApproach queries a path to `destination`,
    /// then each ApproachStep sends one steering command and answers true while the walk goes on
    /// (the caller waits one frame between steps).
    void BeginApproach(engine::Vector3 destination);
    const std::vector<engine::Vector3>& PathCorners() const { return m_corners; }
    bool ApproachStep();

private:
    void LoadEquipList();
    void UpdateEquipment();
    std::optional<BotUnitView> PickEngageTargetFor(const BotUnitView& self);

    std::unique_ptr<BotWorld> m_world;
    std::unique_ptr<BotDice> m_dice;
    EquipBuyer m_equipment;
    bool m_reborn = false;
    engine::CoroutineHandle m_currentTask;
    engine::CoroutineHandle m_decision;
    /// Corner buffer of every path query, reserved once.
    std::vector<engine::Vector3> m_corners;
    /// The engage choice's candidates, refilled every decision step (kept to reuse it).
    std::vector<BotUnitView> m_actors;
    /// The decision step's view of the actor while it asks for the engage target (nullptr
    /// otherwise): nothing between its read and the choice changes the actor.
    const BotUnitView* m_stepSelf = nullptr;
    std::size_t m_walkCorner = 0;
    double m_walkStart = 0.0;
};

}  // namespace bots

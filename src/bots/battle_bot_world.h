// The bot's world in a running battle: its actor (found above the controller), the match
// manager's actor registry, the player records, the equipment offer, the PP purse, the
// visibility ray test, the navigation agent on the controller's node and the active frame stream.
#pragma once

#include "bots/bot_world.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_path.h"
#include "engine/ref.h"

class Actor;

namespace bots {

class BotController;

/// How a bot reads the energy of a hero skill that spends it; installed by the hero that has one.
struct BotHeroHooks {
    static inline float (*skill0Energy)(const Actor& actor) = nullptr;
};

class BattleBotWorld final : public BotWorld {
public:
    /// Finds the actor above the controller and subscribes the controller to the actor's births
    /// and to the opening of the home gates.
    explicit BattleBotWorld(BotController& controller);
    ~BattleBotWorld() override;
    BattleBotWorld(const BattleBotWorld&) = delete;
    BattleBotWorld& operator=(const BattleBotWorld&) = delete;

    std::optional<BotUnitView> Self() const override;
    std::int32_t PlayerId() const override;
    BotHeroState Hero() const override;
    void ForEachActor(const std::function<void(const BotUnitView&)>& visit) const override;
    std::optional<BotUnitView> Unit(std::uint16_t id) const override;
    std::optional<engine::Vector3> SelfPosition() const override;
    std::optional<LogicUnitTeam> SelfTeam() const override;
    std::optional<engine::Vector3> UnitPosition(std::uint16_t id) const override;
    void CollectActors(std::vector<BotUnitView>& out) const override;
    void CollectEngageCandidates(LogicUnitTeam team, std::vector<BotUnitView>& out) const override;
    bool Shootable(std::uint16_t id) const override;
    std::optional<std::int32_t> HeroId(std::int32_t playerId) const override;
    std::optional<std::int32_t> OfferIndex(std::int32_t playerId, std::int32_t equipId) const override;
    std::int32_t OfferCost(std::int32_t playerId, std::int32_t index) const override;
    bool ValidatePP(std::int32_t playerId, std::int32_t cost) const override;
    void PlaceAgent(engine::Vector3 position) override;
    bool CalculatePath(engine::Vector3 destination, std::vector<engine::Vector3>& corners) override;
    void AddCommand(std::int32_t playerId, const InputCommand& command) override;

private:
    void OnActorBorn();
    void OnHomeOpen();
    Actor* FindActor(std::uint16_t id) const;
    /// The controller's navigation agent: the one found last while it lives (a component never
    /// changes its node), else a new search (none when the node has none).
    engine::NavMeshAgent* Agent();

    BotController& m_controller;
    engine::Ref<Actor> m_actor;
    /// The actor whose dispatcher holds the birth handler.
    engine::Ref<Actor> m_subscribedActor;
    engine::NavMeshPath m_path;
    engine::Vector3 m_agentPosition{};
    engine::Ref<engine::NavMeshAgent> m_agent;
};

}  // namespace bots

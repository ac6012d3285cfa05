// What a bot reads of the battle and the one way it acts on it. The controller and its routines
// see the battle only through this interface: the battle world reads the match manager's
// registries, the actors and the navigation mesh, and hands commands to the active frame stream;
// tests put a scripted world in its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/vector3.h"
#include "match/input_command.h"
#include "physics/unit_filter_source.h"

namespace bots {

/// Corners a bot path query keeps.
inline constexpr std::size_t kBotPathCorners = 100;

/// One actor of the match as a bot sees it between two logic ticks.
struct BotUnitView {
    /// Registry id of the unit; 0 for none.
    std::uint16_t id = 0;
    LogicUnitTeam team = LogicUnitTeam::Neutral;
    /// Logic position (y is the height).
    engine::Vector3 position{};
    std::int32_t hp = 0;
    bool visibleToEnemy = false;
    bool infraredExposed = false;
    bool stealth = false;
    bool completeStealth = false;
};

/// The hero values the combat ladders read of the bot's own actor.
struct BotHeroState {
    float mp = 0.0f;
    float maxMp = 0.0f;
    bool skill0Ready = false;
    bool skill1Ready = false;
    bool skill2Ready = false;
    bool skill2Using = false;
    float skill0Energy = 0.0f;
};

class BotWorld {
public:
    virtual ~BotWorld() = default;

    /// The bot's own actor; nullopt when it is gone.
    virtual std::optional<BotUnitView> Self() const = 0;
    /// The player that steers the bot's actor; -1 for none.
    virtual std::int32_t PlayerId() const = 0;
    virtual BotHeroState Hero() const = 0;
    /// Every actor of the match registry in its enumeration order.
    virtual void ForEachActor(const std::function<void(const BotUnitView&)>& visit) const = 0;
    /// The unit with that registry id while it is registered.
    virtual std::optional<BotUnitView> Unit(std::uint16_t id) const = 0;

    // Single values of the views above, for the routines that read one of them every frame: a
    // world may read the value alone; each answers what the full view would hold.
    /// Self()'s position.
    virtual std::optional<engine::Vector3> SelfPosition() const {
        const auto self = Self();
        if (!self) return std::nullopt;
        return self->position;
    }
    /// Self()'s team.
    virtual std::optional<LogicUnitTeam> SelfTeam() const {
        const auto self = Self();
        if (!self) return std::nullopt;
        return self->team;
    }
    /// Unit(id)'s position.
    virtual std::optional<engine::Vector3> UnitPosition(std::uint16_t id) const {
        const auto unit = Unit(id);
        if (!unit) return std::nullopt;
        return unit->position;
    }
    /// The views ForEachActor visits, in its order, into `out` (cleared first).
    virtual void CollectActors(std::vector<BotUnitView>& out) const {
        out.clear();
        ForEachActor([&out](const BotUnitView& unit) { out.push_back(unit); });
    }
    /// The views of CollectActors that the engage choice can take (PickEngageTarget passes over
    /// the rest): actors of another team than `team`, alive (hp not 0) and visible to the enemy,
    /// in CollectActors' order, into `out` (cleared first).
    virtual void CollectEngageCandidates(LogicUnitTeam team, std::vector<BotUnitView>& out) const {
        CollectActors(out);
        std::erase_if(out, [team](const BotUnitView& unit) { return !IsEngageCandidate(unit, team); });
    }
    /// Whether the engage choice of a bot of `team` can take `unit`.
    static bool IsEngageCandidate(const BotUnitView& unit, LogicUnitTeam team) {
        return IsEngageCandidate(unit.team, unit.hp, unit.visibleToEnemy, team);
    }
    /// The same rule on the three values it reads, for a world that tests them before it builds
    /// a view.
    static bool IsEngageCandidate(LogicUnitTeam unitTeam, std::int32_t hp, bool visibleToEnemy,
                                  LogicUnitTeam team) {
        return unitTeam != team && hp != 0 && visibleToEnemy;
    }
    /// The visibility ray between the bot's actor and that unit is free (collision mask 18).
    virtual bool Shootable(std::uint16_t id) const = 0;

    /// The hero id of the player record; nullopt without a record.
    virtual std::optional<std::int32_t> HeroId(std::int32_t playerId) const = 0;
    /// The player's offer index of that equipment; nullopt when it is not offered.
    virtual std::optional<std::int32_t> OfferIndex(std::int32_t playerId, std::int32_t equipId) const = 0;
    /// The PP price of that offer entry; 0 for an empty or unknown entry.
    virtual std::int32_t OfferCost(std::int32_t playerId, std::int32_t index) const = 0;
    /// The player holds at least `cost` PP.
    virtual bool ValidatePP(std::int32_t playerId, std::int32_t cost) const = 0;

    /// Places the navigation agent at `position` (a jump).
    virtual void PlaceAgent(engine::Vector3 position) = 0;
    /// Corners of a path from the agent to `destination` (at most 100); false when no path exists.
    virtual bool CalculatePath(engine::Vector3 destination, std::vector<engine::Vector3>& corners) = 0;

    /// Adds the command for the player to the active frame stream.
    virtual void AddCommand(std::int32_t playerId, const InputCommand& command) = 0;
};

/// The engine random draws a bot takes: uniform in [0, 1] and uniform in [min, max).
class BotDice {
public:
    virtual ~BotDice() = default;
    virtual float Value() = 0;
    virtual float Range(float min, float max) = 0;
    virtual std::int32_t Range(std::int32_t min, std::int32_t max) = 0;
};

/// The engine's random generator.
class EngineDice final : public BotDice {
public:
    float Value() override;
    float Range(float min, float max) override;
    std::int32_t Range(std::int32_t min, std::int32_t max) override;
};

}  // namespace bots

// Destinations for the bots of the resource-and-load mode. While a resource phase is announced or
// running, each bot guards a random resource point when all of them are safe for its team, or else
// goes to one that is not; otherwise it goes to the load point. At its point the bot wanders
// between the point's authored bot spots, picking a new one at random each time it arrives. The
// scheduler only writes the controllers' destination; their decision step walks there and prefers
// any enemy in sight. It runs in frame routines above the lockstep boundary and never changes the
// simulation: it reads the mode and its points through a ResLoadField.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "bots/bot_world.h"
#include "core/singleton_behaviour.h"
#include "engine/coroutine.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "variables/logic_unit_team.h"

namespace bots {

class BotController;

/// A capture point as the scheduler sees it.
struct SchedulerPoint {
    /// False for a point the mode lists but that no longer exists.
    bool present = false;
    bool active = false;
    LogicUnitTeam controlTeam = LogicUnitTeam::Neutral;
    LogicUnitTeam offenseTeam = LogicUnitTeam::Neutral;
    /// Number of authored bot spots (`AIPositions`).
    std::size_t spotCount = 0;
};

/// Key of the load point among the points of a ResLoadField; resource points are 0, 1, ...
inline constexpr std::int32_t kLoadPointKey = -1;

/// What the scheduler reads of the resource-and-load mode.
class ResLoadField {
public:
    virtual ~ResLoadField() = default;
    /// A resource phase is announced or running.
    virtual bool WillOpenResPoint() const = 0;
    virtual std::size_t ResPointCount() const = 0;
    /// Resource point `index` (below ResPointCount), or the load point for kLoadPointKey.
    virtual SchedulerPoint Point(std::int32_t key) const = 0;
    /// The team holding that point (`Point(key).controlTeam`), read each frame by a duty; by
    /// default taken from the full view.
    virtual LogicUnitTeam ControlTeam(std::int32_t key) const { return Point(key).controlTeam; }
    /// Bot spot `spot` of that point; nullptr when the spot is missing.
    virtual engine::Node* Spot(std::int32_t key, std::size_t spot) const = 0;
};

/// The running battle's mode (`ResLoadGameMode::instance()`); without one no phase is announced,
/// and there are no points.
class BattleResLoadField final : public ResLoadField {
public:
    bool WillOpenResPoint() const override;
    std::size_t ResPointCount() const override;
    SchedulerPoint Point(std::int32_t key) const override;
    /// The value alone, without the rest of the view.
    LogicUnitTeam ControlTeam(std::int32_t key) const override;
    engine::Node* Spot(std::int32_t key, std::size_t spot) const override;
};

/// The hostile team of a bot: Team2 for Team1, Team1 for any other team.
LogicUnitTeam HostileTeam(LogicUnitTeam friendly);
/// Active, held by `friendly` and not pushed by `hostile`.
bool IsResPointSafe(const SchedulerPoint& point, LogicUnitTeam friendly, LogicUnitTeam hostile);

/// A node's world position, computed again only when the node's chain of poses has changed since
/// the last read (a duty reads its spot's position every frame; the spots stand still). The node is
/// known by its handle, so a new node at a freed node's address is read afresh.
class SpotPosition {
public:
    engine::Vector3 Of(const engine::Ref<engine::Node>& handle, const engine::Node& node);

private:
    engine::Ref<engine::Node> m_node;
    std::uint64_t m_stamp = 0;
    engine::Vector3 m_position{};
    bool m_known = false;
};

class ResLoadAIScheduler : public SingletonBehaviour<ResLoadAIScheduler> {
public:
    ResLoadAIScheduler();
    ~ResLoadAIScheduler() override;

    /// Frames a disabled controller waits before it is looked at again.
    static constexpr int kDisabledRecheckFrames = 5;

    /// Replaces what the scheduler reads of the mode (tests, tools).
    void SetField(std::unique_ptr<ResLoadField> field);
    /// Replaces the draws (tests).
    void SetDice(std::unique_ptr<BotDice> dice);

    /// Logs "On Game Start" and starts the duties of every controller, one per rendered frame.
    void OnGameStart();
    bool IsResPointSafe(std::int32_t key, LogicUnitTeam friendlyTeam, LogicUnitTeam hostileTeam) const;
    /// The controller's actor stands within the arrival tolerance of `destination`.
    static bool hasArrived(const BotController& aiControll, engine::Vector3 destination);

    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    enum class Duty { Load, Guard, Attack };

    void OnWillOpenResPoint() {}
    void OnWillOpenLoadPoint() {}
    engine::Coroutine CoGameStart();
    engine::Coroutine CoOccupation(engine::Ref<BotController> aiController);
    bool AllResPointsSafe(LogicUnitTeam friendlyTeam, LogicUnitTeam hostileTeam) const;
    /// The unsafe resource point for a draw, or nullopt when every point is safe.
    std::optional<std::int32_t> ChooseUnsafePoint(LogicUnitTeam friendlyTeam, LogicUnitTeam hostileTeam);
    /// Sends the controller to a random spot of the point; false when the point has none to give.
    bool PickSpot(BotController& controller, std::int32_t key);

    std::unique_ptr<ResLoadField> m_field;
    std::unique_ptr<BotDice> m_dice;
    bool m_listening = false;
    /// Points already reported as giving no spot, so the warning is written once per point.
    std::set<std::int32_t> m_pointsWithoutSpots;
    bool m_reportedNoResPoints = false;
    /// Safety of each resource point for the unsafe-point choice (kept to reuse it).
    std::vector<bool> m_safe;
};

}  // namespace bots

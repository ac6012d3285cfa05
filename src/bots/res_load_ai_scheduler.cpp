/*
 * Sends bots to the resource points or the load point, depending on the mode's phase. The game
 * start event launches CoGameStart, which gives each controller it finds a CoOccupation routine.
 * That routine picks a duty, then steers its bot solely by setting targetTransform and
 * hasTargetPosition, until the duty ends and it picks again. Mode state and random draws come
 * through m_field and m_dice, which can be replaced; BattleResLoadField answers from the mode
 * singleton at each call.
 */
#include "bots/res_load_ai_scheduler.h"

#include <string>
#include <vector>

#include "bots/bot_controller.h"
#include "bots/bot_rules.h"
#include "core/global_game_event.h"
#include "engine/field_visitor.h"
#include "engine/log.h"
#include "engine/transform.h"
#include "match/game_manager_events.h"
#include "modes/control_point.h"
#include "modes/dp_control_point.h"
#include "modes/mode_events.h"
#include "modes/res_load_game_mode.h"

namespace bots {
namespace {

// One template serves the resource points and the load point, needing only the members used here.
// A null point gives a default view whose present flag was not set.
template <class P>
SchedulerPoint ViewOf(const P* point) {
    SchedulerPoint view;
    if (point == nullptr) return view;
    view.present = true;
    view.active = point->active();
    view.controlTeam = point->controlTeam;
    view.offenseTeam = point->offenseTeam;
    view.spotCount = point->AIPositions.size();
    return view;
}

// Reads a single field without building the whole view. A missing point gives the default view's
// team, so ControlTeam and Point agree.
template <class P>
LogicUnitTeam ControlTeamOf(const P* point) {
    return point != nullptr ? point->controlTeam : SchedulerPoint{}.controlTeam;
}

// Null for a missing point, an index past the end or an empty handle; PickSpot treats all three
// alike.
template <class P>
engine::Node* SpotOf(const P* point, std::size_t spot) {
    if (point == nullptr || spot >= point->AIPositions.size()) return nullptr;
    return point->AIPositions[spot].get();
}

const ControlPoint* ResPointOf(const ResLoadGameMode& mode, std::int32_t key) {
    if (key < 0 || static_cast<std::size_t>(key) >= mode.resPoints.size()) return nullptr;
    return mode.resPoints[static_cast<std::size_t>(key)].get();
}

std::string PointName(std::int32_t key) {
    return key == kLoadPointKey ? std::string("the load point") : "resource point " + std::to_string(key);
}

}  // namespace

// The singleton is fetched at each call and not kept, so a mode that comes or goes is noticed.
// Without one the answer is false, which CoOccupation takes as the load phase.
bool BattleResLoadField::WillOpenResPoint() const {
    const ResLoadGameMode* mode = ResLoadGameMode::instance();
    return mode != nullptr && mode->willOpenResPoint;
}

std::size_t BattleResLoadField::ResPointCount() const {
    const ResLoadGameMode* mode = ResLoadGameMode::instance();
    return mode != nullptr ? mode->resPoints.size() : 0;
}

SchedulerPoint BattleResLoadField::Point(std::int32_t key) const {
    const ResLoadGameMode* mode = ResLoadGameMode::instance();
    if (mode == nullptr) return {};
    if (key == kLoadPointKey) return ViewOf(mode->loadPoint.get());
    return ViewOf(ResPointOf(*mode, key));
}

LogicUnitTeam BattleResLoadField::ControlTeam(std::int32_t key) const {
    const ResLoadGameMode* mode = ResLoadGameMode::instance();
    if (mode == nullptr) return SchedulerPoint{}.controlTeam;
    if (key == kLoadPointKey) return ControlTeamOf(mode->loadPoint.get());
    return ControlTeamOf(ResPointOf(*mode, key));
}

engine::Node* BattleResLoadField::Spot(std::int32_t key, std::size_t spot) const {
    const ResLoadGameMode* mode = ResLoadGameMode::instance();
    if (mode == nullptr) return nullptr;
    if (key == kLoadPointKey) return SpotOf(mode->loadPoint.get(), spot);
    return SpotOf(ResPointOf(*mode, key), spot);
}

// Returns the node's position from a cache and recomputes it only when the handle or the pose
// stamp differs from last time, since CoOccupation may ask every frame. m_known forces the first
// reading, when no stamp has been stored yet. The handle and the node must refer to the same
// object.
engine::Vector3 SpotPosition::Of(const engine::Ref<engine::Node>& handle, const engine::Node& node) {
    const engine::Transform& transform = node.transform();
    const std::uint64_t stamp = transform.chainPoseStamp();
    if (!m_known || stamp != m_stamp || !m_node.SameHandle(handle)) {
        m_node = handle;
        m_stamp = stamp;
        m_position = transform.position();
        m_known = true;
    }
    return m_position;
}

// Any value other than Team1 gives Team1.
LogicUnitTeam HostileTeam(LogicUnitTeam friendly) {
    return friendly == LogicUnitTeam::Team1 ? LogicUnitTeam::Team2 : LogicUnitTeam::Team1;
}

// A point the friendly team controls is still unsafe while offenseTeam is the hostile team, so
// bots can be sent to it before it changes hands. Missing and inactive points are unsafe too.
bool IsResPointSafe(const SchedulerPoint& point, LogicUnitTeam friendly, LogicUnitTeam hostile) {
    return point.present && point.active && point.controlTeam == friendly && point.offenseTeam != hostile;
}

ResLoadAIScheduler::ResLoadAIScheduler()
    : m_field(std::make_unique<BattleResLoadField>()), m_dice(std::make_unique<EngineDice>()) {}

ResLoadAIScheduler::~ResLoadAIScheduler() = default;

void ResLoadAIScheduler::SetField(std::unique_ptr<ResLoadField> field) {
    // Null is ignored, here and in SetDice, so the routines can use both members without a test.
    if (field) m_field = std::move(field);
}

void ResLoadAIScheduler::SetDice(std::unique_ptr<BotDice> dice) {
    if (dice) m_dice = std::move(dice);
}

void ResLoadAIScheduler::VisitFields(engine::FieldVisitor&) {
    // No authored fields: the scheduler reads the mode singleton and the controllers' registry.
}

void ResLoadAIScheduler::Start() {
    GlobalGameEvent::AddEventHandler<GameManager_GameStartEvent>(
        GameEventHandler::Bind<&ResLoadAIScheduler::OnGameStart>(this));
    GlobalGameEvent::AddEventHandler<ResLoadGameMode_WillOpenResPoint>(
        GameEventHandler::Bind<&ResLoadAIScheduler::OnWillOpenResPoint>(this));
    GlobalGameEvent::AddEventHandler<ResLoadGameMode_WillOpenLoadPoint>(
        GameEventHandler::Bind<&ResLoadAIScheduler::OnWillOpenLoadPoint>(this));
    m_listening = true;
}

void ResLoadAIScheduler::OnDestroy() {
    SingletonBehaviour<ResLoadAIScheduler>::OnDestroy();
    // Without a Start there are no handlers to remove. Otherwise each one added there is bound to
    // this object and has to go, or a later event would call a destroyed scheduler.
    if (!m_listening) return;
    GlobalGameEvent::RemoveEventHandler<GameManager_GameStartEvent>(
        GameEventHandler::Bind<&ResLoadAIScheduler::OnGameStart>(this));
    GlobalGameEvent::RemoveEventHandler<ResLoadGameMode_WillOpenResPoint>(
        GameEventHandler::Bind<&ResLoadAIScheduler::OnWillOpenResPoint>(this));
    GlobalGameEvent::RemoveEventHandler<ResLoadGameMode_WillOpenLoadPoint>(
        GameEventHandler::Bind<&ResLoadAIScheduler::OnWillOpenLoadPoint>(this));
    m_listening = false;
}

void ResLoadAIScheduler::OnGameStart() {
    engine::Debug::Log("On Game Start");
    // A second start replaces the duties of the first: two routines would fight over each bot.
    StopAllCoroutines();
    StartCoroutine(CoGameStart());
}

engine::Coroutine ResLoadAIScheduler::CoGameStart() {
    // The controllers that exist now, in registry order; later ones get no duty.
    std::vector<engine::Ref<BotController>> controllers;
    // Copied into references first, because the loop below waits between entries, and meanwhile
    // the registry may change or a controller be destroyed.
    for (BotController* controller : BotController::aiControllers()) controllers.emplace_back(controller);
    for (const engine::Ref<BotController>& controller : controllers) {
        if (controller) StartCoroutine(CoOccupation(controller));
        // Spreads the starts over time: ten controllers take ten frames.
        co_await engine::NextFrame{};
    }
}

bool ResLoadAIScheduler::IsResPointSafe(std::int32_t key, LogicUnitTeam friendlyTeam,
                                        LogicUnitTeam hostileTeam) const {
    // The bots:: qualifier is needed because the member function of the same name hides the free
    // one.
    return bots::IsResPointSafe(m_field->Point(key), friendlyTeam, hostileTeam);
}

bool ResLoadAIScheduler::hasArrived(const BotController& aiControll, engine::Vector3 destination) {
    return aiControll.OnPosition(destination);
}

// Also true when there are no resource points, which is why CoOccupation tests the count first.
bool ResLoadAIScheduler::AllResPointsSafe(LogicUnitTeam friendlyTeam, LogicUnitTeam hostileTeam) const {
    const std::size_t count = m_field->ResPointCount();
    for (std::size_t i = 0; i < count; ++i)
        if (!IsResPointSafe(static_cast<std::int32_t>(i), friendlyTeam, hostileTeam)) return false;
    return true;
}

// The draw covers all resource points, and PickUnsafePoint turns it into an unsafe index or
// nothing. m_safe is shared by every bot's routine; this works because it is refilled at each call
// and nothing waits between filling and use.
std::optional<std::int32_t> ResLoadAIScheduler::ChooseUnsafePoint(LogicUnitTeam friendlyTeam,
                                                                  LogicUnitTeam hostileTeam) {
    const std::size_t count = m_field->ResPointCount();
    m_safe.assign(count, false);
    for (std::size_t i = 0; i < count; ++i)
        m_safe[i] = IsResPointSafe(static_cast<std::int32_t>(i), friendlyTeam, hostileTeam);
    const std::int32_t k = m_dice->Range(0, static_cast<std::int32_t>(count));
    const auto chosen = PickUnsafePoint(m_safe, k);
    if (!chosen) return std::nullopt;
    return static_cast<std::int32_t>(*chosen);
}

// True only when a new target was set; on failure the controller keeps its previous
// targetTransform. The draw is used directly as an index, so it must stay below count.
bool ResLoadAIScheduler::PickSpot(BotController& controller, std::int32_t key) {
    const std::size_t count = m_field->Point(key).spotCount;
    engine::Node* spot = nullptr;
    if (count > 0)
        spot =
            m_field->Spot(key, static_cast<std::size_t>(m_dice->Range(0, static_cast<std::int32_t>(count))));
    if (spot == nullptr) {
        // A point without spots cannot send anyone anywhere; the level must author them.
        if (m_pointsWithoutSpots.insert(key).second)
            engine::Debug::LogWarning("ResLoadAIScheduler: " + PointName(key) +
                                      " has no bot spot (AIPositions); bots sent there get no destination");
        return false;
    }
    controller.targetTransform = spot;
    return true;
}

// The reference is taken by value so that it lives as long as the routine. It is resolved again at
// the start of each pass, because the controller may be destroyed during any wait.
engine::Coroutine ResLoadAIScheduler::CoOccupation(engine::Ref<BotController> aiController) {
    SpotPosition spot;
    for (;;) {
        // Step 1: whose duty, which point. A controller or actor that is gone ends or pauses it.
        BotController* controller = aiController.get();
        if (controller == nullptr) co_return;
        // A disabled controller is treated like one without an actor: both are tried again later,
        // and only a destroyed controller ends the routine.
        const std::optional<LogicUnitTeam> team =
            controller->enabled() ? controller->ActorTeam() : std::nullopt;
        if (!team) {
            for (int i = 0; i < kDisabledRecheckFrames; ++i) co_await engine::NextFrame{};
            continue;
        }
        // Fixed for the whole duty; a change of team is seen when step 1 runs again.
        const LogicUnitTeam friendlyTeam = *team;
        const LogicUnitTeam hostileTeam = HostileTeam(friendlyTeam);

        Duty duty = Duty::Load;
        std::int32_t point = kLoadPointKey;
        if (m_field->WillOpenResPoint()) {
            // Tested before AllResPointsSafe, which would answer true for zero points and lead to
            // a draw from an empty range.
            if (m_field->ResPointCount() == 0) {
                if (!m_reportedNoResPoints)
                    engine::Debug::LogWarning(
                        "ResLoadAIScheduler: the mode has no resource point to send bots to");
                m_reportedNoResPoints = true;
                co_await engine::NextFrame{};
                continue;
            }
            if (AllResPointsSafe(friendlyTeam, hostileTeam)) {
                duty = Duty::Guard;
                point = m_dice->Range(0, static_cast<std::int32_t>(m_field->ResPointCount()));
            } else {
                duty = Duty::Attack;
                const auto unsafe = ChooseUnsafePoint(friendlyTeam, hostileTeam);
                if (!unsafe) {
                    // Every retry waits a frame first; a bare continue would loop within the same
                    // frame while the state stays as it is.
                    co_await engine::NextFrame{};
                    continue;
                }
                point = *unsafe;
            }
        }

        // The duty's passes, one per rendered frame; leaving the loop goes back to step 1 and
        // forgets the spot.
        bool spotPicked = false;
        for (;;) {
            controller = aiController.get();
            if (controller == nullptr) co_return;
            const engine::Node* current = controller->targetTransform.get();
            // Picks at the start of the duty, when the target's node is gone and on arrival, so a
            // bot that has arrived is sent on among the spots of the same point. The null test has
            // to come before the dereference of current.
            if (!spotPicked || current == nullptr ||
                hasArrived(*controller, spot.Of(controller->targetTransform, *current)))
                spotPicked = PickSpot(*controller, point);
            // The flag goes with a spot: without one the controller would walk to a stale place.
            if (spotPicked) controller->hasTargetPosition = true;

            if (duty == Duty::Guard) {
                // Leaves without waiting, which cannot spin: step 1 then either pauses for a
                // missing team or starts a load duty, whose first pass yields.
                if (!m_field->WillOpenResPoint()) break;
                co_await engine::NextFrame{};
                // The guard stays with its point while all of them are safe; as soon as one is
                // not, step 1 can hand out an attack.
                if (AllResPointsSafe(friendlyTeam, hostileTeam)) continue;
                break;
            }
            // Both values are read before the wait and judged after it, so the decision rests on
            // the state at the start of the pass.
            const bool held = m_field->ControlTeam(point) == friendlyTeam;
            const bool resPhase = m_field->WillOpenResPoint();
            co_await engine::NextFrame{};
            // Attack ends with the resource phase, load ends when one is announced.
            if (duty == Duty::Attack ? !resPhase : resPhase) break;
            // A point held by the bot's team ends the duty after one more frame. Step 1 then
            // chooses again: an attack turns into guarding if all resource points are now safe, or
            // moves to another unsafe one.
            if (held) {
                co_await engine::NextFrame{};
                break;
            }
        }
    }
}

}  // namespace bots

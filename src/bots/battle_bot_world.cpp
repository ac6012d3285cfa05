/*
 * Gives a bot its view of the running battle and passes its decisions back. Queries read the live
 * actors, player infos and equipment offers on each call and return copied values, with an empty
 * or neutral result while the actor or a manager is absent. Two event subscriptions made in the
 * constructor forward to the controller until the destructor removes them. Movement goes through a
 * nav agent if there is one, and commands go into the frame stream under a player id rather than
 * straight to the actor.
 */
#include "bots/battle_bot_world.h"

#include <algorithm>

#include "bots/bot_controller.h"
#include "core/global_game_event.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "match/frame_stream.h"
#include "match/game_manager.h"
#include "match/game_manager_events.h"
#include "units/actor.h"
#include "units/actor_equip_manager.h"
#include "units/actor_events.h"
#include "units/equipment.h"
#include "units/loadout_hooks.h"
#include "units/player_actor.h"
#include "units/visibility_manager.h"
#include "variables/cast_cache.h"

namespace bots {
namespace {

// Prefers the logic pose and falls back to the actor's own position when it has none. Every
// position handed to the bot comes through here, so views and single position queries agree.
engine::Vector3 PositionOf(const Actor& actor) {
    const ::LogicTransform* pose = actor.LogicTransform();
    return pose != nullptr ? pose->position() : actor.position();
}

// The view of an actor whose team and hp were read already.
BotUnitView ViewOf(const Actor& actor, LogicUnitTeam team, std::int32_t hp) {
    BotUnitView view;
    view.id = actor.id;
    view.team = team;
    view.position = PositionOf(actor);
    view.hp = hp;
    view.visibleToEnemy = actor.visibleToEnemy;
    view.infraredExposed = actor.IsInfraredExposed;
    view.stealth = actor.IsStealth;
    view.completeStealth = actor.IsCompleteStealth;
    return view;
}

// Reads team and hp itself; a caller that already has both uses the other overload.
BotUnitView ViewOf(const Actor& actor) {
    return ViewOf(actor, actor.team(), actor.hp());
}

}  // namespace

// The handlers are bound to this object's address, so it must stay in place until the destructor
// has run. The controller is held by reference and has to outlive it.
BattleBotWorld::BattleBotWorld(BotController& controller) : m_controller(controller) {
    m_actor = controller.GetComponentInParent<Actor>(true);
    if (Actor* actor = m_actor.get()) {
        actor->dispatcher().AddEventHandler<Actor_Born>(
            GameEventHandler::Bind<&BattleBotWorld::OnActorBorn>(this));
        // Remembers which actor holds the handler, so that the destructor removes it from that
        // same one.
        m_subscribedActor = m_actor;
    }
    // The born event comes from this bot's own actor, but this one is global: every bot world
    // subscribed to it is told.
    GlobalGameEvent::AddEventHandler<GameManager_HomeOpenEvent>(
        GameEventHandler::Bind<&BattleBotWorld::OnHomeOpen>(this));
}

// Removes with the same method and object that were used to subscribe. Without this the
// dispatchers would go on calling into a destroyed object.
BattleBotWorld::~BattleBotWorld() {
    // The actor may be gone by now; then only the global handler is left to remove.
    if (Actor* actor = m_subscribedActor.get()) {
        actor->dispatcher().RemoveEventHandler<Actor_Born>(
            GameEventHandler::Bind<&BattleBotWorld::OnActorBorn>(this));
    }
    GlobalGameEvent::RemoveEventHandler<GameManager_HomeOpenEvent>(
        GameEventHandler::Bind<&BattleBotWorld::OnHomeOpen>(this));
}

void BattleBotWorld::OnActorBorn() {
    m_controller.OnActorBorn();
}

void BattleBotWorld::OnHomeOpen() {
    m_controller.OnHomeOpen();
}

std::optional<BotUnitView> BattleBotWorld::Self() const {
    const Actor* actor = m_actor.get();
    if (actor == nullptr) return std::nullopt;
    return ViewOf(*actor);
}

// -1 stands for no actor; OfferIndex and OfferCost turn negative player ids away.
std::int32_t BattleBotWorld::PlayerId() const {
    const Actor* actor = m_actor.get();
    return actor != nullptr ? actor->PlayerId : -1;
}

// Fills in what can be read and leaves the rest at the defaults of BotHeroState: without an actor
// that is everything, and for an actor that is not a BasePlayerActor it is the skill flags.
BotHeroState BattleBotWorld::Hero() const {
    BotHeroState hero;
    const Actor* actor = m_actor.get();
    if (actor == nullptr) return hero;
    hero.mp = actor->mp;
    hero.maxMp = actor->maxMp;
    if (const auto* player = variables::CachedDynamicCast<const BasePlayerActor>(actor)) {
        hero.skill0Ready = player->Skill0_CDOK();
        hero.skill1Ready = player->Skill1_CDOK();
        hero.skill2Ready = player->Skill2_CDOK();
        hero.skill2Using = player->Skill2_Using;
    }
    // The hook is optional; while it is unset the energy keeps its default.
    if (BotHeroHooks::skill0Energy != nullptr) hero.skill0Energy = BotHeroHooks::skill0Energy(*actor);
    return hero;
}

// Calls visit from inside the walk over the actor index, in the index's order, building one view
// at a time. Entries whose actor is gone are skipped.
void BattleBotWorld::ForEachActor(const std::function<void(const BotUnitView&)>& visit) const {
    const GameManager* manager = GameManager::gm();
    if (manager == nullptr) return;
    manager->actorIndex().ForEach([&visit](const std::uint16_t&, const engine::Ref<Actor>& ref) {
        if (const Actor* actor = ref.get()) visit(ViewOf(*actor));
    });
}

// Same walk as ForEachActor, but into a caller's buffer, whose capacity can be reused from call to
// call. It is cleared first, so without a manager the result is empty, not stale.
void BattleBotWorld::CollectActors(std::vector<BotUnitView>& out) const {
    out.clear();
    const GameManager* manager = GameManager::gm();
    if (manager == nullptr) return;
    manager->actorIndex().ForEach([&out](const std::uint16_t&, const engine::Ref<Actor>& ref) {
        if (const Actor* actor = ref.get()) out.push_back(ViewOf(*actor));
    });
}

void BattleBotWorld::CollectEngageCandidates(LogicUnitTeam team, std::vector<BotUnitView>& out) const {
    // The three values of the test are read first: a view is built only of a candidate.
    out.clear();
    const GameManager* manager = GameManager::gm();
    if (manager == nullptr) return;
    manager->actorIndex().ForEach([&out, team](const std::uint16_t&, const engine::Ref<Actor>& ref) {
        const Actor* actor = ref.get();
        if (actor == nullptr) return;
        const LogicUnitTeam actorTeam = actor->team();
        const std::int32_t hp = actor->hp();
        if (!IsEngageCandidate(actorTeam, hp, actor->visibleToEnemy, team)) return;
        // Passes on the team and hp that were tested, so the view cannot differ from the values
        // that let it through.
        out.push_back(ViewOf(*actor, actorTeam, hp));
    });
}

// Id 0 is treated as no unit and is not looked up. The result is a plain pointer into the live
// match, so the callers here use it at once and do not store it.
Actor* BattleBotWorld::FindActor(std::uint16_t id) const {
    const GameManager* manager = GameManager::gm();
    if (manager == nullptr || id == 0) return nullptr;
    const engine::Ref<Actor>* ref = manager->actorIndex().Find(id);
    return ref != nullptr ? ref->get() : nullptr;
}

std::optional<BotUnitView> BattleBotWorld::Unit(std::uint16_t id) const {
    const Actor* actor = FindActor(id);
    if (actor == nullptr) return std::nullopt;
    return ViewOf(*actor);
}

std::optional<engine::Vector3> BattleBotWorld::SelfPosition() const {
    const Actor* actor = m_actor.get();
    if (actor == nullptr) return std::nullopt;
    return PositionOf(*actor);
}

std::optional<LogicUnitTeam> BattleBotWorld::SelfTeam() const {
    const Actor* actor = m_actor.get();
    if (actor == nullptr) return std::nullopt;
    return actor->team();
}

std::optional<engine::Vector3> BattleBotWorld::UnitPosition(std::uint16_t id) const {
    const Actor* actor = FindActor(id);
    if (actor == nullptr) return std::nullopt;
    return PositionOf(*actor);
}

bool BattleBotWorld::Shootable(std::uint16_t id) const {
    const Actor* self = m_actor.get();
    const Actor* target = FindActor(id);
    // The null checks must stay in front, since the raycast takes both actors.
    return self != nullptr && target != nullptr && VisibilityManager::CheckRaycast(self, target, 18);
}

std::optional<std::int32_t> BattleBotWorld::HeroId(std::int32_t playerId) const {
    const PlayerInfo* info = GameManager::GetPlayerInfo(playerId);
    if (info == nullptr) return std::nullopt;
    return info->playerData.actorId;
}

// Looks in the player's own table, so the same equipment id can have a different index for another
// player. No manager, an unknown player and equipment that is not offered all give nullopt.
std::optional<std::int32_t> BattleBotWorld::OfferIndex(std::int32_t playerId, std::int32_t equipId) const {
    const ActorEquipManager* manager = ActorEquipManager::instance();
    // The sign is tested before the cast, because -1 as size_t would become a huge number.
    if (manager == nullptr || playerId < 0 ||
        static_cast<std::size_t>(playerId) >= manager->actorEquipIndexByID.size())
        return std::nullopt;
    const auto& offer = manager->actorEquipIndexByID[static_cast<std::size_t>(playerId)];
    const auto it = offer.find(equipId);
    if (it == offer.end()) return std::nullopt;
    return it->second;
}

// Takes a position in the player's offer, not an equipment id. A result of 0 can mean a bad
// player, a bad index or an empty entry as well as a cost of 0.
std::int32_t BattleBotWorld::OfferCost(std::int32_t playerId, std::int32_t index) const {
    const ActorEquipManager* manager = ActorEquipManager::instance();
    if (manager == nullptr || playerId < 0 ||
        static_cast<std::size_t>(playerId) >= manager->actorEquipDatas.size())
        return 0;
    const auto& offer = manager->actorEquipDatas[static_cast<std::size_t>(playerId)].equipments;
    if (index < 0 || static_cast<std::size_t>(index) >= offer.size()) return 0;
    const BaseActorEquipSO* equip = offer[static_cast<std::size_t>(index)].get();
    return equip != nullptr ? equip->cost : 0;
}

bool BattleBotWorld::ValidatePP(std::int32_t playerId, std::int32_t cost) const {
    return LoadoutHooks::ValidatePP(playerId, cost);
}

// Looks the agent up on first use and keeps a reference. When that reference yields nothing, the
// next call searches again, so an agent added later is still found.
engine::NavMeshAgent* BattleBotWorld::Agent() {
    engine::NavMeshAgent* agent = m_agent.get();
    if (agent != nullptr) return agent;
    agent = m_controller.GetComponent<engine::NavMeshAgent>();
    m_agent = agent;
    return agent;
}

void BattleBotWorld::PlaceAgent(engine::Vector3 position) {
    // Stored even when there is an agent, because CalculatePath starts from this position when it
    // finds none.
    m_agentPosition = position;
    if (auto* agent = Agent()) agent->Warp(position);
}

// Returns false with corners empty when no path is found. m_path is a member reused by every call,
// so the corners are copied out for the caller.
bool BattleBotWorld::CalculatePath(engine::Vector3 destination, std::vector<engine::Vector3>& corners) {
    corners.clear();
    const auto* agent = Agent();
    const bool found = agent != nullptr
                           ? agent->CalculatePath(destination, m_path)
                           : engine::NavMesh::CalculatePath(m_agentPosition, destination, m_path);
    if (!found) return false;
    const auto& listed = m_path.corners();
    // Keeps only the first kBotPathCorners corners, so a long path ends short of the destination.
    // The min keeps the end iterator inside a shorter list.
    corners.assign(listed.begin(),
                   listed.begin() + static_cast<std::ptrdiff_t>(std::min(listed.size(), kBotPathCorners)));
    return true;
}

void BattleBotWorld::AddCommand(std::int32_t playerId, const InputCommand& command) {
    MTLS::FrameStream<InputCommand>::AddCommand(playerId, command);
}

}  // namespace bots

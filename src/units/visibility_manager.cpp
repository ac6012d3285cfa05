/*
 * Computes which listed actors the enemy sees, and which effects the local team sees, from a
 * ground-distance check followed by a ray test. Birth and disappearance events maintain the two
 * team lists; the periodic pass clears a per-actor cache, lets the active sights set it, then
 * publishes it. The ray tests pass their arguments to a plain callback through the file-level
 * variables below. Effects take a separate path: they are tested against the local team's actors
 * rather than the sight masks.
 */
#include "units/visibility_manager.h"

#include <algorithm>
#include <any>

#include "core/global_game_event.h"
#include "core/logic_time.h"
#include "core/logic_transform.h"
#include "engine/log.h"
#include "match/game_manager.h"
#include "physics/combat/gp_sight_mask_mesh.h"
#include "physics/gp_collider.h"
#include "physics/gp_filter_data.h"
#include "physics/gp_query_shape.h"
#include "units/actor.h"
#include "units/logic_unit.h"
#include "variables/cast_cache.h"

namespace {

// The work fields of the one ray test in progress. Ray tests are never nested (the physics layer's
// result lists are shared as well), so one set serves every caller.
const void* s_raycastSource = nullptr;
const void* s_raycastDestination = nullptr;
// Set by the callback when something blocks the ray; it must be cleared before each cast and read
// after it.
bool s_hit = false;

// Judges one collider on the ray: -1 passes over it and lets the cast go on, 0 ends the cast.
// Fractions run from 0 at the source to 1 at the destination, so a hit at 1 lies at the target
// itself and is not cover.
float RaycastCallback(GPCollider* collider, engine::Vector2, engine::Vector2, float fraction) {
    if (fraction >= 1.0f) return -1.0f;
    const void* owner = collider != nullptr ? static_cast<const void*>(collider->userData()) : nullptr;
    if (owner == s_raycastSource || owner == s_raycastDestination) return -1.0f;
    s_hit = true;
    return 0.0f;
}

// Made once: a callback without captures, so handing it to a cast never allocates.
const GPRaycast::RaycastCallbackDelegate& Callback() {
    static const GPRaycast::RaycastCallbackDelegate callback(&RaycastCallback);
    return callback;
}

// Prefers the logic pose to the engine transform; a null unit yields the origin, not a failure.
engine::Vector3 LogicPosition(const LogicUnit* unit) {
    if (unit == nullptr) return {0.0f, 0.0f, 0.0f};
    if (const LogicTransform* pose = unit->logicTransform.get()) return pose->position();
    return unit->transform().position();
}

/// The actor's body position, its logic position without a body.
engine::Vector3 BodyPosition(const Actor& actor) {
    if (const ::GPBody* body = actor.GPBody.get()) return body->position();
    return LogicPosition(&actor);
}

// Tries the sight's own pose, then the remembered one, then a search up its parents, and last the
// engine transform.
engine::Vector3 SightPosition(const GPSightMaskMesh& sight) {
    if (const LogicTransform* pose = sight.logicTransform.get()) return pose->position();
    // The pose the sight found when it woke saves a search of every component above it; the search
    // stays for a sight moved since, or whose pose is gone.
    if (const LogicTransform* pose = sight.pose()) return pose->position();
    if (const auto* pose = sight.node().GetComponentInParent<LogicTransform>(true)) return pose->position();
    return sight.transform().position();
}

// Squared distance in the x-z plane, height ignored: (3, 10, 0) and (0, 0, 4) give 9 + 16 = 25.
// Callers compare it with a squared radius, which avoids a square root.
float GroundDistanceSquared(engine::Vector3 a, engine::Vector3 b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// A sight that sees through fog leaves OCCLUDER_FOG out of the mask, so colliders of that kind
// alone no longer stop its rays.
std::int32_t SightMask(bool seeThroughFog) {
    return seeThroughFog ? GPFilterData::OCCLUDER : (GPFilterData::OCCLUDER | GPFilterData::OCCLUDER_FOG);
}

/// The actor that sent an event on its own dispatcher, or nullptr.
Actor* SendingActor(const GameEventArgs& args) {
    return variables::CachedDynamicCast<Actor>(LogicUnit::SenderOf(args.dispatcher));
}

std::vector<engine::Ref<Actor>>* ListOf(VisibilityManager& manager, LogicUnitTeam team) {
    switch (team) {
        case LogicUnitTeam::Team1:
            return &manager.team1Actor;
        case LogicUnitTeam::Team2:
            return &manager.team2Actor;
        default:
            return nullptr;
    }
}

bool Listed(const std::vector<engine::Ref<Actor>>& list, const Actor* actor) {
    return std::any_of(list.begin(), list.end(),
                       [actor](const engine::Ref<Actor>& a) { return a.get() == actor; });
}

}  // namespace

VisibilityManager::VisibilityManager() = default;

// Covers a manager destroyed without OnLogicDestroy; the handlers are bound to this object and
// must not outlive it. After an earlier Unsubscribe it does nothing.
VisibilityManager::~VisibilityManager() {
    Unsubscribe();
}

bool VisibilityManager::CheckRaycast(const LogicUnit* a, const LogicUnit* b, std::int32_t mask) {
    // The units are passed as their Component base because the callback compares raw addresses,
    // and a base pointer can differ from a pointer to the derived object.
    return TestRaycastVisible(LogicPosition(a), LogicPosition(b), mask,
                              static_cast<const engine::Component*>(a),
                              static_cast<const engine::Component*>(b));
}

bool VisibilityManager::TestRaycastVisible(engine::Vector3 source, engine::Vector3 destination,
                                           std::int32_t mask, const void* sourceObj, const void* destObj) {
    s_hit = false;
    s_raycastSource = sourceObj;
    s_raycastDestination = destObj;
    // Blocked or not does not depend on the order of the hits: any cover stops the ray.
    GPRaycast::AnyHit(source, destination, mask, Callback(), false);
    // Cleared so that no pointer to a unit stays behind after the cast.
    s_raycastSource = nullptr;
    s_raycastDestination = nullptr;
    return !s_hit;
}

bool VisibilityManager::TestRaycast(engine::Vector3 srcPos, float /*srcKernel*/, const void* srcObj,
                                    engine::Vector3 dstPos, float /*dstKernel*/, const void* dstObj,
                                    std::int32_t mask) {
    return TestRaycastVisible(srcPos, dstPos, mask, srcObj, dstObj);
}

// Integer division: 60 ticks per second give 4, 30 give 2, and 20 give 1, which means a pass on
// each frame.
std::int32_t VisibilityManager::PassInterval() {
    // A tick rate below 15 would give an interval of 0: it counts as 15 (a pass every frame).
    return std::max(1, LogicTime::logicTickRate / 15);
}

void VisibilityManager::LogicStart() {
    Subscribe();
}

void VisibilityManager::OnLogicDestroy() {
    Unsubscribe();
}

void VisibilityManager::Subscribe() {
    if (m_subscribed) return;
    m_subscribed = true;
    GlobalGameEvent::AddEventHandler<Actor_Born>(
        GameEventHandlerWithArgs::Bind<&VisibilityManager::OnActorBorn>(this));
    GlobalGameEvent::AddEventHandler<Actor_Disappear>(
        GameEventHandlerWithArgs::Bind<&VisibilityManager::OnActorDisappear>(this));
}

void VisibilityManager::Unsubscribe() {
    if (!m_subscribed) return;
    m_subscribed = false;
    GlobalGameEvent::RemoveEventHandler<Actor_Born>(
        GameEventHandlerWithArgs::Bind<&VisibilityManager::OnActorBorn>(this));
    GlobalGameEvent::RemoveEventHandler<Actor_Disappear>(
        GameEventHandlerWithArgs::Bind<&VisibilityManager::OnActorDisappear>(this));
}

void VisibilityManager::OnActorBorn(const GameEventArgs& args) {
    Actor* actor = SendingActor(args);
    if (actor == nullptr) return;
    std::vector<engine::Ref<Actor>>* list = ListOf(*this, actor->team());
    // An actor outside Team1 and Team2 is not tracked, and a repeated birth event adds no second
    // entry. Appending keeps the order of birth.
    if (list == nullptr || Listed(*list, actor)) return;
    list->emplace_back(actor);
}

void VisibilityManager::OnActorDisappear(const GameEventArgs& args) {
    Actor* actor = SendingActor(args);
    if (actor == nullptr) return;
    // Both lists: an actor whose team changed since its birth still leaves.
    const auto same = [actor](const engine::Ref<Actor>& a) { return a.get() == actor; };
    for (std::vector<engine::Ref<Actor>>* list : {&team1Actor, &team2Actor}) {
        const auto it = std::find_if(list->begin(), list->end(), same);
        if (it != list->end()) list->erase(it);
    }
}

void VisibilityManager::LogicLateUpdate() {
    // With an interval of 4 the pass runs on frames 0, 4, 8 and so on; in between, visibleToEnemy
    // keeps the last published result.
    if (LogicTime::logicFrame() % PassInterval() != 0) return;
    UpdateVisibility();
}

void VisibilityManager::TestActors(std::vector<engine::Ref<Actor>>& actors, const GPSightMaskMesh& sight) {
    const engine::Vector3 origin = SightPosition(sight);
    const float radius = sight.radius();
    const std::int32_t mask = SightMask(sight.seeThroughFog);
    for (const engine::Ref<Actor>& ref : actors) {
        Actor* actor = ref.get();
        // One sight is enough, so an actor already seen in this pass costs no further ray.
        if (actor == nullptr || actor->visibleToEnemyCache) continue;
        const engine::Vector3 target = BodyPosition(*actor);
        // An actor exactly on the radius is still in range. This cheap check comes before the ray
        // cast.
        if (GroundDistanceSquared(target, origin) > radius * radius) continue;
        if (TestRaycastVisible(origin, target, mask, nullptr, nullptr)) actor->visibleToEnemyCache = true;
    }
}

void VisibilityManager::UpdateVisibility() {
    // Actors destroyed without disappearing leave the lists here.
    const auto gone = [](const engine::Ref<Actor>& a) { return a.get() == nullptr; };
    // Must come first: the loops below dereference the references without a null check.
    std::erase_if(team1Actor, gone);
    std::erase_if(team2Actor, gone);
    for (const engine::Ref<Actor>& a : team1Actor) a->visibleToEnemyCache = false;
    for (const engine::Ref<Actor>& a : team2Actor) a->visibleToEnemyCache = false;
    if (GameManager* manager = GameManager::gm()) {
        manager->sights().ForEach([this](GPSightMaskMesh* const&, GPSightMaskMesh* const& sight) {
            if (sight == nullptr || !sight->logicActive) return;
            // A Team1 sight tests Team2's actors and the reverse; a sight of neither team passes
            // both conditions and tests both lists.
            if (sight->team != LogicUnitTeam::Team1) TestActors(team1Actor, *sight);
            if (sight->team != LogicUnitTeam::Team2) TestActors(team2Actor, *sight);
        });
    }
    // Published after all sights are done, so code reading visibleToEnemy during the pass sees the
    // previous result, not a half-finished one. Without a GameManager, all listed actors end up
    // not visible.
    for (const engine::Ref<Actor>& a : team1Actor) a->visibleToEnemy = a->visibleToEnemyCache;
    for (const engine::Ref<Actor>& a : team2Actor) a->visibleToEnemy = a->visibleToEnemyCache;
}

bool VisibilityManager::IsPointSeenByTeam(engine::Vector3 point, LogicUnitTeam team) const {
    const std::vector<engine::Ref<Actor>>& list = team == LogicUnitTeam::Team1 ? team1Actor : team2Actor;
    for (const engine::Ref<Actor>& ref : list) {
        const Actor* actor = ref.get();
        // Destroyed actors are purged by the pass, so a dead reference can still be in the list
        // here.
        if (actor == nullptr) continue;
        // Unlike the pass, this measures to the actor's logic position, not its body, and uses the
        // actor's own SightRadius.
        const engine::Vector3 at = LogicPosition(actor);
        if (GroundDistanceSquared(point, at) > actor->SightRadius * actor->SightRadius) continue;
        if (TestRaycastVisible(point, at, SightMask(actor->CanSeeThrough), nullptr, nullptr)) return true;
    }
    return false;
}

void VisibilityManager::UpdateEffectVisibility() {
    if (s_effects.empty()) return;
    const LogicUnitTeam local = GameManager::playerTeam();
    // A copy (kept, so that frames allocate nothing): an effect may unregister itself, or
    // another, when its visibility changes.
    static std::vector<ISightMaskedEffect*> effects;
    effects.assign(s_effects.begin(), s_effects.end());
    for (ISightMaskedEffect* effect : effects) {
        // Looks the pointer up again before using it, since an earlier effect in this loop may
        // have unregistered it. Effects registered during the loop wait for the next call.
        if (std::find(s_effects.begin(), s_effects.end(), effect) == s_effects.end()) continue;
        effect->set_effectVisible(IsPointSeenByTeam(effect->effectPosition(), local));
    }
}

void VisibilityManager::RegisterEffect(ISightMaskedEffect* effect) {
    // Null and repeated registrations are ignored. The list holds plain pointers without owning
    // them, so an effect must unregister before it is destroyed.
    if (effect == nullptr || std::find(s_effects.begin(), s_effects.end(), effect) != s_effects.end()) return;
    s_effects.push_back(effect);
}

void VisibilityManager::UnregisterEffect(ISightMaskedEffect* effect) {
    std::erase(s_effects, effect);
}

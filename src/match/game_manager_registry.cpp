// The match manager's registries of units, actors and sight masks, and its hit bookkeeping.
#include "engine/format.h"
#include "engine/log.h"
#include "engine/node.h"
#include "match/game_manager.h"
#include "units/actor.h"

namespace {

// Unit ids are drawn modulo this: 1 .. 65534; 0 marks a unit that is not registered.
constexpr std::uint32_t kUnitIdModulus = 65535;
// The modulus leaves exactly this many distinct ids. RegisterUnit refuses a new unit at this
// count, because its drawing loop would then never find a free id.
constexpr std::int32_t kMaxUnits = 65534;

}  // namespace

// Each draw advances the match's m_random, so the order in which units register decides their ids
// and shifts every later value taken from that generator.
void GameManager::RegisterUnit(LogicUnit* unit) {
    GameManager* manager = gm();
    if (manager == nullptr || unit == nullptr) return;
    if (unit->id != 0) {
        engine::Debug::LogError(
            engine::Format("Register Unit {0} Again - {1}", unit->id, unit->node().name()));
        return;
    }
    if (!manager->m_random) {
        engine::Debug::LogError(engine::Format(
            "Register Unit {0}: the match has not started, no unit id can be drawn", unit->node().name()));
        return;
    }
    if (manager->m_unitIndex.Count() >= kMaxUnits) {
        engine::Debug::LogError(
            engine::Format("Register Unit {0}: all {1} unit ids are in use", unit->node().name(), kMaxUnits));
        return;
    }
    std::uint16_t id = 0;
    // Draws again on 0 and on an id already in use. A raw value of 65535 gives 0 and is redrawn,
    // while 65537 gives 2. Casting to unsigned before the remainder keeps the result within 0 to
    // 65534.
    do {
        id = static_cast<std::uint16_t>(static_cast<std::uint32_t>(manager->m_random->Next()) %
                                        kUnitIdModulus);
    } while (id == 0 || manager->m_unitIndex.ContainsKey(id));
    // Set before RegisterActor runs, since that method uses the actor's id as its key.
    unit->id = id;
    manager->m_unitIndex.Add(id, engine::Ref<LogicUnit>(unit));
    if (auto* actor = dynamic_cast<Actor*>(unit)) manager->RegisterActor(*actor);
}

void GameManager::RegisterActor(Actor& actor) {
    m_actorIndex.Add(actor.id, engine::Ref<Actor>(&actor));
    // An actor with PlayerId -1 belongs to no player, so it is found by unit id only.
    if (actor.PlayerId == -1) return;
    // The first actor keeps the player's slot. A later one with the same PlayerId stays registered
    // as a unit and an actor, but never takes the focus here.
    if (m_playerActorIndex.ContainsKey(actor.PlayerId)) {
        engine::Debug::LogError(engine::Format("Actor PlayerId Duplicated {0}", actor.PlayerId));
        return;
    }
    m_playerActorIndex.Add(actor.PlayerId, engine::Ref<Actor>(&actor));
    if (actor.PlayerId == m_playerId) SetFocusActor(&actor);
}

void GameManager::UnregisterUnit(LogicUnit* unit) {
    GameManager* manager = gm();
    if (manager == nullptr || unit == nullptr) return;
    // Only the unit registered under its id leaves the registry: an id is never another unit's.
    const engine::Ref<LogicUnit>* registered = manager->m_unitIndex.Find(unit->id);
    if (registered != nullptr && registered->get() == unit) {
        manager->m_unitIndex.Remove(unit->id);
        if (auto* actor = dynamic_cast<Actor*>(unit)) {
            manager->m_actorIndex.Remove(actor->id);
            // The slot is cleared only when this actor holds it, because a duplicate turned away
            // by RegisterActor carries the same PlayerId as the real holder.
            const engine::Ref<Actor>* own = manager->m_playerActorIndex.Find(actor->PlayerId);
            if (actor->PlayerId != -1 && own != nullptr && own->get() == actor)
                manager->m_playerActorIndex.Remove(actor->PlayerId);
        }
    }
    // Comes after the removals, which need the old id. Back at 0, the unit can be registered
    // again.
    unit->id = 0;
}

void GameManager::RegisterSight(GPSightMaskMesh* sight) {
    GameManager* manager = gm();
    if (manager != nullptr && sight != nullptr) manager->m_sights.Add(sight, sight);
}

void GameManager::UnregisterSight(GPSightMaskMesh* sight) {
    if (GameManager* manager = gm()) manager->m_sights.Remove(sight);
}

std::uint64_t GameManager::HitKey(std::uint32_t hitId, const LogicUnit* sender, const LogicUnit* receiver) {
    return GetHashKey(hitId, sender->id, receiver->id);
}

std::optional<std::int32_t> GameManager::LastHitFrame(std::uint64_t key) const {
    auto it = m_hitInfo.find(key);
    if (it == m_hitInfo.end()) return std::nullopt;
    return it->second;
}

// An id of 0 means none was drawn yet. The new one is written back to the caller's variable, so
// further hits passed with that variable share it.
std::uint32_t GameManager::EnsureHitId(GameManager& manager, std::uint32_t& hitId) {
    if (hitId == 0) hitId = ++manager.m_nextHitId;
    return hitId;
}

// Hitting the same receiver again with the same hitId overwrites the stored frame, so LastHitFrame
// returns the latest one.
void GameManager::RegisterHit(LogicUnit* sender, LogicUnit* receiver, std::uint32_t& hitId) {
    GameManager* manager = gm();
    if (manager == nullptr || sender == nullptr || receiver == nullptr) return;
    EnsureHitId(*manager, hitId);
    manager->m_hitInfo[HitKey(hitId, sender, receiver)] = LogicTime::logicFrame();
}

/*
 * Keeps ready-made clones of template behaviours and lends them out. GetPool finds or creates the
 * Pool for a template; Prespawn fills its stack, Spawn pops a clone and enters it in prefabIndex,
 * and Despawn pushes it back and takes the entry out. That index ties a clone's instance id to its
 * template's id, which is how LogicPoolExtension can return a clone without being told its pool.
 * Prespawn has to come first, because Spawn never creates a clone. Each Pool's lock covers its
 * stack and the changes to capacity, not the index or the map of pools.
 */
#include "core/logic_pool.h"

#include "core/logic_transform.h"
#include "engine/exception.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/type_registry.h"

FRAY_REGISTER_TYPE(LogicPool, "LogicPool", "Logic/LogicPool");

namespace {

bool Live(const engine::Object* object) {
    return object != nullptr && engine::IsAlive(object);
}

// The clone's counterpart of the template's behaviour: the component at the same place on the root.
LogicBehaviour* CounterpartOn(engine::Node& clone, const LogicBehaviour& prefab) {
    const auto& source = prefab.node().components();
    const auto& copy = clone.components();
    for (std::size_t i = 0; i < source.size() && i < copy.size(); ++i) {
        // Matching by position still picks the right component when the root carries two
        // behaviours of the same type: a template at index 2 yields copy[2]. The result is null
        // when the template is not found or the copy there is no LogicBehaviour.
        if (source[i].get() == &prefab) return dynamic_cast<LogicBehaviour*>(copy[i].get());
    }
    return nullptr;
}

std::string NameOf(const engine::Ref<LogicBehaviour>& ref) {
    const LogicBehaviour* b = ref.get();
    return b == nullptr ? std::string("null") : b->ToString();
}

}  // namespace

int LogicPool::Pool::remain() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(m_stack.size());
}

void LogicPool::Pool::Prespawn(int count) {
    LogicPool* owner = LogicPool::instance();
    // Both checks stand before the loop, so a throw leaves the stack and capacity as they were.
    if (owner == nullptr) throw engine::NullReferenceException("LogicPool: no pool in the scene");
    LogicBehaviour* original = prefab.get();
    if (original == nullptr) throw engine::NullReferenceException("LogicPool: the template is empty");
    for (int i = 0; i < count; ++i) {
        engine::Node* node = engine::Object::Instantiate(original->node(), &owner->node());
        LogicBehaviour* clone = CounterpartOn(*node, *original);
        // Switched on and off at once, so the clone's creation hooks have run before its first spawn.
        node->SetActive(true);
        node->SetActive(false);
        // Locked only now, one clone at a time: the mutex is not recursive, so a creation hook
        // that asked this pool for anything while it was held would deadlock.
        std::lock_guard<std::mutex> guard(m_lock);
        m_stack.emplace_back(clone);
        capacity += 1;
    }
}

LogicBehaviour* LogicPool::Pool::Spawn(engine::Vector3 position, engine::Vector3 euler, bool manualWakeup) {
    // Held as a Ref, not a plain pointer, because the hooks run below can destroy the clone and
    // the later tests must notice it.
    engine::Ref<LogicBehaviour> popped;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_stack.empty()) {
            engine::Debug::LogError("LogicPool of " + NameOf(prefab) + " is empty (capacity " +
                                    std::to_string(capacity) + ")");
            return nullptr;
        }
        popped = m_stack.back();
        m_stack.pop_back();
    }
    // Despawned earlier in this tick: its queued removal is carried out first (its OnLogicDestroy
    // ends the old life before the new one is placed), so that the wake-up below is a new
    // registration that the remove pass leaves alone.
    LogicBehaviour::CompleteLogicDestroy(popped.get());
    // Read only after the queued removal has run, since OnLogicDestroy may itself have destroyed
    // the clone.
    LogicBehaviour* clone = popped.get();
    if (clone == nullptr) {
        engine::Debug::LogError(NameOf(prefab) + " is destroyed in the pool ");
        return nullptr;
    }
    // The pose is set before the wake-up, so LogicAwake and OnEnable already see the new place.
    // The logic pose and the engine transform are separate and both need the values.
    if (LogicTransform* pose = clone->logicTransform.get()) {
        pose->set_position(position);
        pose->set_euler(euler);
    } else {
        engine::Debug::LogWarning(clone->ToString() + " Has No Logic Transform");
    }
    clone->transform().set_position(position);
    clone->transform().set_eulerAngles(euler);
    if (!manualWakeup) {
        // Its own LogicAwake or OnEnable may destroy the clone: then nothing is handed out.
        LogicBehaviour::LogicWakeup(clone);
        if (!popped) return nullptr;
        clone->node().SetActive(true);
        if (!popped) return nullptr;
    }
    // Indexed last, so a clone that died in its hooks leaves no entry behind. Until this point
    // TryDespawn does not recognise the clone, even from its own LogicAwake. A manualWakeup clone
    // is indexed too and can be despawned like the others.
    if (LogicPool* owner = LogicPool::instance())
        owner->IndexSpawned(clone->GetInstanceID(), Spawned{clone, m_prefabId});
    return clone;
}

// Makes no check of its own: obj must be alive, spawned and from this pool. The callers here look
// it up in the index first, and since the entry is removed below, a second despawn through them
// finds nothing and cannot stack the clone twice.
void LogicPool::Pool::Despawn(LogicBehaviour* obj) {
    LogicBehaviour::LogicDestroy(obj);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stack.emplace_back(obj);
    }
    if (LogicPool* owner = LogicPool::instance()) owner->UnindexSpawned(obj->GetInstanceID());
    obj->node().SetActive(false);
}

bool LogicPool::Pool::TryDespawn(LogicBehaviour* obj) {
    if (!Live(obj)) return false;
    const auto& index = LogicPoolExtension::prefabIndex();
    const auto it = index.find(obj->GetInstanceID());
    if (it == index.end()) {
        engine::Debug::LogError("Despawning Non-Pool Object");
        return false;
    }
    // A clone of template 12 offered to the pool of template 30 is refused and stays spawned;
    // otherwise the wrong stack would later hand it out as a 30.
    if (it->second.prefabId != m_prefabId) {
        engine::Debug::LogError("Despawning " + obj->ToString() + " to the wrong pool " + NameOf(prefab) +
                                ", call LogicPoolExtension.Despawn for despawning");
        return false;
    }
    Despawn(obj);
    return true;
}

void LogicPool::Pool::Free(int count) {
    // Clones are gathered under the lock and destroyed after it is released, so their destruction
    // hooks may use this pool. With 3 idle clones, Free(5) takes 3 and lowers capacity by 3.
    std::vector<engine::Ref<LogicBehaviour>> freed;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (int i = 0; i < count && !m_stack.empty(); ++i) {
            freed.push_back(m_stack.back());
            m_stack.pop_back();
            capacity -= 1;
        }
    }
    for (auto& ref : freed) {
        // An entry whose clone is already gone has still been counted out of capacity; only the
        // destruction is skipped.
        if (LogicBehaviour* clone = ref.get()) engine::Object::Destroy(&clone->node());
    }
}

LogicPool& LogicPoolExtension::Instance() {
    LogicPool* pool = LogicPool::instance();
    if (pool == nullptr) throw engine::NullReferenceException("LogicPool: no pool in the scene");
    return *pool;
}

std::map<int, LogicPool::Pool>& LogicPoolExtension::pools() {
    return Instance().engineObjectPools;
}

void LogicPool::IndexSpawned(int instanceId, Spawned spawned) {
    if (m_spareIndexNodes.empty()) {
        prefabIndex[instanceId] = std::move(spawned);
        return;
    }
    auto node = std::move(m_spareIndexNodes.back());
    m_spareIndexNodes.pop_back();
    // A map key can be changed only while its node is outside the map. Refilling an extracted node
    // spares the map an allocation on this spawn.
    node.key() = instanceId;
    node.mapped() = std::move(spawned);
    auto placed = prefabIndex.insert(std::move(node));
    if (!placed.inserted) {  // indexed already: the entry is replaced, the node kept
        // A failed insert gives the node back with the new value still inside, so the value is
        // moved from there into the existing entry.
        placed.position->second = std::move(placed.node.mapped());
        m_spareIndexNodes.push_back(std::move(placed.node));
    }
}

void LogicPool::UnindexSpawned(int instanceId) {
    // Unlinks the node without freeing it; an id that is not indexed gives an empty handle and
    // nothing changes.
    auto node = prefabIndex.extract(instanceId);
    if (node.empty()) return;
    node.mapped() = Spawned{};  // holds no handle while it waits
    m_spareIndexNodes.push_back(std::move(node));
}

std::map<int, LogicPool::Spawned>& LogicPoolExtension::prefabIndex() {
    return Instance().prefabIndex;
}

LogicPool::Pool& LogicPoolExtension::GetPool(LogicBehaviour* prefab) {
    if (!Live(prefab)) throw engine::NullReferenceException("LogicPool: the template is empty");
    // Built in place because a Pool holds a mutex and can be neither copied nor moved. Map
    // elements keep their address, so the returned reference survives the creation of other pools.
    auto [it, created] = pools().try_emplace(prefab->GetInstanceID());
    if (created) {
        it->second.prefab = prefab;
        it->second.m_prefabId = prefab->GetInstanceID();
    }
    return it->second;
}

// Unlike GetPool, creates nothing for an unknown id.
LogicPool::Pool* LogicPoolExtension::FindPool(int prefabId) {
    auto& all = pools();
    const auto it = all.find(prefabId);
    return it == all.end() ? nullptr : &it->second;
}

bool LogicPoolExtension::IsPoolObject(const LogicBehaviour* obj) {
    return Live(obj) && prefabIndex().count(obj->GetInstanceID()) != 0;
}

bool LogicPoolExtension::TryDespawn(LogicBehaviour* obj) {
    if (!Live(obj)) return false;
    // Two lookups lead from the clone to its pool: its own id gives the template's id, and that
    // gives the Pool.
    const auto it = prefabIndex().find(obj->GetInstanceID());
    if (it == prefabIndex().end()) return false;
    if (LogicPool::Pool* pool = FindPool(it->second.prefabId)) {
        pool->Despawn(obj);
    } else {
        engine::Debug::LogError("Can Find Pool for Pool Object");
    }
    return true;
}

void LogicPoolExtension::Despawn(LogicBehaviour* obj) {
    if (!Live(obj)) return;
    const auto it = prefabIndex().find(obj->GetInstanceID());
    if (it == prefabIndex().end()) {
        engine::Debug::LogError("Despawning Non-Pool Object");
        return;
    }
    if (LogicPool::Pool* pool = FindPool(it->second.prefabId)) {
        pool->Despawn(obj);
    } else {
        engine::Debug::LogError("Can Find Pool for Pool Object");
    }
}

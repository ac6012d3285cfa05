/*
 * Hands out clones of template nodes and takes them back for reuse. A clone is made inactive by
 * Pool::Init, waits in its pool's stack, moves to prefabIndex when spawned and returns to the
 * stack when despawned. The index records the template's id, which is how a despawn finds the
 * right pool from the clone alone. The scheduler and AutoDestroy add timed despawns that end in
 * the same calls. Clear empties both the stacks and the index, so clones and pool references must
 * not be used after it.
 */
#include "services/go_pool.h"

#include "core/component_extension.h"
#include "core/game_logger.h"
#include "engine/exception.h"
#include "engine/field_visitor.h"
#include "engine/invoke.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/time.h"
#include "engine/type_registry.h"

namespace Quillfen::GOPool {

namespace {

engine::Ref<engine::Node> s_poolRoot;
// True while Clear runs, so that a nested call returns at once.
bool s_clearing = false;

bool Live(const engine::Object* object) {
    return object != nullptr && engine::IsAlive(object);
}

void PoolError(const std::string& format, const std::string& argument = {}) {
    GameLogger::LogTagError(GameLogTags::EngineObjectPool, format, argument);
}

}  // namespace

engine::Ref<EngineObjectPoolScheduler> EngineObjectPoolScheduler::s_instance;

// A function-local static is built on first use, so the map is ready even for calls made during
// static initialisation; engineObjectPools works the same way.
std::map<int, EngineObjectPool::Spawned>& EngineObjectPool::prefabIndex() {
    static std::map<int, Spawned> index;
    return index;
}

std::map<int, EngineObjectPool::Pool>& EngineObjectPool::engineObjectPools() {
    static std::map<int, Pool> pools;
    return pools;
}

// Creates the root again if the old one is gone. The scheduler added here is not stored in
// s_instance: instance() makes its own on a separate node, which is why Clear can destroy that
// node and leave the root standing.
engine::Transform* EngineObjectPool::poolTransform() {
    if (engine::Node* root = s_poolRoot.get()) return &root->transform();
    engine::Node* root = engine::Node::Create("EngineObjectPool");
    root->AddComponent<EngineObjectPoolScheduler>();  // its creation keeps the root across loads
    s_poolRoot = root;
    return &root->transform();
}

// Creates the pool on a template's first use and throws for a null or destroyed template. The
// reference stays valid while other pools are added, since map entries do not move, but not past
// EngineObjectPool::Clear.
EngineObjectPool::Pool& EngineObjectPool::GetPool(engine::Node* prefab) {
    if (!Live(prefab)) throw engine::NullReferenceException("EngineObjectPool: the template is empty");
    auto [it, created] = engineObjectPools().try_emplace(prefab->GetInstanceID());
    if (created) {
        it->second.prefab = prefab;
        // Kept apart from the prefab reference, so spawned clones can still be traced to this pool
        // by id once the template is destroyed.
        it->second.m_prefabId = prefab->GetInstanceID();
    }
    return it->second;
}

EngineObjectPool::Pool* EngineObjectPool::FindPool(int prefabId) {
    auto it = engineObjectPools().find(prefabId);
    return it == engineObjectPools().end() ? nullptr : &it->second;
}

void EngineObjectPool::Prespawn(engine::Node* prefab, int count, bool additive) {
    Prespawn(prefab, poolTransform(), count, additive);
}

void EngineObjectPool::Prespawn(engine::Node* prefab, engine::Transform* transform, int count,
                                bool additive) {
    Pool& pool = GetPool(prefab);
    // Capacity includes clones in use, not only idle ones. Asking for 5 with a capacity of 3 makes
    // 2 more; asking for 2 gives -1, and the loop in Pool::Prespawn then does nothing.
    if (!additive) count -= pool.capacity;
    pool.Prespawn(count, transform);
}

engine::Node* EngineObjectPool::Spawn(engine::Node* prefab, bool manualActivate) {
    return Spawn(prefab, poolTransform(), engine::Vector3::zero(), engine::Quaternion::identity(),
                 manualActivate);
}

engine::Node* EngineObjectPool::Spawn(engine::Node* prefab, engine::Transform* parent, bool manualActivate) {
    return Spawn(prefab, parent, engine::Vector3::zero(), engine::Quaternion::identity(), manualActivate);
}

engine::Node* EngineObjectPool::Spawn(engine::Node* prefab, engine::Vector3 position,
                                      engine::Quaternion rotation, bool manualActivate) {
    return Spawn(prefab, poolTransform(), position, rotation, manualActivate);
}

engine::Node* EngineObjectPool::Spawn(engine::Node* prefab, engine::Transform* parent,
                                      engine::Vector3 position, engine::Quaternion rotation,
                                      bool manualActivate) {
    return GetPool(prefab).Spawn(parent, position, rotation, manualActivate);
}

// True only while the clone is spawned; an idle clone in a stack is not in the index.
bool EngineObjectPool::IsPoolObject(const engine::Node* obj) {
    return Live(obj) && prefabIndex().count(obj->GetInstanceID()) != 0;
}

// Ignores a null or destroyed node, but logs an error for a live one that is not currently
// spawned. Use TryDespawn where that case is expected.
void EngineObjectPool::Despawn(engine::Node* obj) {
    if (!Live(obj)) return;
    const auto it = prefabIndex().find(obj->GetInstanceID());
    if (it == prefabIndex().end()) {
        PoolError("Despawning Non-Pool Object");
        return;
    }
    Pool* pool = FindPool(it->second.prefabId);
    if (pool == nullptr) {
        PoolError("Can Find Pool for Pool Object");
        return;
    }
    pool->Despawn(obj);
}

bool EngineObjectPool::TryDespawn(engine::Node* obj) {
    if (!Live(obj)) return false;
    const auto it = prefabIndex().find(obj->GetInstanceID());
    // No error is logged here: false tells the caller that the node is not a spawned clone, and
    // AutoDestroy::Destroy then destroys it itself.
    if (it == prefabIndex().end()) return false;
    if (Pool* pool = FindPool(it->second.prefabId)) {
        pool->Despawn(obj);
    } else {
        PoolError("Can Find Pool for Pool Object");
    }
    return true;
}

void EngineObjectPool::Free(engine::Node* prefab, int count) {
    GetPool(prefab).Free(count);
}

void EngineObjectPool::Clear() {
    if (s_clearing) return;  // destroying the scheduler below calls back here
    s_clearing = true;
    engine::Debug::Log("EngineObjectPool Clear");
    for (auto& [id, pool] : engineObjectPools()) pool.Clear();
    engineObjectPools().clear();
    EngineObjectPoolScheduler* scheduler = EngineObjectPoolScheduler::s_instance.get();
    // Spawned clones are in no stack, so the pools' own Clear above does not reach them; the index
    // does.
    for (const auto& [cloneId, spawned] : prefabIndex()) {
        engine::Node* clone = spawned.clone.get();
        if (clone == nullptr) continue;
        if (scheduler != nullptr) scheduler->UnscheduleDespawn(clone);
        engine::Object::Destroy(clone);
    }
    prefabIndex().clear();
    if (scheduler != nullptr) {
        // Destruction is deferred to the end of the frame: forget the dying scheduler now, so a timed
        // despawn requested after this Clear goes to a fresh one instead of being lost with it.
        scheduler->m_retiredByClear = true;
        EngineObjectPoolScheduler::s_instance.reset();
        engine::Object::Destroy(&scheduler->node());
    }
    s_clearing = false;
}

engine::Node* EngineObjectPool::Pool::Init(engine::Transform* parent) {
    capacity += 1;
    engine::Node* original = prefab.get();
    if (original == nullptr) return nullptr;
    const bool wasActive = original->activeSelf();
    // The template is switched off while it is copied, so the clone starts inactive and its enable
    // hooks wait for Spawn or the caller to activate it. The template's own state is put back
    // afterwards.
    ComponentExtension::SafeSetActive(original, false);
    engine::Node* clone =
        engine::Object::Instantiate(*original, parent != nullptr ? &parent->node() : nullptr);
    ComponentExtension::SafeSetActive(original, wasActive);
    return clone;
}

void EngineObjectPool::Pool::Prespawn(int count, engine::Transform* parent) {
    for (int i = 0; i < count; ++i) {
        // Init gives null when the template is gone; such results are not stacked.
        if (engine::Node* clone = Init(parent)) stack.emplace_back(clone);
    }
}

engine::Node* EngineObjectPool::Pool::Spawn(engine::Transform* parent, engine::Vector3 position,
                                            engine::Quaternion rotation, bool manualActivate) {
    engine::Node* clone = nullptr;
    if (stack.empty()) {
        clone = Init(parent);
    } else {
        // An idle clone may have been destroyed elsewhere, leaving an empty reference. It is
        // popped all the same, so this call logs and returns null, and the next call tries the
        // entry below it. Callers must be ready for null.
        clone = stack.back().get();
        stack.pop_back();
    }
    if (clone == nullptr) {
        PoolError("{0} is destroyed in the pool ", prefab ? prefab->name() : std::string("null"));
        return nullptr;
    }
    // Position and rotation are local, so the parent is set first. Activation comes last, so
    // enable hooks see the clone already in place.
    clone->transform().SetParent(parent, true);
    clone->transform().set_localPosition(position);
    clone->transform().set_localRotation(rotation);
    if (!manualActivate) clone->SetActive(true);
    prefabIndex()[clone->GetInstanceID()] = Spawned{clone, m_prefabId};
    return clone;
}

// Makes no checks of its own. The callers here first find the node in prefabIndex; without that, a
// second call could stack the same clone twice and two later spawns would share it.
void EngineObjectPool::Pool::Despawn(engine::Node* obj) {
    obj->transform().SetParent(poolTransform(), true);
    obj->SetActive(false);
    stack.emplace_back(obj);
    prefabIndex().erase(obj->GetInstanceID());
}

bool EngineObjectPool::Pool::TryDespawn(engine::Node* obj) {
    if (!Live(obj)) return false;
    const auto it = prefabIndex().find(obj->GetInstanceID());
    if (it == prefabIndex().end()) {
        PoolError("Despawning Non-Pool Object");
        return false;
    }
    // Pushing a clone onto another template's stack would make that pool hand out the wrong kind
    // of object.
    if (it->second.prefabId != m_prefabId) {
        PoolError("Despawning Obj to the wrong pool, Call EngineObjectPool.Despawn For despawning");
        return false;
    }
    Despawn(obj);
    return true;
}

// Destroys idle clones only. With a capacity of 5 and 2 idle, Free(3) destroys those 2 and leaves
// a capacity of 3; a negative count does nothing.
void EngineObjectPool::Pool::Free(int count) {
    for (int i = 0; i < count && !stack.empty(); ++i) {
        engine::Node* clone = stack.back().get();
        stack.pop_back();
        if (clone != nullptr) engine::Object::Destroy(clone);
        capacity -= 1;
    }
}

void EngineObjectPool::Pool::Clear() {
    for (auto& idle : stack) {
        if (engine::Node* clone = idle.get()) engine::Object::Destroy(clone);
    }
    stack.clear();
}

// The only place that sets s_instance; after Clear has reset it, the next call builds a new
// scheduler.
EngineObjectPoolScheduler* EngineObjectPoolScheduler::instance() {
    if (EngineObjectPoolScheduler* existing = s_instance.get()) return existing;
    engine::Node* node = engine::Node::Create("EngineObjectPoolScheduler");
    auto* scheduler = node->AddComponent<EngineObjectPoolScheduler>();
    s_instance = scheduler;
    return scheduler;
}

void EngineObjectPoolScheduler::Awake() {
    if (s_instance.get() != nullptr && s_instance.get() != this) {
        PoolError("Engine Object Pool Scheduler Duplicated");
    }
    transformRef = &transform();
    objToDespawn.clear();
    engine::Debug::Log("EngineObjectPoolScheduler Created");
    // Keeps the node and its pending despawns across scene loads. The pool root relies on this
    // too, as it carries a scheduler.
    engine::Object::DontDestroyOnLoad(&node());
}

void EngineObjectPoolScheduler::ScheduleDespawn(engine::Node* obj, float time) {
    if (!Live(obj)) return;
    // The time is a delay on the fixed clock: 2 at a fixed time of 10 falls due at 12. Scheduling
    // the same node again replaces its earlier entry.
    objToDespawn[obj->GetInstanceID()] = Entry{obj, engine::Time::fixedTime() + time};
}

void EngineObjectPoolScheduler::UnscheduleDespawn(engine::Node* obj) {
    if (obj != nullptr) objToDespawn.erase(obj->GetInstanceID());
}

bool EngineObjectPoolScheduler::IsScheduled(const engine::Node* obj) const {
    return obj != nullptr && objToDespawn.count(obj->GetInstanceID()) != 0;
}

// Works in two passes: collect the ids that are due, then look each one up again and despawn it.
void EngineObjectPoolScheduler::FixedUpdate() {
    const float now = engine::Time::fixedTime();
    // Note the due entries first: a despawn runs disable hooks, which may schedule or unschedule
    // despawns and so change the map under a walk.
    for (const auto& [id, entry] : objToDespawn) {
        if (entry.time <= now) toRemove.push_back(id);
    }
    for (int id : toRemove) {
        const auto it = objToDespawn.find(id);
        if (it == objToDespawn.end()) continue;  // unscheduled by an earlier despawn's hooks
        // A copy, because erasing the entry destroys the reference stored in it.
        const engine::Ref<engine::Node> obj = it->second.obj;
        objToDespawn.erase(it);  // before the despawn, so a new schedule made by its hooks survives
        EngineObjectPool::Despawn(obj.get());
    }
    toRemove.clear();
}

void EngineObjectPoolScheduler::OnDestroy() {
    // A scheduler destroyed for another reason, such as the removal of its node, takes all the
    // pools with it.
    if (!m_retiredByClear) EngineObjectPool::Clear();
}

void AutoDestroy::VisitFields(engine::FieldVisitor& v) {
    v.Field("life", life);
}

void AutoDestroy::OnEnable() {
    Invoke("Destroy", life);
}

void AutoDestroy::OnDisable() {
    // Without this, a clone despawned early and spawned again could be ended by the timer of its
    // previous use.
    CancelInvoke("Destroy");
}

void AutoDestroy::Destroy() {
    if (!EngineObjectPool::TryDespawn(&node())) engine::Object::Destroy(&node());
}

// Spawn and Prespawn on a null or destroyed component therefore throw, while the Despawn and
// TryDespawn of the same struct test the component first and do nothing.
engine::Node* EngineObjectPoolComponentExtension::NodeOf(const engine::Component* component) {
    if (!Live(component)) throw engine::NullReferenceException();
    return &component->node();
}

}  // namespace Quillfen::GOPool

// The method named here must match the text "Destroy" that AutoDestroy passes to Invoke and
// CancelInvoke.
FRAY_INVOKABLE(Quillfen::GOPool::AutoDestroy, Destroy);
FRAY_REGISTER_TYPE(Quillfen::GOPool::EngineObjectPoolScheduler, "EngineObjectPoolScheduler", "");
FRAY_REGISTER_TYPE(Quillfen::GOPool::AutoDestroy, "AutoDestroy", "Pool/AutoDestroy");
